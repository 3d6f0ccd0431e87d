/*
 * Holds the zone edits that need no window: edge solvers, the delete and duplicate layouts, and
 * the search for the selection's ends. All three solvers share one walk over a
 * GradCtrlContextHandler's edges and differ only in an EdgeRule. FlagRule moves edges by their
 * flags, RangeRule moves edges whose slot lies in a range, and ScaleRule places each edge at a
 * relative position within a new span. DeleteLayout and DuplicateLayout return a new state and
 * leave their input unchanged.
 */
#include "material/grad_ctrl_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Which edges a solver moves and where each wants to go.
struct EdgeRule {
    // Selected decides which edges move and Wanted gives each one's target.
    virtual ~EdgeRule() = default;
    virtual bool Selected(GradCtrlContextHandler& h, int zone, bool lead) const = 0;
    virtual float Wanted(GradCtrlContextHandler& h, int zone, bool lead, float edge) const = 0;
    // Every selected edge computes its own amount (scaling).
    virtual bool Individual() const { return false; }
};

struct FlagRule : EdgeRule {
    float d = 0.0f;
    bool Selected(GradCtrlContextHandler& h, int zone, bool lead) const override {
        return lead ? h.IsLeadSelected(zone) : h.IsTrailSelected(zone);
    }
    float Wanted(GradCtrlContextHandler&, int, bool, float edge) const override { return edge + d; }
};

// The defaults firstSlot 0 and lastSlot -1 form an empty range, so an unset rule moves nothing.
struct RangeRule : EdgeRule {
    float d = 0.0f;
    int firstSlot = 0;
    int lastSlot = -1;
    bool Selected(GradCtrlContextHandler& h, int zone, bool lead) const override {
        const int slot = lead ? h.LeadSlot(zone) : h.TrailSlot(zone);
        return slot >= firstSlot && slot <= lastSlot;
    }
    float Wanted(GradCtrlContextHandler&, int, bool, float edge) const override { return edge + d; }
};

// Each selected edge goes to newLo + (newHi - newLo) × r, where r is its stored relative position.
// For example, newLo 20, newHi 60 and r 0.25 give 30. A zone past the end of the vector gets r =
// 0, which is newLo.
struct ScaleRule : RangeRule {
    float newLo = 0.0f;
    float newHi = 0.0f;
    const std::vector<float>* relMin = nullptr;
    const std::vector<float>* relMax = nullptr;
    float Wanted(GradCtrlContextHandler& h, int zone, bool lead, float) const override {
        const int param = lead ? h.leadParamId : h.trailParamId;
        const std::vector<float>& rel = param == 1 ? *relMax : *relMin;
        const float r = zone < static_cast<int>(rel.size()) ? rel[zone] : 0.0f;
        return newLo + (newHi - newLo) * r;
    }
    bool Individual() const override { return true; }
};

