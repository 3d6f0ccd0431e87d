/*
 * Runs the zone gradient control of an Lnt4Mtl. A window procedure routes mouse, key and focus
 * messages to a GradCtrl, which hit-tests each press and then drags edges, a selection bracket or
 * whole zones, writing the results back to the material's zones. A press opens a hold at
 * button-down, and BeginEdit records the selection from before the edit. The drag methods work on
 * a copy of the cached state. CommitZoneDrag settles the selection, applies a pending delete or
 * duplicate, and then either cancels the hold or closes it with an after-side selection record.
 * The cached state is shared with painting and host notifications under one mutex, and Sync
 * reloads it from the material and invalidates the window when it differs from what was last
 * drawn.
 */
#include "material/grad_ctrl.h"

#include <algorithm>
#include <cmath>

#include <iparamm2.h>
#include <maxapi.h>
#include <notify.h>
#include <ref.h>
#include <windows.h>

#include "frame/language.h"
#include "frame/module_seams.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_zone.h"

namespace {

// Key-state bits for Shift and Ctrl, as carried in the WPARAM of mouse button and move messages.
constexpr WPARAM MkShift = 0x0004;
constexpr WPARAM MkControl = 0x0008;

// The host hands out its selection cursor by number; the hand is the stand-in's equivalent.
HCURSOR SelectionCursor() {
    return LoadCursorW(nullptr, IDC_HAND);
}

bool KeyDown(int key) {
    // GetKeyState sets the high bit while the key is down, which makes the value negative.
    return GetKeyState(key) < 0;
}

bool AltDown() {
    return KeyDown(VK_LMENU) || KeyDown(VK_RMENU);
}

// Converts the stored selection bit sets to the int table that the material's SelectZone takes,
// one entry per zone in order.
Tab<int> FlagsTab(const std::vector<std::uint32_t>& flags) {
    Tab<int> tab;
    for (std::uint32_t f : flags) {
        int v = static_cast<int>(f);
        tab.Append(1, &v);
    }
    return tab;
}

// Only the positions that differ, so an unchanged edge makes no undo record.
void WritePositions(Lnt4Zone* zone, float posMin, float posMax) {
    if (zone->GetPosMin() != posMin) zone->SetPosMin(posMin);
    if (zone->GetPosMax() != posMax) zone->SetPosMax(posMax);
}

// What the hit tests answer about one point.
struct PointHit {
    // Index -1 means no zone was hit.
    int index = -1;
    bool takesMin = false;
    bool takesMax = false;
    float fraction = 0.0f;
    // Which bracket end was hit: BeginEdit treats 1 as the high end and any other value as the low
    // end.
    int side = 0;
};

RECT BandRect(POINT a, POINT b) {
    // Normalises two corners given in any order, so a band dragged up or to the left still has
    // left <= right and top <= bottom.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void GradCtrlRestore::Restore(int /*isUndo*/) {
    // Before-side records act only on undo and After-side records only on redo, so one edit's pair
    // brings back the selection from before or from after it.
    if (side == Side::Before) Apply();
}

void GradCtrlRestore::Redo() {
    if (side == Side::After) Apply();
}

void GradCtrlRestore::Apply() {
    // Skips when the material's zone count no longer matches the saved flags, for example after
    // zones were added or removed by a later step.
    if (!mtl || mtl->GetZoneCount() != static_cast<int>(flags.size())) return;
    const Tab<int> tab = FlagsTab(flags);
    mtl->SelectZone(current, &tab);
}

GradCtrl::GradCtrl(Lnt4Mtl* mtl, IMtlParams* params) : mtl(mtl), params(params) {
    // Every host colour change repaints the control without reloading zone data; the destructor
    // removes this registration.
    RegisterNotification(OnColorChange, this, NOTIFY_COLOR_CHANGE);
}

GradCtrl::~GradCtrl() {
    UnRegisterNotification(OnColorChange, this, NOTIFY_COLOR_CHANGE);
    // Matches WM_SETFOCUS, which registers the control as a delete user only while it has focus.
    if (deleteUserRegistered) GetCOREInterface()->UnRegisterDeleteUser(this);
    Unbind();
    if (backBuffer) DeleteObject(backBuffer);
}

void GradCtrl::OnColorChange(void* param, NotifyInfo* /*info*/) {
    static_cast<GradCtrl*>(param)->Sync(false, true);
}

void GradCtrl::SetMaterial(Lnt4Mtl* m) {
    std::lock_guard lock(mutex);
    mtl = m;
}

void GradCtrl::Bind(HWND window) {
    hwnd = window;
    if (!window) return;
    // The pointer is stored before the procedure is swapped, so the first message GradCtrlWndProc
    // sees already finds the control.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GradCtrlWndProc));
}

void GradCtrl::Unbind() {
    // Clears the user data only if it still points at this control, so a control bound later to
    // the same window keeps its pointer.
    if (hwnd && IsWindow(hwnd) &&
        GetWindowLongPtrW(hwnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    hwnd = nullptr;
}

GradCtrlLayout GradCtrl::Layout() const {
    RECT client;
    if (hwnd) GetClientRect(hwnd, &client);
    return GradCtrlLayout(client);
}

GradCtrlState GradCtrl::State() {
    std::lock_guard lock(mutex);
    // Returns a copy taken under the mutex, so the caller can use it without holding the lock.
    return state;
}

void GradCtrl::Sync(bool reload, bool forceRedraw) {
    std::lock_guard lock(mutex);
    // A reload resizes the cached arrays to the material's zone count; a slot whose zone is null
    // keeps what it held.
    if (reload && mtl) {
        const int n = mtl->GetZoneCount();
        state.colors.resize(n);
        state.posMin.resize(n);
        state.posMax.resize(n);
        const TimeValue t = GetCOREInterface()->GetTime();
        for (int i = 0; i < n; ++i) {
            Lnt4Zone* zone = mtl->GetZone(i);
            if (!zone) continue;
            zone->GetColor(state.colors[i], t);
            state.posMin[i] = zone->GetPosMin();
            state.posMax[i] = zone->GetPosMax();
        }
        // Flags survive a reload only when the count is unchanged. Otherwise they are all cleared
        // and any preview is dropped, because the old bits would point at other zones.
        if (static_cast<int>(state.flags.size()) != n) {
            state.preview = GradPreview::None;
            state.flags.assign(n, 0);
        }
        state.current = mtl->GetCurrentZoneIndex();
    }
    // Making the drawn hint differ from the state's hint makes the comparison below fail, so the
    // window repaints even when nothing else changed.
    if (forceRedraw) drawn.hint = state.hint + 1;
    if (!(state == drawn) && hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void GradCtrl::SetSelectionFlags(const Tab<int>* flags) {
    if (!flags) return;
    std::lock_guard lock(mutex);
    // Extra entries on either side are ignored, and a shorter table leaves the later flags as they
    // were.
    const int n = std::min(flags->Count(), static_cast<int>(state.flags.size()));
    for (int i = 0; i < n; ++i)
        state.flags[i] = static_cast<std::uint32_t>((*flags)[i]);
    Sync(false, false);
}

void GradCtrl::WriteEdgePositions(GradCtrlContextHandler& h) {
    GradCtrlState& w = h.Record();
    if (!mtl || w.Count() == 0) return;
    // Walks from the handler's LastZone back through Previous until HasPrevious fails, writing
    // each zone the material still has.
    for (int i = h.LastZone();; i = h.Previous(i)) {
        Lnt4Zone* zone = i < mtl->GetZoneCount() ? mtl->GetZone(i) : nullptr;
        if (zone) {
            // Neighbour adjustment stays on, as for an edit in the zone rollout.
            const float lead = h.LeadEdge(i);
            const float trail = h.TrailEdge(i);
            // With neighbour adjustment on, each write may move the adjacent zone's edge, so the
            // edge that leads in the handler's direction is written before the trailing one.
            if (h.leadParamId == zone_posMax) {
                if (zone->GetPosMax() != lead) zone->SetPosMax(lead);
                if (zone->GetPosMin() != trail) zone->SetPosMin(trail);
            } else {
                if (zone->GetPosMin() != lead) zone->SetPosMin(lead);
                if (zone->GetPosMax() != trail) zone->SetPosMax(trail);
            }
        }
        if (!h.HasPrevious(i)) break;
    }
}

void GradCtrl::WriteZoneOrder(GradCtrlContextHandler& h, const std::vector<int>& order) {
    GradCtrlState& w = h.Record();
    if (!mtl) return;
    Tab<Lnt4Zone*> list;
    // order[k] is the old index of the zone that goes to slot k; its positions come from the
    // working state at that new slot.
    for (int k = 0; k < static_cast<int>(order.size()); ++k) {
        Lnt4Zone* zone = mtl->GetZone(order[k]);
        list.Append(1, &zone);
    }
    for (int k = 0; k < list.Count(); ++k) {
        Lnt4Zone* zone = list[k];
        if (!zone) continue;
        UnlinkedZone unlinked(zone);
        WritePositions(zone, w.posMin[k], w.posMax[k]);
    }
    // The zones get their positions before the new order and current zone are set.
    mtl->SetZones(list);
    mtl->SelectZone(w.current);
}

void GradCtrl::DragEdges(GradCtrlContextHandler& h, bool shift, bool shiftAlt) {
    std::lock_guard lock(mutex);
    state.preview = GradPreview::None;
    GradCtrlState w = state;
    h.Bind(w);
    const int n = w.Count();
    // Records which edges the press took: only the low one, only the high one, or both for a whole
    // zone.
    const bool onlyMin = hitMin && !hitMax;
    const bool onlyMax = hitMax && !hitMin;
    // Nothing moves and the cache is only reloaded in these cases: the handler has no direction,
    // the hit is out of range, the first zone's low edge or the last zone's high edge is grabbed,
    // or a whole zone is dragged with fewer than two zones.
    if (!h.IsDirectional() || hitIndex < 0 || hitIndex >= n || (onlyMin && hitIndex == 0) ||
        (onlyMax && hitIndex == n - 1) || (hitMin && hitMax && n < 2)) {
        Sync(true, false);
        return;
    }
    const float width = w.posMax[hitIndex] - w.posMin[hitIndex];
    float reference = 0.0f;
    // The reference is where the grab counts from within the zone: 0 for a low edge, the width for
    // a high edge, and for a whole zone whichever end the handler's Mirror picks.
    if (onlyMax) reference = width;
    if (hitMin && hitMax) reference = h.Mirror(false) ? width : 0.0f;
    const float anchor = h.MoreAdvanced(grabOffset, reference);
    const float p = Percent(curPoint.x);
    // The step from the grabbed point to the cursor, passed through the handler's MoreAdvanced
    // with 0. For example, posMin 20, anchor 0 and a cursor at 27% give p minus 20, which is 7,
    // before that check.
    const float d = h.MoreAdvanced(p - (w.posMin[hitIndex] + anchor), 0.0f);
    MoveSelectedEdges(h, shift, shiftAlt, d);
    WriteEdgePositions(h);
    Sync(true, false);
    // Measured against the zone's low edge after the move, so the next move starts from where the
    // edges ended up.
    grabOffset = p - w.posMin[hitIndex];
}

void GradCtrl::DragSelectionBracket(GradCtrlContextHandler& h, bool shift, bool shiftAlt) {
    std::lock_guard lock(mutex);
    state.preview = GradPreview::None;
    GradCtrlState w = state;
    h.Bind(w);
    GradSelectionRange range;
    // A bracket drag needs a selection spanning at least two edge slots; otherwise the cache is
    // only reloaded.
    if (!FindSelectionRange(w, range) || range.lastSlot <= range.firstSlot) {
        Sync(true, false);
        return;
    }
    // Slot 0 is the first zone's low edge and slot 2n-1 is the last zone's high edge; neither is
    // moved below.
    const bool lastIsEnd = range.lastSlot == 2 * w.Count() - 1;
    const float c = Percent(curPoint.x) - grabOffset;
    const float q = Percent(prevPoint.x) - grabOffset;
    // Both cursor positions are clamped to the same end of the range before subtracting, so
    // movement beyond that end adds nothing to d.
    float d = h.Mirror(true) ? std::max(c, range.lo) - std::max(q, range.lo)
                             : std::min(c, range.hi) - std::min(q, range.hi);
    // Dragging one bracket end rescales the selected edges between the range ends, while dragging
    // the whole bracket moves them all by d.
    if (hitMin != hitMax) {
        float newLo = range.lo;
        float newHi = range.hi;
        if (hitMin && range.firstSlot != 0)
            newLo = std::max(0.0f, std::min(range.lo + d, range.hi));
        if (hitMax && !lastIsEnd) newHi = std::min(100.0f, std::max(range.hi + d, range.lo));
        // Edges an obstacle stops make the scaling retry with the extents reached; each
        // retry narrows them, and the bound only guards against a float that never settles.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const GradCtrlState before = w;
            ScaleEdgeRange(h, shift, shiftAlt, newLo, newHi, range.firstSlot, range.lastSlot,
                           relMin, relMax);
            GradSelectionRange reached;
            FindSelectionRange(w, reached);
            // Stops when the range reached equals the one asked for; otherwise w is rolled back
            // before the retry.
            if (reached.lo == newLo && reached.hi == newHi) break;
            w = before;
            newLo = reached.lo;
            newHi = reached.hi;
        }
    } else {
        // A bracket that includes either outer edge cannot move as a whole.
        if (lastIsEnd || range.firstSlot == 0) d = 0.0f;
        MoveEdgeRange(h, shift, shiftAlt, d, range.firstSlot, range.lastSlot);
    }
    WriteEdgePositions(h);
    Sync(true, false);
}

void GradCtrl::DragSwapZones(GradCtrlContextHandler& h) {
    std::lock_guard lock(mutex);
    // The swap preview is set before any swap happens, so painting shows it while Ctrl is held.
    state.preview = GradPreview::Swap;
    GradCtrlState w = state;
    h.Bind(w);
    const int n = w.Count();
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    bool swapped = false;
    const float p = Percent(curPoint.x);
    // Swapping starts only once the cursor is ahead of the grabbed zone's lead edge in the
    // handler's direction.
    if (h.IsDirectional() && hitIndex >= 0 && hitIndex < n && h.IsAhead(p, h.LeadEdge(hitIndex))) {
        int j = hitIndex;
        // j becomes the last zone of the selected run containing the hit; with no zone beyond it
        // there is nothing to swap with.
        while (h.HasNext(j) && h.IsZoneSelected(h.Next(j)))
            j = h.Next(j);
        if (h.HasNext(j)) {
            // Walking back from the last zone, each selected run s..z whose next zone k is
            // unselected trades places with k. The run moves by k's lead edge minus z's, k goes to
            // slot s shifted by the trail-edge difference, and the walk then resumes before the
            // run.
            for (int z = h.LastZone();;) {
                if (h.IsZoneSelected(z) && h.HasNext(z) && !h.IsZoneSelected(h.Next(z))) {
                    const int k = h.Next(z);
                    int s = z;
                    while (h.HasPrevious(s) && h.IsZoneSelected(h.Previous(s)))
                        s = h.Previous(s);
                    const float shiftAhead = h.LeadEdge(k) - h.LeadEdge(z);
                    const float shiftBack = h.TrailEdge(s) - h.TrailEdge(k);
                    // Copies taken before the moves, because put writes slots that later calls to
                    // put still read from.
                    const GradCtrlState old = w;
                    const std::vector<int> oldOrder = order;
                    auto put = [&](int to, int from, float shift) {
                        w.posMin[to] = old.posMin[from] + shift;
                        w.posMax[to] = old.posMax[from] + shift;
                        w.colors[to] = old.colors[from];
                        w.flags[to] = old.flags[from];
                        order[to] = oldOrder[from];
                    };
                    for (int m = s;; m = h.Next(m)) {
                        // k - z is the one-slot step toward k, so each zone of the run moves one
                        // slot that way.
                        put(m + (k - z), m, shiftAhead);
                        if (m == z) break;
                    }
                    put(s, k, shiftBack);
                    swapped = true;
                    z = s;
                }
                if (!h.HasPrevious(z)) break;
                z = h.Previous(z);
            }
        }
    }
    if (swapped) {
        // Maps an old index to its new slot through order; an index that is not found stays as it
        // was.
        const auto newIndex = [&](int old) {
            const auto found = std::find(order.begin(), order.end(), old);
            return found == order.end() ? old : static_cast<int>(found - order.begin());
        };
        w.current = newIndex(w.current);
        hitIndex = newIndex(hitIndex);
        // The swapped flags go into the cached state directly, since a reload keeps flags while
        // the zone count is unchanged.
        state.flags = w.flags;
        WriteZoneOrder(h, order);
    }
    // Re-anchors the grab on the hit zone's slot, which may be new after a swap.
    if (hitIndex >= 0 && hitIndex < n) grabOffset = p - w.posMin[hitIndex];
    Sync(true, false);
}

void GradCtrl::DragDuplicateZones() {
    std::lock_guard lock(mutex);
    int sign = 0;
    // Once the duplicate preview shows, its side stays that of the stored ratio. Before that, the
    // side comes from the direction relative to the press point, and no horizontal movement means
    // no preview.
    if (state.preview == GradPreview::Duplicate)
        sign = state.splitRatio < 0.0f ? -1 : (state.splitRatio > 0.0f ? 1 : 0);
    else
        sign = curPoint.x < downPoint.x ? -1 : (curPoint.x > downPoint.x ? 1 : 0);
    state.preview = sign != 0 ? GradPreview::Duplicate : GradPreview::None;
    const float p = Percent(curPoint.x);
    if (hitIndex >= 0 && hitIndex < state.Count()) {
        const float lo = state.posMin[hitIndex];
        const float width = state.posMax[hitIndex] - lo;
        if (sign != 0 && width != 0.0f) {
            // The split point as a fraction of the hit zone, held within 0.1 and 0.9 and signed by
            // side. For a zone from 20 to 60, a cursor at 30 gives 0.25, and a cursor at 70 gives
            // 1.25, which is held at 0.9.
            const float r = std::max(std::min((p - lo) / width, 0.9f), 0.1f);
            state.splitRatio = sign < 0 ? -r : r;
        }
        grabOffset = p - lo;
    }
    Sync(false, false);
}

void GradCtrl::DeleteSelectedZones() {
    std::lock_guard lock(mutex);
    if (!mtl) return;
    const int n = std::min(mtl->GetZoneCount(), state.Count());
    Tab<Lnt4Zone*> list;
    int current = 0;
    const int oldCurrent = mtl->GetCurrentZoneIndex();
    for (int i = 0; i < n; ++i) {
        const bool removed = (state.flags[i] & GradZoneSelected) != 0;
        // current counts the kept zones before the old current zone, minus one if that zone is
        // removed. For example, with five zones, current 3, and zones 1 and 3 removed, zones 0, 2
        // and 4 are kept and current ends at 1, the zone that was 2.
        if (i == oldCurrent && removed) current -= 1;
        if (removed) continue;
        if (i < oldCurrent) ++current;
        Lnt4Zone* zone = mtl->GetZone(i);
        list.Append(1, &zone);
    }
    // Deleting every zone leaves one new default zone, so the material is never left without
    // zones.
    if (list.Count() == 0) {
        auto* zone = static_cast<Lnt4Zone*>(GetLnt4ZoneDesc()->Create(FALSE));
        list.Append(1, &zone);
    }
    mtl->SetZones(list);
    Lnt4Zone* first = list[0];
    Lnt4Zone* last = list[list.Count() - 1];
    // The remaining zones must still span 0 to 100.
    if (first && first->GetPosMin() != 0.0f) first->SetPosMin(0.0f);
    if (last && last->GetPosMax() != 100.0f) last->SetPosMax(100.0f);
    mtl->SelectZone(current);
}

void GradCtrl::DuplicateSelectedZones() {
    std::lock_guard lock(mutex);
    if (!mtl) return;
    const TimeValue t = GetCOREInterface()->GetTime();
    const GradCtrlState w = DuplicateLayout(state, true);
    const int n = std::min(mtl->GetZoneCount(), state.Count());
    Tab<Lnt4Zone*> list;
    // Each selected zone is followed at once by its copy: with zones 0, 1 and 2 and only 1
    // selected, the list is 0, 1, copy of 1, 2.
    for (int i = 0; i < n; ++i) {
        Lnt4Zone* zone = mtl->GetZone(i);
        list.Append(1, &zone);
        if ((state.flags[i] & GradZoneSelected) == 0) continue;
        Lnt4Zone* copy = nullptr;
        if (zone) {
            // The hold is suspended while cloning, so the clone's creation makes no undo records.
            theHold.Suspend();
            DefaultRemapDir remap;
            copy = static_cast<Lnt4Zone*>(remap.CloneRef(zone));
            theHold.Resume();
        }
        list.Append(1, &copy);
    }
    if (list.Count() != w.Count()) return;  // the material and the control disagree
    for (int k = 0; k < list.Count(); ++k) {
        Lnt4Zone* zone = list[k];
        if (!zone) continue;
        UnlinkedZone unlinked(zone);
        WritePositions(zone, w.posMin[k], w.posMax[k]);
        Color colour;
        zone->GetColor(colour, t);
        // Colours are set only when they differ, as positions are, so unchanged values make no
        // undo records.
        if (!(colour == w.colors[k])) zone->SetZoneColor(w.colors[k], t);
    }
    mtl->SetZones(list);
    const Tab<int> flags = FlagsTab(w.flags);
    mtl->SelectZone(w.current, &flags);
}

void GradCtrl::BeginEdit(POINT point, WPARAM keys) {
    std::lock_guard lock(mutex);
    // Every press starts from a cleared hit state, so nothing from the last press carries over.
    dragMode = GradDragMode::None;
    hitIndex = -1;
    hitMin = hitMax = plainClick = toggleMin = toggleMax = hitWasSelected = false;
    downPoint = curPoint = prevPoint = point;
    moved = false;
    PutSelectionBefore();

    const GradCtrlLayout layout = Layout();
    PointHit hit;
    // Hits are tested in this order: edge markers, zone bodies, a bracket end, then the bracket
    // itself; anything else starts a rubber band.
    if (layout.HitEdgeMarker(state, point, true, hit.index, hit.takesMin, hit.takesMax)) {
        dragMode = GradDragMode::Edge;
        hitIndex = hit.index;
        hitMin = hit.takesMin;
        hitMax = hit.takesMax;
        // The offset from the zone's low edge to the grabbed point: 0 for the low edge, the zone
        // width for the high edge.
        grabOffset = hitMin ? 0.0f : state.posMax[hitIndex] - state.posMin[hitIndex];
        hitWasSelected =
            (state.flags[hitIndex] & (hitMin ? GradMinSelected : GradMaxSelected)) != 0;
    } else if (layout.HitZoneBar(state, point, hit.index, hit.fraction)) {
        dragMode = GradDragMode::ZoneBody;
        hitIndex = hit.index;
        hitMin = hitMax = true;
        grabOffset = layout.PixelToPercent(point.x) - state.posMin[hitIndex];
    } else {
        GradSelectionRange range;
        FindSelectionRange(state, range);
        if (layout.HitSelectionBracketEnd(state, point, hit.side)) {
            dragMode = GradDragMode::Bracket;
            (hit.side == 1 ? hitMax : hitMin) = true;
            // Measured from the grabbed end, so that end stays under the cursor.
            grabOffset = layout.PixelToPercent(point.x) - (hit.side == 1 ? range.hi : range.lo);
        } else if (layout.HitSelectionBracket(state, point)) {
            dragMode = GradDragMode::Bracket;
            hitMin = hitMax = true;
            grabOffset = 0.0f;
        } else {
            dragMode = GradDragMode::RubberBand;
        }
        if (dragMode == GradDragMode::Bracket) {
            const int n = state.Count();
            relMin.assign(n, 0.0f);
            relMax.assign(n, 0.0f);
            if (range.hi > range.lo) {
                // Stores each edge's place in the range as a fraction for rescaling during the
                // drag. With a range of 20 to 60, an edge at 40 gives 0.5, and an edge exactly at
                // hi is given 1 without division.
                const auto rel = [&](float p) {
                    return p == range.hi ? 1.0f : (p - range.lo) / (range.hi - range.lo);
                };
                for (int i = 0; i < n; ++i) {
                    relMin[i] = rel(state.posMin[i]);
                    relMax[i] = rel(state.posMax[i]);
                }
            }
        }
    }

    if (hitIndex >= 0) {
        const std::uint32_t taken =
            (hitMin ? GradMinSelected : 0u) | (hitMax ? GradMaxSelected : 0u);
        std::uint32_t& f = state.flags[hitIndex];
        plainClick = (keys & (MkShift | MkControl)) == 0;
        // A plain press on an item not fully selected clears all selection; a plain press on an
        // item already selected keeps it so the whole selection can be dragged.
        if (plainClick && (f & taken) != taken) {
            std::fill(state.flags.begin(), state.flags.end(), 0u);
        } else if (keys & MkControl) {
            if (hitMin && hitMax) {
                // With Ctrl held, records which of the taken bits were already set; CommitZoneDrag
                // toggles them if the press does not move.
                toggleMin = toggleMax = (f & GradZoneSelected) == GradZoneSelected;
            } else {
                toggleMin = hitMin && (f & GradMinSelected);
                toggleMax = hitMax && (f & GradMaxSelected);
            }
        }
        // The taken bits are set at every press so the drag moves the hit item, and the material's
        // current zone follows the hit.
        f |= taken;
        if (mtl) mtl->SelectZone(hitIndex);
    }
    SetPressCursor();
    Sync(false, false);
}

void GradCtrl::PutSelectionBefore() {
    pendingRestore = nullptr;
    if (mtl) {
        auto* restore = new GradCtrlRestore(mtl, state.flags, mtl->GetCurrentZoneIndex(),
                                            GradCtrlRestore::Side::Before);
        const bool kept = theHold.Holding() != 0;
        theHold.Put(restore);  // deleted at once when nothing is held
        // Kept only when the hold holds the record, so CommitZoneDrag can update it before a
        // cancel.
        if (kept) pendingRestore = restore;
    }
    // Taken after the put, so at commit an equal count means the edit put nothing more.
    putCountAtDown = theHold.GetGlobalPutCount();
}

void GradCtrl::CommitZoneDrag(POINT point, WPARAM keys) {
    std::lock_guard lock(mutex);
    const GradCtrlLayout layout = Layout();
    const bool zoneHit = hitIndex >= 0 && hitIndex < state.Count();
    const bool anyModifier = (keys & (MkShift | MkControl)) != 0;
    // A plain, unmoved click on an item already selected narrows the selection at commit, using a
    // second hit test at the release point.
    if (zoneHit && hitWasSelected && plainClick && !moved && !toggleMin && !toggleMax) {
        PointHit hit;
        if (layout.HitEdgeMarker(state, point, false, hit.index, hit.takesMin, hit.takesMax)) {
            hitIndex = hit.index;
            hitMin = hit.takesMin;
            hitMax = hit.takesMax;
            state.flags[hit.index] |= hit.takesMin ? GradMinSelected : GradMaxSelected;
            if (mtl) mtl->SelectZone(hit.index);
        }
    }
    if ((zoneHit && plainClick && !moved) ||
        (dragMode == GradDragMode::RubberBand && !anyModifier)) {
        // A plain unmoved click, or a rubber band without modifiers, replaces the selection,
        // keeping only the bits the press took on the hit zone.
        const std::uint32_t keep = zoneHit && dragMode != GradDragMode::RubberBand
                                       ? state.flags[hitIndex] & ((hitMin ? GradMinSelected : 0u) |
                                                                  (hitMax ? GradMaxSelected : 0u))
                                       : 0u;
        std::fill(state.flags.begin(), state.flags.end(), 0u);
        if (keep) state.flags[hitIndex] = keep;
    }
    if (zoneHit && !moved) {
        if (toggleMin) state.flags[hitIndex] ^= GradMinSelected;
        if (toggleMax) state.flags[hitIndex] ^= GradMaxSelected;
    }
    // The band adds every low marker, high marker and zone segment it touches to the selection.
    if (dragMode == GradDragMode::RubberBand) {
        const RECT band = BandRect(downPoint, curPoint);
        for (int i = 0; i < state.Count(); ++i) {
            if (RectsMeet(layout.EdgeMarkerRect(state, i, false), band))
                state.flags[i] |= GradMinSelected;
            if (RectsMeet(layout.EdgeMarkerRect(state, i, true), band))
                state.flags[i] |= GradMaxSelected;
            const RECT segment = {layout.PercentToPixel(state.posMin[i]), layout.bar.top,
                                  layout.PercentToPixel(state.posMax[i]), layout.bar.bottom};
            if (RectsMeet(segment, band)) state.flags[i] |= GradZoneSelected;
        }
    }
    // Delete and duplicate previews apply only when an edge or zone drag is released.
    if (dragMode == GradDragMode::Edge || dragMode == GradDragMode::ZoneBody) {
        if (state.preview == GradPreview::Delete) DeleteSelectedZones();
        if (state.preview == GradPreview::Duplicate) DuplicateSelectedZones();
    }
    state.preview = GradPreview::None;
    const int current = mtl ? mtl->GetCurrentZoneIndex() : -1;
    if (theHold.GetGlobalPutCount() == putCountAtDown) {
        // Nothing changed but the selection: the cancel's restore keeps the present one.
        if (pendingRestore) {
            pendingRestore->flags = state.flags;
            pendingRestore->current = current;
        }
        pendingRestore = nullptr;
        theHold.Cancel();
    } else {
        // The after-side record lets redo bring back the selection as this edit left it.
        theHold.Put(new GradCtrlRestore(mtl, state.flags, current, GradCtrlRestore::Side::After));
        pendingRestore = nullptr;
    }
    dragMode = GradDragMode::None;
    // Reloads and repaints, since the material may have changed.
    Sync(true, true);
}

void GradCtrl::AcceptEdit() {
    theHold.Accept(GetString(ZoneChangeStringId));
    if (params) params->MtlChanged();
}

void GradCtrl::DeleteSelection() {
    std::lock_guard lock(mutex);
    // Acts only with no hold open, the control focused and something selected.
    if (theHold.Holding() || !hwnd || GetFocus() != hwnd || !state.AnySelected()) return;
    theHold.Begin();
    // Not a press: nothing of the last press may narrow the selection, and the step brings
    // back the selection from before the deletion, as a press's step does.
    hitIndex = -1;
    moved = false;
    PutSelectionBefore();
    dragMode = GradDragMode::Edge;
    state.preview = GradPreview::Delete;
    // Goes through the same commit as a release, with the delete preview set so
    // DeleteSelectedZones runs.
    CommitZoneDrag({0, 0}, 0);
    AcceptEdit();
}

void GradCtrl::UpdateModifierHint() {
    std::lock_guard lock(mutex);
    const bool ctrl = KeyDown(VK_CONTROL);
    const bool shift = KeyDown(VK_SHIFT);
    const bool alt = AltDown();
    int hint = 0;
    // The hint id depends on which of Ctrl, Shift and Alt are down; Ctrl takes precedence over
    // Shift, and no modifier gives 0.
    if (ctrl)
        hint = alt ? 10177 : 10176;
    else if (shift)
        hint = alt ? 10178 : 10175;
    if (state.preview != GradPreview::Delete &&
        (dragMode == GradDragMode::Edge || dragMode == GradDragMode::ZoneBody)) {
        // During an edge or zone drag, Ctrl+Alt previews duplicating and Ctrl alone previews
        // swapping.
        const GradPreview wanted = ctrl && alt ? GradPreview::Duplicate
                                   : ctrl      ? GradPreview::Swap
                                               : GradPreview::None;
        if (wanted != state.preview) {
            // Resetting the press point makes the duplicate side measured from where the keys
            // changed; replaying the move re-runs the drag with the new keys.
            downPoint = curPoint;
            OnMouseMove(curPoint, (ctrl ? MkControl : 0) | (shift ? MkShift : 0));
        }
    }
    if (hint != state.hint) {
        state.hint = hint;
        Sync(false, false);
    }
}

void GradCtrl::OnMouseMove(POINT point, WPARAM keys) {
    std::lock_guard lock(mutex);
    // Without capture no drag is in progress, so only the hover cursor updates.
    if (!hwnd || GetCapture() != hwnd) {
        SetHoverCursor(point);
        return;
    }
    // Once the point changes, moved stays true for the rest of the press.
    if (!(point == prevPoint)) moved = true;
    prevPoint = curPoint;
    curPoint = point;
    GradCtrlContextHandler base(state);
    GradCtrlContextHandlerRight right(state);
    GradCtrlContextHandlerLeft left(state);
    // The handler follows this move's horizontal direction: right, left, or the base handler when
    // x did not change.
    GradCtrlContextHandler& h = prevPoint.x < curPoint.x ? right
                                : curPoint.x < prevPoint.x
                                    ? static_cast<GradCtrlContextHandler&>(left)
                                    : base;
    const bool shift = (keys & MkShift) != 0;
    const bool shiftAlt = shift && AltDown();
    switch (dragMode) {
        case GradDragMode::RubberBand:
            Sync(true, true);
            break;
        case GradDragMode::Bracket:
            DragSelectionBracket(h, shift, shiftAlt);
            break;
        case GradDragMode::Edge:
        case GradDragMode::ZoneBody:
            // Dragging beyond the limit arms the delete preview, which CommitZoneDrag applies on
            // release.
            if (Layout().OutsideDragLimit(curPoint)) {
                state.preview = GradPreview::Delete;
                Sync(false, false);
            } else if (keys & MkControl) {
                if (AltDown())
                    DragDuplicateZones();
                else
                    DragSwapZones(h);
            } else {
                DragEdges(h, shift, shiftAlt);
            }
            break;
        case GradDragMode::None:
            break;
    }
}

void GradCtrl::OnDoubleClick(POINT point, WPARAM /*keys*/) {
    std::lock_guard lock(mutex);
    const GradCtrlLayout layout = Layout();
    const RECT& strip = layout.markerStrip;
    const bool inStrip = point.x >= strip.left && point.x < strip.right && point.y >= strip.top &&
                         point.y < strip.bottom;
    // A double-click inside the marker strip with no zone hit adds a zone there; a double-click on
    // a zone opens the colour editor.
    if (hitIndex < 0 && inStrip) {
        if (!mtl) return;
        const float p = std::clamp(layout.PixelToPercent(point.x), 0.0f, 100.0f);
        // Undone, the zone count goes back: the selection and current zone from before the
        // zone was added come back with it (the press's own record holds one zone more).
        theHold.Put(new GradCtrlRestore(mtl, state.flags, mtl->GetCurrentZoneIndex(),
                                        GradCtrlRestore::Side::Before));
        mtl->AddZoneAt(p);
        Sync(true, false);
        // A fresh press just below the bar at the same x, so the following button-up runs as it
        // does for any press.
        BeginEdit({point.x, layout.bar.bottom + 2}, 0);
        moved = false;
        hitWasSelected = false;
        putCountAtDown -= 1;  // the button-up keeps the step that added the zone
    } else if (hitIndex >= 0) {
        HWND focus = GetFocus();
        if (editZoneColor) editZoneColor();
        // Focus goes back to where it was if the colour editor took it.
        if (focus) SetFocus(focus);
    }
}

void GradCtrl::SetPressCursor() {
    LPCWSTR name = IDC_ARROW;
    // The hand shows for edge, zone and whole-bracket drags, and the sizing arrow for a bracket
    // end.
    if (dragMode == GradDragMode::Edge || dragMode == GradDragMode::ZoneBody ||
        (dragMode == GradDragMode::Bracket && hitMin && hitMax))
        name = IDC_HAND;
    else if (dragMode == GradDragMode::Bracket)
        name = IDC_SIZEWE;
    SetCursor(name == IDC_HAND ? SelectionCursor() : LoadCursorW(nullptr, name));
}

void GradCtrl::SetHoverCursor(POINT point) {
    const GradCtrlLayout layout = Layout();
    PointHit hit;
    if (layout.HitEdgeMarker(state, point, true, hit.index, hit.takesMin, hit.takesMax) ||
        layout.HitZoneBar(state, point, hit.index, hit.fraction))
        SetCursor(SelectionCursor());
    else if (layout.HitSelectionBracketEnd(state, point, hit.side))
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    else if (layout.HitSelectionBracket(state, point))
        SetCursor(SelectionCursor());
    else
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

LRESULT CALLBACK GradCtrl::GradCtrlWndProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* ctrl = reinterpret_cast<GradCtrl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before Bind stores the pointer are answered with 0.
    if (!ctrl) return 0;
    const auto pressPoint = [&] {
        return POINT{static_cast<LONG>(LOWORD(static_cast<WPARAM>(lParam))),
                     static_cast<LONG>(HIWORD(static_cast<WPARAM>(lParam)))};
    };
    switch (message) {
        case WM_SETFOCUS:
            if (!ctrl->deleteUserRegistered) {
                GetCOREInterface()->RegisterDeleteUser(ctrl);
                ctrl->deleteUserRegistered = true;
            }
            break;
        case WM_KILLFOCUS:
            if (ctrl->deleteUserRegistered) {
                GetCOREInterface()->UnRegisterDeleteUser(ctrl);
                ctrl->deleteUserRegistered = false;
            }
            {
                std::lock_guard lock(ctrl->mutex);
                // Losing focus drops the modifier hint.
                ctrl->state.hint = 0;
                ctrl->Sync(false, false);
            }
            break;
        case WM_PAINT:
            ctrl->Paint();
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Bit 30 of lParam is set for auto-repeat, so a held key updates the hint only on its
            // first press.
            if ((static_cast<std::uintptr_t>(lParam) & (1u << 30)) == 0) ctrl->UpdateModifierHint();
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            ctrl->UpdateModifierHint();
            // Releasing Alt here must not open the host's menu.
            if (wParam == VK_MENU) return 1;
            break;
        case WM_MOUSEMOVE:
            ctrl->OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(window);
            // Accelerators stay off until the release or a lost capture, so keys pressed during
            // the drag reach the control.
            GetCOREInterface()->DisableAccelerators();
            SetCapture(window);
            // Each press opens a hold that the release accepts as one undo step.
            theHold.Begin();
            ctrl->BeginEdit(pressPoint(), wParam);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == window) {
                ctrl->CommitZoneDrag(pressPoint(), wParam);
                ctrl->AcceptEdit();
                ReleaseCapture();
                GetCOREInterface()->EnableAccelerators();
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            SetCapture(window);
            // The double-click also opens a hold and takes capture; the following button-up closes
            // both.
            theHold.Begin();
            ctrl->OnDoubleClick(pressPoint(), wParam);
            return 0;
        case WM_CAPTURECHANGED:
            // A capture lost during an edit commits it as a button-up would.
            if (theHold.Holding()) {
                ctrl->CommitZoneDrag({0, 0}, wParam);
                ctrl->AcceptEdit();
                GetCOREInterface()->EnableAccelerators();
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
