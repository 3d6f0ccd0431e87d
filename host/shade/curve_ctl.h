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
#include "host/base/str_class.h"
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

// One curve of a curve control. The host implements it (host::Curve).
class ICurve : public ReferenceTarget {
public:
    // y at x. With the lookup table, the table's linear interpolation; without, the exact
    // Bezier value. The validity is left as it is.
    virtual float GetValue(TimeValue t, float fX, Interval& ivalid,
                           BOOL UseLookupTable = FALSE) = 0;
    virtual int GetNumPts() = 0;
    // A negative count counts as 0. A new count lays the points out afresh (see the top).
    virtual void SetNumPts(int count) = 0;
    // CheckConstraints keeps the point between its neighbours' x and inside the control's x and
    // y ranges; without it the point is stored as given (neither clamped nor reordered). An
    // index out of range or a null point changes nothing.
    virtual void SetPoint(TimeValue t, int index, CurvePoint* point, BOOL CheckConstraints = TRUE,
                          BOOL notify = TRUE) = 0;
    // Point index, or a default point for an index out of range.
    virtual CurvePoint GetPoint(TimeValue t, int index, Interval& valid) = 0;
    CurvePoint GetPoint(TimeValue t, int index) {
        Interval valid = FOREVER;
        return GetPoint(t, index, valid);
    }
    // Answers the index of the new point.
    virtual int Insert(int where, const CurvePoint& p) = 0;
    virtual void Delete(int index) = 0;
    // Entries of the lookup table (at least 2).
    virtual void SetLookupTableSize(int size) = 0;
    virtual int GetLookupTableSize() = 0;
};

namespace host {

// The stand-in's curve.
class Curve final : public ICurve {
public:
    float GetValue(TimeValue t, float fX, Interval& ivalid, BOOL UseLookupTable = FALSE) override;
    int GetNumPts() override { return static_cast<int>(points.size()); }
    void SetNumPts(int count) override;
    void SetPoint(TimeValue t, int index, CurvePoint* point, BOOL CheckConstraints = TRUE,
                  BOOL notify = TRUE) override;
    using ICurve::GetPoint;
    CurvePoint GetPoint(TimeValue t, int index, Interval& valid) override;
    int Insert(int where, const CurvePoint& p) override;
    void Delete(int index) override;
    void SetLookupTableSize(int size) override;
    int GetLookupTableSize() override { return tableSize; }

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

// Every curve of the stand-in is its own; null stays null.
inline Curve* AsCurve(ICurve* curve) {
    return static_cast<Curve*>(curve);
}

}  // namespace host

// What a curve control's owner offers it: button tooltips, the images of its buttons and
// the defaults of a curve that is reset or created.
class ResourceMakerCallback {
public:
    virtual ~ResourceMakerCallback() = default;
    virtual BOOL SetCustomImageList(HIMAGELIST& /*hCTools*/, ICurveCtl* /*ccont*/) { return FALSE; }
    virtual BOOL GetToolTip(int /*iButton*/, MSTR& /*toolTip*/, ICurveCtl* /*ccont*/) {
        return FALSE;
    }
    virtual void ResetCallback(int /*curvenum*/, ICurveCtl* /*ccont*/) {}
    virtual void NewCurveCreatedCallback(int /*curvenum*/, ICurveCtl* /*ccont*/) {}
};

// The GetInterface(ULONG) id under which a resource maker answers its callback.
constexpr ULONG I_RESMAKER_INTERFACE = 0x2474334A;

// The curve control. The host implements it (host::CurveControl); a plug-in makes one through
// CreateInstance(REF_MAKER_CLASS_ID, the control's class id).
class ICurveCtl : public ReferenceTarget {
public:
    // The view: inactive curves are drawn greyed and ignore the mouse.
    virtual BOOL IsActive() = 0;
    virtual void SetActive(BOOL sw) = 0;
    // The curve window inside the custom parent, or null while there is none.
    virtual HWND GetHWND() = 0;
    // Curves are made with two points (the x range's ends at y min and y max) and lost
    // when the count shrinks. doUndo records the change while theHold is holding.
    virtual void SetNumCurves(int iNum, BOOL doUndo = FALSE) = 0;
    virtual int GetNumCurves() = 0;
    // With rescaleKeys, the points' x (and tangents) are scaled from the old range to the new.
    virtual void SetXRange(float min, float max, BOOL rescaleKeys = TRUE) = 0;
    virtual void SetYRange(float min, float max) = 0;
    virtual Point2 GetXRange() = 0;
    virtual Point2 GetYRange() = 0;
    // The owner whose callback the control asks; borrowed.
    virtual void RegisterResourceMaker(ReferenceTarget* rmak) = 0;
    // Zoom and scroll of the view; the getters answer TRUE.
    virtual BOOL GetZoomValues(float* h, float* v) = 0;
    virtual void SetZoomValues(float h, float v) = 0;
    virtual BOOL GetScrollValues(int* h, int* v) = 0;
    virtual void SetScrollValues(int h, int v) = 0;
    // Null out of range.
    virtual ICurve* GetControlCurve(int numCurve) = 0;
    // Which curves are shown (bit i: curve i).
    virtual void SetDisplayMode(BitArray& mode) = 0;
    virtual BitArray GetDisplayMode() = 0;
    virtual void SetCCFlags(DWORD flags) = 0;
    virtual DWORD GetCCFlags() = 0;
    // The window the curves are shown in, and where notifications go.
    virtual void SetCustomParentWnd(HWND hParent) = 0;
    virtual void SetMessageSink(HWND hWnd) = 0;
    virtual void Redraw() = 0;
    // Narrows nothing: the curves are not animated.
    virtual void Update(TimeValue t, Interval& valid) = 0;
};

namespace host {

// The stand-in's curve control.
class CurveControl final : public ICurveCtl {
public:
    CurveControl() = default;
    ~CurveControl() override;