// The one walk of the three solvers: from the leading end back to the trailing end, trail
// edge of zone i, then lead edge of the zone before it; the outer edges are never visited.
void WalkEdges(GradCtrlContextHandler& h, bool shift, bool shiftAlt, const EdgeRule& rule) {
    // With fewer than two zones there is no inner edge, so nothing changes. settled means the last
    // computed offset f is reused. Without shift, every computed edge settles, so each later
    // selected edge moves by the same f, even a clamped one. With shift, an edge stopped short of
    // its target unsettles, and the next edge computes its own offset.
    if (!h.IsDirectional() || h.Record().Count() < 2) return;
    bool settled = false;
    float f = 0.0f;
    int i = h.LastZone();
    while (h.HasPrevious(i)) {
        // Trail edge of zone i.
        const bool trailSelected = rule.Selected(h, i, false);
        float& trail = h.TrailEdge(i);
        if (shiftAlt && trailSelected) {
            // Follows its zone's lead edge rigidly.
            if (settled) trail += f;
            settled = false;
        } else if (!trailSelected) {
            settled = false;
        } else {
            if (!settled || rule.Individual()) {
                const float wanted = rule.Wanted(h, i, false, trail);
                // A trail edge is clamped against its own zone's lead edge before it moves.
                f = h.LessAdvanced(wanted, h.LeadEdge(i)) - trail;
                settled = !(shift && trail + f != wanted);
            }
            trail += f;
            // When the moved trail edge's own lead edge is unselected, that lead edge is pushed so
            // it is never less advanced than the trail.
            if (f != 0.0f && !rule.Selected(h, i, true))
                h.LeadEdge(i) = h.MoreAdvanced(h.LeadEdge(i), trail);
        }
        i = h.Previous(i);
        // Lead edge of zone i.
        const bool leadMoves = rule.Selected(h, i, true) &&
                               (!shiftAlt || (rule.Selected(h, i, false) && i != h.FirstZone()));
        if (!leadMoves) {
            settled = false;
            continue;
        }
        float& lead = h.LeadEdge(i);
        if (!settled || rule.Individual()) {
            const float wanted = rule.Wanted(h, i, true, lead);
            // With shift the obstacle is the next zone's trail edge, otherwise the next zone's
            // lead edge.
            const float obstacle = shift ? h.NextTrailOrEnd(i) : h.NextLeadOrEnd(i);
            f = h.LessAdvanced(wanted, obstacle) - lead;
            settled = !(shift && !shiftAlt && lead + f != wanted);
        }
        lead += f;
        // An unselected trail edge of the next zone is pushed along by the lead edge in the same
        // way.
        if (f != 0.0f && h.HasNext(i) && !rule.Selected(h, h.Next(i), false)) {
            float& pushed = h.TrailEdge(h.Next(i));
            pushed = h.MoreAdvanced(pushed, lead);
        }
    }
}

Color MeanColour(const Color& a, const Color& b) {
    return Color((a.r + b.r) * 0.5f, (a.g + b.g) * 0.5f, (a.b + b.b) * 0.5f);
}

}  // namespace

// Any bit counts, so a zone flag alone makes the selection non-empty.
bool GradCtrlState::AnySelected() const {
    return std::any_of(flags.begin(), flags.end(), [](std::uint32_t f) { return f != 0; });
}

float& GradCtrlContextHandler::LeadEdge(int /*i*/) {
    return w->posMin.empty() ? dummy : w->posMin[0];
}

float& GradCtrlContextHandler::TrailEdge(int /*i*/) {
    return w->posMin.empty() ? dummy : w->posMin[0];
}

void MoveSelectedEdges(GradCtrlContextHandler& h, bool shift, bool shiftAlt, float d) {
    FlagRule rule;
    rule.d = d;
    WalkEdges(h, shift, shiftAlt, rule);
}

void MoveEdgeRange(GradCtrlContextHandler& h, bool shift, bool shiftAlt, float d, int firstSlot,
                   int lastSlot) {
    RangeRule rule;
    rule.d = d;
    rule.firstSlot = firstSlot;
    rule.lastSlot = lastSlot;
    WalkEdges(h, shift, shiftAlt, rule);
}

void ScaleEdgeRange(GradCtrlContextHandler& h, bool shift, bool shiftAlt, float newLo, float newHi,
                    int firstSlot, int lastSlot, const std::vector<float>& relMin,
                    const std::vector<float>& relMax) {
    ScaleRule rule;
    rule.firstSlot = firstSlot;
    rule.lastSlot = lastSlot;
    rule.newLo = newLo;
    rule.newHi = newHi;
    rule.relMin = &relMin;
    rule.relMax = &relMax;
    WalkEdges(h, shift, shiftAlt, rule);
}

// Removes zones with GradZoneSelected and keeps the rest in order. The first kept min is pinned to
// 0 and the last kept max to 100, so the remaining zones still reach both ends. The result has
// current -1, both when zones remain and when every zone is removed.
GradCtrlState DeleteLayout(const GradCtrlState& s) {
    GradCtrlState out = s;
    out.posMin.clear();
    out.posMax.clear();
    out.colors.clear();
    out.flags.clear();
    out.current = -1;
    for (int i = 0; i < s.Count(); ++i) {
        const bool removed = (s.flags[i] & GradZoneSelected) != 0;
        if (i == s.current) out.current = removed ? out.Count() - 1 : out.Count();
        if (removed) continue;
        out.posMin.push_back(s.posMin[i]);
        out.posMax.push_back(s.posMax[i]);
        out.colors.push_back(s.colors[i]);
        out.flags.push_back(s.flags[i]);
    }
    if (out.Count() > 0) {
        out.posMin.front() = 0.0f;
        out.posMax.back() = 100.0f;
        out.current = -1;
    }
    return out;
}

