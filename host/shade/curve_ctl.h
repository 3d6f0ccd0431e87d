#pragma once
// The host's curve control: one or more curves y(x) over an x range, each a chain of
// points joined by cubic Bezier segments, and the window that shows them in a rollout.
//
// A segment runs from point i to point i + 1 through the control points p_i + out_i and
// p_(i+1) + in_(i+1); tangents count only at points with CURVEP_BEZIER (a corner's are taken
// as zero, so two corners are joined by a straight line). A value is found by solving the
// segment's x(s) = x by bisection, so it is deterministic; outside the points the curve is
// flat at the first or last point's y. The lookup table samples the curve evenly over the
// control's x range. It is rebuilt on the first read through it after a change, under a
// lock, since a curve is changed many times while it is made and read far less often; reads
// may run on several threads at once.
//
// The points are not animated: every read leaves the validity as it was. Changing a point
// count lays the points out afresh, evenly over the x range at y 0. While theHold is holding,
// point edits are undoable. A curve tells its dependents (the control, and through it the
// control's owners) of every change it is asked to notify.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "host/base/bit_array.h"
#include "host/base/max_types.h"
#include "host/base/point2.h"
#include "host/base/win_types.h"
#include "host/gdi/gdi_types.h"
#include "host/plugin/builtin_class_ids.h"
#include "host/ref/reference_target.h"

class ICurveCtl;

// Point flags.
constexpr int CURVEP_BEZIER = 0x01;
constexpr int CURVEP_CORNER = 0x02;
constexpr int CURVEP_LOCKED_Y = 0x04;
constexpr int CURVEP_LOCKED_X = 0x08;
constexpr int CURVEP_SELECTED = 0x10;

// Control flags (SetCCFlags); kept and reported, the stand-in draws nothing by them.
constexpr DWORD CC_DRAWBG = 0x00001;
constexpr DWORD CC_DRAWGRID = 0x00002;
constexpr DWORD CC_DRAWUTOOLBAR = 0x00004;
constexpr DWORD CC_SHOWRESET = 0x00008;
constexpr DWORD CC_DRAWLTOOLBAR = 0x00010;
constexpr DWORD CC_DRAWSCROLLBARS = 0x00020;
constexpr DWORD CC_AUTOSCROLL = 0x00040;
constexpr DWORD CC_DRAWRULER = 0x00080;
constexpr DWORD CC_ASPOPUP = 0x00100;
constexpr DWORD CC_CONSTRAIN_Y = 0x00200;
constexpr DWORD CC_HIDE_DISABLED_CURVES = 0x00400;
constexpr DWORD CC_NOFILTERBUTTONS = 0x00800;

struct CurvePoint {
    Point2 p;       // the point
    Point2 in;      // in tangent, relative to p
    Point2 out;     // out tangent, relative to p
    int flags = 0;  // CURVEP_*
    bool operator==(const CurvePoint&) const = default;
};

class ICurve : public ReferenceTarget {
public:
    ~ICurve() override = default;

    int GetNumPts() const { return static_cast<int>(points.size()); }
    // A negative count counts as 0. A new count lays the points out afresh (see the top).
    void SetNumPts(int count);
    // Point i, or a default point for an index out of range.
    CurvePoint GetPoint(TimeValue t, int i, Interval& valid);
    CurvePoint GetPoint(TimeValue t, int i) {
        Interval valid = FOREVER;
        return GetPoint(t, i, valid);
    }
    // checkRange keeps the point between its neighbours' x and inside the control's x and y
    // ranges; without it the point is stored as given (neither clamped nor reordered). An
    // index out of range or a null point changes nothing.
    void SetPoint(TimeValue t, int i, const CurvePoint* point, BOOL checkRange = TRUE,
                  BOOL notify = TRUE);
    void Insert(int where, const CurvePoint& point);
    void Delete(int index);

    // y at x. With the lookup table, the table's linear interpolation; without, the exact
    // Bezier value.
    float GetValue(TimeValue t, float x, Interval& valid, BOOL useLookupTable = TRUE) const;
    float GetValue(TimeValue t, float x) const {
        Interval valid = FOREVER;
        return GetValue(t, x, valid);
    }
    // Entries of the lookup table (at least 2).
    void SetLookupTableSize(int size);
    int GetLookupTableSize() const { return tableSize; }

    void SetCurveRange(float xMin, float xMax, float yMin, float yMax);

    Class_ID ClassID() override { return Class_ID(0x14585774, 0x483A7DCF); }
    void GetClassName(MSTR& s) override { s = L"Curve"; }
    ReferenceTarget* Clone(RemapDir& remap) override;

    // Host internals: the points as a whole, for undo and cloning.
    const std::vector<CurvePoint>& Points() const { return points; }
    void SetPoints(std::vector<CurvePoint> pts, bool notify);

private:
    float Exact(float x) const;
    // The falling pairs among (i - 1, i) and (i, i + 1).
    int DescentsAround(int i) const;
    void StaleTable() { tableStale.store(true, std::memory_order_release); }
    void EnsureTable() const;
    void Changed(bool notify);

    std::vector<CurvePoint> points;
    float xMin = 0.0f, xMax = 1.0f, yMin = 0.0f, yMax = 1.0f;
    int tableSize = 1000;
    // Pairs of neighbours whose x falls; with none, a lookup searches instead of walking.
    int descents = 0;
    mutable std::vector<float> table;
    mutable std::atomic<bool> tableStale{true};
};