    BOOL IsActive() override { return active; }
    void SetActive(BOOL sw) override;
    HWND GetHWND() override;
    void SetNumCurves(int iNum, BOOL doUndo = FALSE) override;
    int GetNumCurves() override { return static_cast<int>(curves.size()); }
    void SetXRange(float min, float max, BOOL rescaleKeys = TRUE) override;
    void SetYRange(float min, float max) override;
    Point2 GetXRange() override { return {xMin, xMax}; }
    Point2 GetYRange() override { return {yMin, yMax}; }
    void RegisterResourceMaker(ReferenceTarget* rmak) override { resourceMaker = rmak; }
    BOOL GetZoomValues(float* h, float* v) override;
    void SetZoomValues(float h, float v) override { View().zoom = {h, v}; }
    BOOL GetScrollValues(int* h, int* v) override;
    void SetScrollValues(int h, int v) override {
        View().scroll = {static_cast<float>(h), static_cast<float>(v)};
    }
    ICurve* GetControlCurve(int numCurve) override;
    void SetDisplayMode(BitArray& mode) override { displayMode = mode; }
    BitArray GetDisplayMode() override { return displayMode; }
    void SetCCFlags(DWORD flags) override { ccFlags = flags; }
    DWORD GetCCFlags() override { return ccFlags; }
    void SetCustomParentWnd(HWND hParent) override;
    void SetMessageSink(HWND hWnd) override { View().messageSink = hWnd; }
    void Redraw() override { ++redraws; }
    void Update(TimeValue /*t*/, Interval& /*valid*/) override {}

    ReferenceTarget* GetResourceMaker() const { return resourceMaker; }
    // The maker's callback (I_RESMAKER_INTERFACE, else the maker itself), or null.
    ResourceMakerCallback* GetResourceMakerCallback() const;
    HWND GetMessageSink() const { return view ? view->messageSink : nullptr; }
    HWND GetCustomParentWnd() const { return view ? view->customParent : nullptr; }
    int RedrawCount() const { return redraws; }
    // The user presses the reset button: each shown curve is reset by the resource maker.
    void UserReset();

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
    std::vector<Curve*> curves;
    DWORD ccFlags = 0;
    float xMin = 0.0f, xMax = 1.0f, yMin = 0.0f, yMax = 1.0f;
    BitArray displayMode;
    ReferenceTarget* resourceMaker = nullptr;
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

// Every curve control of the stand-in is its own; null stays null.
inline CurveControl* AsCurveControl(ICurveCtl* control) {
    return static_cast<CurveControl*>(control);
}

}  // namespace host

namespace host {

// The most points a curve read from outside (a settings or preset file, a description)
// may have: beyond the lookup table's 1000 entries more points show nothing more.
constexpr int CurveMaxPoints = 1000;

// Lists the curve control in the class directory (idempotent), so CreateInstance(0x100,
// CurveControlClassID) makes one.
void RegisterCurveControlClass();

}  // namespace host