// Each selected zone is split at |splitRatio| of its width, and the result has one more zone per
// selected one. Example: zone 20..60 with ratio 0.25 splits at 30 into 20..30 and 30..60. With no
// selected zone the input is returned unchanged.
GradCtrlState DuplicateLayout(const GradCtrlState& s, bool apply) {
    const int n = s.Count();
    const int m =
        static_cast<int>(std::count_if(s.flags.begin(), s.flags.end(), [](std::uint32_t f) {
            return (f & GradZoneSelected) != 0;
        }));
    if (m == 0) return s;
    GradCtrlState out = s;
    out.posMin.clear();
    out.posMax.clear();
    out.colors.clear();
    out.flags.clear();
    const float ratio = std::fabs(s.splitRatio);
    const bool rightwards = s.splitRatio >= 0.0f;
    auto add = [&](float lo, float hi, const Color& c, std::uint32_t f) {
        out.posMin.push_back(lo);
        out.posMax.push_back(hi);
        out.colors.push_back(c);
        out.flags.push_back(f);
    };
    for (int i = 0; i < n; ++i) {
        if (i == s.current) out.current = out.Count();
        if ((s.flags[i] & GradZoneSelected) == 0) {
            add(s.posMin[i], s.posMax[i], s.colors[i], s.flags[i]);
            continue;
        }
        const float split = s.posMin[i] + (s.posMax[i] - s.posMin[i]) * ratio;
        Color first = s.colors[i];
        Color second = s.colors[i];
        std::uint32_t firstFlags = s.flags[i];
        std::uint32_t secondFlags = s.flags[i];
        // Rightwards, the left half takes the mean with the left neighbour's colour (black for
        // zone 0). Without apply, the right half loses its flags. Leftwards, the right half takes
        // the mean with the right neighbour (white for the last zone), the left half loses its
        // flags without apply, and the current zone moves to the right half.
        if (rightwards) {
            first = MeanColour(s.colors[i], i > 0 ? s.colors[i - 1] : Color(0.0f, 0.0f, 0.0f));
            if (!apply) secondFlags = 0;
        } else {
            second = MeanColour(s.colors[i], i + 1 < n ? s.colors[i + 1] : Color(1.0f, 1.0f, 1.0f));
            if (!apply) firstFlags = 0;
            if (i == s.current) out.current = out.Count() + 1;
        }
        add(s.posMin[i], split, first, firstFlags);
        add(split, s.posMax[i], second, secondFlags);
    }
    return out;
}

// Scans from the left for the first selected edge, min before max within a zone, and from the
// right for the last one, max before min. Example: zone 1's max and zone 3's min selected give
// slots 3 and 6, with lo posMax[1] and hi posMin[3]. A zone flag alone does not count. With
// nothing selected it returns false, with slots -1 and lo above hi.
bool FindSelectionRange(const GradCtrlState& s, GradSelectionRange& range) {
    range.lo = std::numeric_limits<float>::max();
    range.hi = std::numeric_limits<float>::lowest();
    range.firstSlot = -1;
    range.lastSlot = -1;
    const int n = s.Count();
    for (int i = 0; i < n && range.firstSlot < 0; ++i) {
        if (s.flags[i] & GradMinSelected) {
            range.lo = s.posMin[i];
            range.firstSlot = 2 * i;
        } else if (s.flags[i] & GradMaxSelected) {
            range.lo = s.posMax[i];
            range.firstSlot = 2 * i + 1;
        }
    }
    for (int i = n - 1; i >= 0 && range.lastSlot < 0; --i) {
        if (s.flags[i] & GradMaxSelected) {
            range.hi = s.posMax[i];
            range.lastSlot = 2 * i + 1;
        } else if (s.flags[i] & GradMinSelected) {
            range.hi = s.posMin[i];
            range.lastSlot = 2 * i;
        }
    }
    return range.firstSlot >= 0;
}
