#include "host/shade/curve_ctl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/win/window.h"

namespace {

// One undoable change of a curve's points.
class CurvePointsRestore : public RestoreObj {
public:
    CurvePointsRestore(host::Curve* curve, std::vector<CurvePoint> before)
        : curve(curve), keep(curve), before(std::move(before)), after(curve->Points()) {}
    void Restore(int /*isUndo*/) override { curve->SetPoints(before, true); }
    void Redo() override { curve->SetPoints(after, true); }
    std::wstring Description() override { return L"Curve points"; }
    void EndHold() override { after = curve->Points(); }

private:
    host::Curve* curve;
    host::TargetKeepAlive keep;
    std::vector<CurvePoint> before;
    std::vector<CurvePoint> after;
};

// One undoable change of one point: a copy of that point only, so setting every point of
// a long curve one by one keeps memory linear in the point count.
class CurvePointRestore : public RestoreObj {
public:
    CurvePointRestore(host::Curve* curve, int index)
        : curve(curve),
          keep(curve),
          index(index),
          before(curve->GetPoint(0, index)),
          after(before) {}
    void Restore(int /*isUndo*/) override { Put(before); }
    void Redo() override { Put(after); }
    std::wstring Description() override { return L"Curve point"; }
    void EndHold() override { after = curve->GetPoint(0, index); }

private:
    void Put(const CurvePoint& point) {
        if (index >= curve->GetNumPts()) return;
        std::vector<CurvePoint> pts = curve->Points();
        pts[static_cast<std::size_t>(index)] = point;
        curve->SetPoints(std::move(pts), true);
    }

    host::Curve* curve;
    host::TargetKeepAlive keep;
    int index;
    CurvePoint before;
    CurvePoint after;
};

// Undo of a change in the number of curves: the curves as they were, kept alive.
class CurveCountRestore : public RestoreObj {
public:
    CurveCountRestore(host::CurveControl* control, const std::vector<host::Curve*>& before)
        : control(control), keepControl(control), before(Keep(before)) {}
    void Restore(int /*isUndo*/) override {
        after = Keep(Current());
        Apply(before);
    }
    void Redo() override { Apply(after); }
    std::wstring Description() override { return L"Curve count"; }

private:
    using Kept = std::vector<host::TargetKeepAlive>;
    template <class C>
    static Kept Keep(const std::vector<C*>& curves) {
        Kept out;
        for (C* c : curves)
            out.emplace_back(c);
        return out;
    }
    std::vector<ICurve*> Current() const {
        std::vector<ICurve*> out;
        for (int i = 0; i < control->GetNumCurves(); ++i)
            out.push_back(control->GetControlCurve(i));
        return out;
    }
    void Apply(const Kept& curves) {
        control->SetNumCurves(0);
        // SetNumCurves makes fresh curves; put the kept ones back in their places.
        control->SetNumCurves(static_cast<int>(curves.size()));
        for (std::size_t i = 0; i < curves.size(); ++i)
            control->ReplaceReference(static_cast<int>(i), curves[i].Get());
    }

    host::CurveControl* control;
    host::TargetKeepAlive keepControl;
    Kept before;
    Kept after;
};

Point2 Bezier(const Point2& p0, const Point2& p1, const Point2& p2, const Point2& p3, float s) {
    const float u = 1.0f - s;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * s) + p2 * (3.0f * u * s * s) + p3 * (s * s * s);
}

LRESULT CALLBACK CurveWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

void RegisterCurveWindowClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc;
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = CurveWindowProc;
    wc.lpszClassName = L"CurveControlWindow";
    host::RegisterHostClass(wc);
    done = true;
}

class CurveControlClassDesc : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL /*loading*/) override {
        return new host::CurveControl();
    }  // deleted through DeleteThis
    const MCHAR* ClassName() override { return L"CurveControl"; }
    SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }
    Class_ID ClassID() override { return CurveControlClassID; }
    const MCHAR* Category() override { return L""; }
};

}  // namespace