// What a curve control's owner offers it: button tooltips, the images of its buttons and
// the defaults of a curve that is reset or created.
class ResourceMakerCallback {
public:
    virtual ~ResourceMakerCallback() = default;
    virtual BOOL SetCustomImageList(HIMAGELIST& /*hCTools*/, ICurveCtl* /*ccont*/) { return FALSE; }
    virtual BOOL GetToolTip(int /*iButton*/, std::wstring& /*toolTip*/, ICurveCtl* /*ccont*/) {
        return FALSE;
    }
    virtual void ResetCallback(int /*curvenum*/, ICurveCtl* /*ccont*/) {}
    virtual void NewCurveCreatedCallback(int /*curvenum*/, ICurveCtl* /*ccont*/) {}
};

// The GetInterface(ULONG) id under which a resource maker answers its callback.
constexpr ULONG I_RESMAKER_INTERFACE = 0x2474334A;

class ICurveCtl : public ReferenceTarget {
public:
    ICurveCtl() = default;
    ~ICurveCtl() override;

    // Curves are made with two points (the x range's ends at y min and y max) and lost
    // when the count shrinks. doUndo records the change while theHold is holding.
    void SetNumCurves(int count, BOOL doUndo = FALSE);
    int GetNumCurves() const { return static_cast<int>(curves.size()); }
    // Null out of range.
    ICurve* GetControlCurve(int n) const;

    void SetCCFlags(DWORD flags) { ccFlags = flags; }
    DWORD GetCCFlags() const { return ccFlags; }
    // With rescaleKeys, the points' x (and tangents) are scaled from the old range to the new.
    void SetXRange(float min, float max, BOOL rescaleKeys = TRUE);
    void SetYRange(float min, float max);
    Point2 GetXRange() const { return {xMin, xMax}; }
    Point2 GetYRange() const { return {yMin, yMax}; }
    // Which curves are shown (bit i: curve i).
    void SetDisplayMode(const BitArray& mode) { displayMode = mode; }
    const BitArray& GetDisplayMode() const { return displayMode; }

    // The owner whose callback the control asks; borrowed. Answers FALSE for null.
    BOOL RegisterResourceMaker(ReferenceMaker* maker);
    ReferenceMaker* GetResourceMaker() const { return resourceMaker; }
    // The maker's callback (I_RESMAKER_INTERFACE, else the maker itself), or null.
    ResourceMakerCallback* GetResourceMakerCallback() const;

    // The view: inactive curves are drawn greyed and ignore the mouse.
    void SetActive(BOOL active);
    BOOL IsActive() const { return active; }

    // The window side (see the top): where notifications go, the window shown in, zoom and
    // scroll of the view, and a redraw request.
    void SetMessageSink(HWND sink) { View().messageSink = sink; }
    HWND GetMessageSink() const { return view ? view->messageSink : nullptr; }
    void SetCustomParentWnd(HWND parent);
    HWND GetCustomParentWnd() const { return view ? view->customParent : nullptr; }
    // The curve window inside the custom parent, or null while there is none.
    HWND GetHWND() const;
    void SetZoomValues(float h, float v) { View().zoom = {h, v}; }
    void GetZoomValues(float* h, float* v) const;
    void SetScrollValues(int h, int v) {
        View().scroll = {static_cast<float>(h), static_cast<float>(v)};
    }
    void GetScrollValues(int* h, int* v) const;
    void Redraw() { ++redraws; }
    int RedrawCount() const { return redraws; }
    // The user presses the reset button: each shown curve is reset by the resource maker.
    void UserReset();

    // Narrows nothing: the curves are not animated.
    void Update(TimeValue /*t*/, Interval& /*valid*/) {}

    Class_ID ClassID() override { return CurveControlClassID; }
    SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"CurveControl"; }
    int NumRefs() override { return GetNumCurves(); }
    RefTargetHandle GetReference(int i) override { return GetControlCurve(i); }
    void SetReference(int i, RefTargetHandle rtarg) override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    // Same settings, and the remap's clones of the curves.
    ReferenceTarget* Clone(RemapDir& remap) override;

private:
    std::vector<ICurve*> curves;
    DWORD ccFlags = 0;
    float xMin = 0.0f, xMax = 1.0f, yMin = 0.0f, yMax = 1.0f;
    BitArray displayMode;
    ReferenceMaker* resourceMaker = nullptr;
    bool active = true;
    // The window side, made when first set: a scene has thousands of controls that are
    // never shown.
    struct ViewState {
        HWND messageSink = nullptr;
        HWND customParent = nullptr;
        HWND window = nullptr;  // the curve window in customParent
        Point2 zoom{1.0f, 1.0f};
        Point2 scroll{0.0f, 0.0f};
    };
    ViewState& View() {
        if (!view) view = std::make_unique<ViewState>();
        return *view;
    }
    std::unique_ptr<ViewState> view;
    int redraws = 0;
};

namespace host {

// The most points a curve read from outside (a settings or preset file, a description)
// may have: beyond the lookup table's 1000 entries more points show nothing more.
constexpr int CurveMaxPoints = 1000;

// Lists the curve control in the class directory (idempotent), so CreateInstance(0x100,
// CurveControlClassID) makes one.
void RegisterCurveControlClass();

}  // namespace host