namespace host {

// ---- the curve ----

void Curve::SetNumPts(int count) {
    count = std::max(count, 0);
    if (count == GetNumPts()) return;
    std::vector<CurvePoint> pts(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CurvePoint& p = pts[static_cast<std::size_t>(i)];
        const float f = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        p.p = Point2(xMin + (xMax - xMin) * f, 0.0f);
        p.flags = CURVEP_CORNER | (i == 0 || i == count - 1 ? CURVEP_LOCKED_X : 0);
    }
    if (theHold.Holding()) theHold.Put(new CurvePointsRestore(this, points));
    SetPoints(std::move(pts), true);
}

CurvePoint Curve::GetPoint(TimeValue, int i, Interval&) {
    return i >= 0 && i < GetNumPts() ? points[static_cast<std::size_t>(i)] : CurvePoint{};
}

void Curve::SetPoint(TimeValue, int i, CurvePoint* point, BOOL checkRange, BOOL notify) {
    if (!point || i < 0 || i >= GetNumPts()) return;
    CurvePoint p = *point;
    if (checkRange) {
        float lo = xMin, hi = xMax;
        if (i > 0) lo = std::max(lo, points[static_cast<std::size_t>(i - 1)].p.x);
        if (i + 1 < GetNumPts()) hi = std::min(hi, points[static_cast<std::size_t>(i + 1)].p.x);
        if (lo <= hi) p.p.x = std::clamp(p.p.x, lo, hi);
        if (yMin <= yMax) p.p.y = std::clamp(p.p.y, yMin, yMax);
    }
    if (theHold.Holding()) theHold.Put(new CurvePointRestore(this, i));
    // Counted around the point only, so setting every point one by one stays linear.
    descents -= DescentsAround(i);
    points[static_cast<std::size_t>(i)] = p;
    descents += DescentsAround(i);
    Changed(notify != FALSE);
}

int Curve::Insert(int where, const CurvePoint& p) {
    const int at = std::clamp(where, 0, GetNumPts());
    if (theHold.Holding()) theHold.Put(new CurvePointsRestore(this, points));
    std::vector<CurvePoint> pts = points;
    pts.insert(pts.begin() + at, p);
    SetPoints(std::move(pts), true);
    return at;
}

void Curve::Delete(int index) {
    if (index < 0 || index >= GetNumPts()) return;
    if (theHold.Holding()) theHold.Put(new CurvePointsRestore(this, points));
    std::vector<CurvePoint> pts = points;
    pts.erase(pts.begin() + index);
    SetPoints(std::move(pts), true);
}

int Curve::DescentsAround(int i) const {
    const int count = static_cast<int>(points.size());
    auto falls = [&](int k) {
        return k >= 0 && k + 1 < count &&
               points[static_cast<std::size_t>(k + 1)].p.x <
                   points[static_cast<std::size_t>(k)].p.x;
    };
    return (falls(i - 1) ? 1 : 0) + (falls(i) ? 1 : 0);
}

void Curve::SetPoints(std::vector<CurvePoint> pts, bool notify) {
    points = std::move(pts);
    descents = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
        if (points[k + 1].p.x < points[k].p.x) ++descents;
    Changed(notify);
}

void Curve::Changed(bool notify) {
    StaleTable();
    if (notify) NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

namespace {

// y at x on the segment from a to b, which holds x between its ends' x.
float SegmentValue(const CurvePoint& a, const CurvePoint& b, float x) {
    const float x0 = a.p.x, x3 = b.p.x;
    if (x == x0) return a.p.y;
    if (x == x3) return b.p.y;
    const Point2 p1 = a.p + ((a.flags & CURVEP_BEZIER) ? a.out : Point2());
    const Point2 p2 = b.p + ((b.flags & CURVEP_BEZIER) ? b.in : Point2());
    // Bisection for x(s) = x; the segment's x may run either way.
    const bool rising = x3 >= x0;
    float lo = 0.0f, hi = 1.0f;
    for (int k = 0; k < 40; ++k) {
        const float mid = 0.5f * (lo + hi);
        const float xm = Bezier(a.p, p1, p2, b.p, mid).x;
        if ((xm < x) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return Bezier(a.p, p1, p2, b.p, 0.5f * (lo + hi)).y;
}

}  // namespace

float Curve::Exact(float x) const {
    if (points.empty()) return 0.0f;
    const CurvePoint& first = points.front();
    const CurvePoint& last = points.back();
    if (descents == 0) {
        // The first segment holding x ends at the first point not left of x.
        const auto at = std::lower_bound(
            points.begin(), points.end(), x,
            [](const CurvePoint& point, float value) { return point.p.x < value; });
        if (at == points.begin() && x == first.p.x) return first.p.y;
        if (at != points.begin() && at != points.end()) return SegmentValue(*(at - 1), *at, x);
    } else {
        // Points out of order (set without a range check): the first segment holding x.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const float x0 = points[i].p.x, x3 = points[i + 1].p.x;
            if (x < std::min(x0, x3) || x > std::max(x0, x3)) continue;
            return SegmentValue(points[i], points[i + 1], x);
        }
    }
    return std::fabs(x - first.p.x) <= std::fabs(x - last.p.x) ? first.p.y : last.p.y;
}

namespace {

// The lock that guards a curve's lookup table while it is built. Every line set holds dozens
// of curves whose tables are built once, so curves share a few locks instead of one each.
std::mutex& TableLockOf(const host::Curve* curve) {
    static std::mutex locks[32];
    return locks[(reinterpret_cast<std::uintptr_t>(curve) / alignof(std::max_align_t)) % 32];
}

}  // namespace

void Curve::EnsureTable() const {
    if (!tableStale.load(std::memory_order_acquire)) return;
    const std::lock_guard lock(TableLockOf(this));
    if (!tableStale.load(std::memory_order_relaxed)) return;
    const int n = std::max(tableSize, 2);
    table.assign(static_cast<std::size_t>(n), 0.0f);
    for (int k = 0; k < n; ++k) {
        const float x = xMin + (xMax - xMin) * static_cast<float>(k) / static_cast<float>(n - 1);
        table[static_cast<std::size_t>(k)] = Exact(x);
    }
    tableStale.store(false, std::memory_order_release);
}

float Curve::GetValue(TimeValue, float x, Interval&, BOOL useLookupTable) {
    if (!useLookupTable || !(xMax > xMin)) return Exact(x);
    EnsureTable();
    const float n1 = static_cast<float>(table.size() - 1);
    float f = (x - xMin) / (xMax - xMin) * n1;
    if (!(f > 0.0f)) return table.front();  // also NaN
    if (f >= n1) return table.back();
    const auto k = static_cast<std::size_t>(f);
    const float t = f - static_cast<float>(k);
    return table[k] * (1.0f - t) + table[k + 1] * t;
}

void Curve::SetLookupTableSize(int size) {
    tableSize = std::max(size, 2);
    StaleTable();
}

void Curve::SetCurveRange(float x0, float x1, float y0, float y1) {
    xMin = x0;
    xMax = x1;
    yMin = y0;
    yMax = y1;
    StaleTable();
}

ReferenceTarget* Curve::Clone(RemapDir& remap) {
    auto* c = new Curve();  // owned by whoever references it
    c->xMin = xMin;
    c->xMax = xMax;
    c->yMin = yMin;
    c->yMax = yMax;
    c->tableSize = tableSize;
    c->SetPoints(points, false);
    BaseClone(this, c, remap);
    return c;
}

// ---- the control ----

CurveControl::~CurveControl() {
    if (view && IsWindow(view->window)) DestroyWindow(view->window);
    SuspendAll suspend(TRUE, FALSE);
    DeleteAllRefs();
}

ICurve* CurveControl::GetControlCurve(int n) {
    return n >= 0 && n < GetNumCurves() ? curves[static_cast<std::size_t>(n)] : nullptr;
}

void CurveControl::SetNumCurves(int count, BOOL doUndo) {
    count = std::max(count, 0);
    if (count == GetNumCurves()) return;
    if (doUndo && theHold.Holding()) theHold.Put(new CurveCountRestore(this, curves));
    // The reference changes themselves are this control's own bookkeeping.
    SuspendAll suspend(TRUE, FALSE);
    while (GetNumCurves() > count) {
        ReplaceReference(GetNumCurves() - 1, nullptr);
        curves.pop_back();
    }
    while (GetNumCurves() < count) {
        auto* c = new Curve();  // held by the reference made next
        c->SetCurveRange(xMin, xMax, yMin, yMax);
        c->SetNumPts(2);
        std::vector<CurvePoint> pts = c->Points();
        pts[0].p.y = yMin;
        pts[1].p.y = yMax;
        c->SetPoints(std::move(pts), false);
        curves.push_back(nullptr);
        ReplaceReference(GetNumCurves() - 1, c);
    }
    displayMode.SetSize(count, 1);
}

void CurveControl::SetReference(int i, RefTargetHandle rtarg) {
    if (i >= 0 && i < GetNumCurves())
        curves[static_cast<std::size_t>(i)] = dynamic_cast<Curve*>(rtarg);
}

void CurveControl::SetXRange(float min, float max, BOOL rescaleKeys) {
    const float oldMin = xMin, oldMax = xMax;
    xMin = min;
    xMax = max;
    for (Curve* c : curves) {
        if (!c) continue;
        c->SetCurveRange(xMin, xMax, yMin, yMax);
        if (!rescaleKeys || !(oldMax != oldMin)) continue;
        const float scale = (xMax - xMin) / (oldMax - oldMin);
        std::vector<CurvePoint> pts = c->Points();
        for (CurvePoint& p : pts) {
            p.p.x = xMin + (p.p.x - oldMin) * scale;
            p.in.x *= scale;
            p.out.x *= scale;
        }
        c->SetPoints(std::move(pts), false);
    }
}

void CurveControl::SetYRange(float min, float max) {
    yMin = min;
    yMax = max;
    for (Curve* c : curves)
        if (c) c->SetCurveRange(xMin, xMax, yMin, yMax);
}

ResourceMakerCallback* CurveControl::GetResourceMakerCallback() const {
    if (!resourceMaker) return nullptr;
    if (void* i = resourceMaker->GetInterface(I_RESMAKER_INTERFACE))
        return static_cast<ResourceMakerCallback*>(i);
    return dynamic_cast<ResourceMakerCallback*>(resourceMaker);
}

void CurveControl::SetActive(BOOL on) {
    if ((on != FALSE) == active) return;
    active = on != FALSE;
    Redraw();
}

void CurveControl::SetCustomParentWnd(HWND parent) {
    ViewState& v = View();
    v.customParent = parent;
    if (IsWindow(v.window)) DestroyWindow(v.window);
    v.window = nullptr;
    if (!IsWindow(parent)) return;
    RegisterCurveWindowClass();
    RECT r;
    GetClientRect(parent, &r);
    v.window =
        CreateWindowExW(0, L"CurveControlWindow", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                        r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
}

HWND CurveControl::GetHWND() {
    return view && IsWindow(view->window) ? view->window : nullptr;
}

BOOL CurveControl::GetZoomValues(float* h, float* v) {
    const Point2 zoom = view ? view->zoom : ViewState{}.zoom;
    if (h) *h = zoom.x;
    if (v) *v = zoom.y;
    return TRUE;
}

BOOL CurveControl::GetScrollValues(int* h, int* v) {
    const Point2 scroll = view ? view->scroll : ViewState{}.scroll;
    if (h) *h = static_cast<int>(scroll.x);
    if (v) *v = static_cast<int>(scroll.y);
    return TRUE;
}

void CurveControl::UserReset() {
    ResourceMakerCallback* cb = GetResourceMakerCallback();
    for (int i = 0; i < GetNumCurves(); ++i)
        if (displayMode[i] && cb) cb->ResetCallback(i, this);
    Redraw();
}

ReferenceTarget* CurveControl::Clone(RemapDir& remap) {
    auto* c = new CurveControl();  // owned by whoever references it
    c->ccFlags = ccFlags;
    c->xMin = xMin;
    c->xMax = xMax;
    c->yMin = yMin;
    c->yMax = yMax;
    c->displayMode = displayMode;
    c->resourceMaker = resourceMaker;
    c->active = active;
    if (view) {
        c->View().zoom = view->zoom;
        c->View().scroll = view->scroll;
    }
    {
        SuspendAll suspend(TRUE, FALSE);
        for (Curve* curve : curves) {
            c->curves.push_back(nullptr);
            c->ReplaceReference(c->GetNumCurves() - 1, remap.CloneRef(curve));
        }
    }
    BaseClone(this, c, remap);
    return c;
}

void RegisterCurveControlClass() {
    static CurveControlClassDesc desc;
    ClassDirectory::Instance().Add(&desc);
}

}  // namespace host
