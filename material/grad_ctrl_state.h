#pragma once
// What the gradation control knows of the material's zones (positions, colours, which edges
// are selected), the direction handlers that let one walk serve drags towards 100 and
// towards 0, the three edge solvers and the layouts of the deletion and duplication
// previews. Plain values: nothing here touches the material.

#include <cstdint>
#include <vector>

#include <geom.h>

// Selection bits of one zone.
constexpr std::uint32_t GradMinSelected = 1u;        // its posMin edge
constexpr std::uint32_t GradMaxSelected = 1u << 16;  // its posMax edge
constexpr std::uint32_t GradZoneSelected = GradMinSelected | GradMaxSelected;

enum class GradPreview : int { None = 0, Delete = 1, Swap = 2, Duplicate = 3 };

struct GradCtrlState {
    int hint = 0;             // string id of the modifier hint shown, 0 for none
    int current = -1;         // the material's current zone, -1 for none
    float splitRatio = 0.0f;  // duplication split: 0.1 to 0.9 in magnitude, < 0 leftwards
    GradPreview preview = GradPreview::None;
    std::vector<float> posMin;         // percent, one per zone
    std::vector<float> posMax;         // percent, one per zone
    std::vector<Color> colors;         // at the current time
    std::vector<std::uint32_t> flags;  // GradMinSelected, GradMaxSelected
    // Floats compare exactly: any change of a painted value asks for a repaint.
    bool operator==(const GradCtrlState&) const = default;

    int Count() const { return static_cast<int>(posMin.size()); }
    bool AnySelected() const;
};

// One pointer move's view of a working copy: "lead" is a zone's edge on the side of the
// motion, "trail" the other, "next" the zone ahead. The base answers as if nothing moved, so
// every drag operation given it only refreshes.
class GradCtrlContextHandler {
public:
    explicit GradCtrlContextHandler(GradCtrlState& state, int leadParamId = 0, int trailParamId = 0)
        : leadParamId(leadParamId), trailParamId(trailParamId), w(&state) {}
    virtual ~GradCtrlContextHandler() = default;

    virtual bool IsDirectional() const { return false; }
    virtual int FirstZone() const { return 0; }
    virtual int LastZone() const { return 0; }
    virtual bool HasNext(int /*i*/) const { return false; }
    virtual bool HasPrevious(int /*i*/) const { return false; }
    virtual int Next(int /*i*/) const { return 0; }
    virtual int Previous(int /*i*/) const { return 0; }
    virtual bool Mirror(bool /*b*/) const { return false; }
    virtual float& LeadEdge(int i);
    virtual float& TrailEdge(int i);
    virtual bool IsLeadSelected(int /*i*/) const { return false; }
    virtual bool IsTrailSelected(int /*i*/) const { return false; }
    virtual bool IsZoneSelected(int /*i*/) const { return false; }
    virtual float NextTrailOrEnd(int /*i*/) const { return 0.0f; }
    virtual float NextLeadOrEnd(int /*i*/) const { return 0.0f; }
    virtual float PreviousLeadOrStart(int /*i*/) const { return 0.0f; }
    virtual float PreviousTrailOrStart(int /*i*/) const { return 0.0f; }
    virtual float LessAdvanced(float /*a*/, float /*b*/) const { return 0.0f; }
    virtual bool IsAhead(float /*a*/, float /*b*/) const { return false; }
    virtual float MoreAdvanced(float /*a*/, float /*b*/) const { return 0.0f; }
    virtual bool IsBehind(float /*a*/, float /*b*/) const { return false; }

    // The handler works on another record from now on.
    void Bind(GradCtrlState& state) { w = &state; }
    GradCtrlState& Record() { return *w; }

    // Edge slot (2i posMin, 2i + 1 posMax) of zone i's lead or trail edge.
    int LeadSlot(int i) const { return 2 * i + (leadParamId == 1 ? 1 : 0); }
    int TrailSlot(int i) const { return 2 * i + (trailParamId == 1 ? 1 : 0); }

    int leadParamId;  // block parameter of the lead edge: 0 "posMin", 1 "posMax"
    int trailParamId;

protected:
    GradCtrlState* w;
    int Count() const { return w->Count(); }
    float dummy = 0.0f;  // the base's edge when there is no zone
};

// Drags towards 100.
class GradCtrlContextHandlerRight : public GradCtrlContextHandler {
public:
    explicit GradCtrlContextHandlerRight(GradCtrlState& state)
        : GradCtrlContextHandler(state, 1, 0) {}
    bool IsDirectional() const override { return true; }
    int FirstZone() const override { return 0; }
    int LastZone() const override { return Count() - 1; }
    bool HasNext(int i) const override { return i + 1 < Count(); }
    bool HasPrevious(int i) const override { return i > 0; }
    int Next(int i) const override { return i + 1; }
    int Previous(int i) const override { return i - 1; }
    bool Mirror(bool b) const override { return b; }
    float& LeadEdge(int i) override { return w->posMax[i]; }
    float& TrailEdge(int i) override { return w->posMin[i]; }
    bool IsLeadSelected(int i) const override { return (w->flags[i] & GradMaxSelected) != 0; }
    bool IsTrailSelected(int i) const override { return (w->flags[i] & GradMinSelected) != 0; }
    bool IsZoneSelected(int i) const override { return (w->flags[i] & GradZoneSelected) != 0; }
    float NextTrailOrEnd(int i) const override { return HasNext(i) ? w->posMin[i + 1] : 100.0f; }
    float NextLeadOrEnd(int i) const override { return HasNext(i) ? w->posMax[i + 1] : 100.0f; }
    float PreviousLeadOrStart(int i) const override {
        return HasPrevious(i) ? w->posMax[i - 1] : 0.0f;
    }
    float PreviousTrailOrStart(int i) const override {
        return HasPrevious(i) ? w->posMin[i - 1] : 0.0f;
    }
    float LessAdvanced(float a, float b) const override { return a < b ? a : b; }
    bool IsAhead(float a, float b) const override { return a > b; }
    float MoreAdvanced(float a, float b) const override { return a > b ? a : b; }
    bool IsBehind(float a, float b) const override { return b > a; }
};

// Drags towards 0.
class GradCtrlContextHandlerLeft : public GradCtrlContextHandler {
public:
    explicit GradCtrlContextHandlerLeft(GradCtrlState& state)
        : GradCtrlContextHandler(state, 0, 1) {}
    bool IsDirectional() const override { return true; }
    int FirstZone() const override { return Count() - 1; }
    int LastZone() const override { return 0; }
    bool HasNext(int i) const override { return i > 0; }
    bool HasPrevious(int i) const override { return i + 1 < Count(); }
    int Next(int i) const override { return i - 1; }
    int Previous(int i) const override { return i + 1; }
    bool Mirror(bool b) const override { return !b; }
    float& LeadEdge(int i) override { return w->posMin[i]; }
    float& TrailEdge(int i) override { return w->posMax[i]; }
    bool IsLeadSelected(int i) const override { return (w->flags[i] & GradMinSelected) != 0; }
    bool IsTrailSelected(int i) const override { return (w->flags[i] & GradMaxSelected) != 0; }
    bool IsZoneSelected(int i) const override { return (w->flags[i] & GradZoneSelected) != 0; }
    float NextTrailOrEnd(int i) const override { return HasNext(i) ? w->posMax[i - 1] : 0.0f; }
    float NextLeadOrEnd(int i) const override { return HasNext(i) ? w->posMin[i - 1] : 0.0f; }
    float PreviousLeadOrStart(int i) const override {
        return HasPrevious(i) ? w->posMin[i + 1] : 100.0f;
    }
    float PreviousTrailOrStart(int i) const override {
        return HasPrevious(i) ? w->posMax[i + 1] : 100.0f;
    }
    float LessAdvanced(float a, float b) const override { return a > b ? a : b; }
    bool IsAhead(float a, float b) const override { return b > a; }
    float MoreAdvanced(float a, float b) const override { return a < b ? a : b; }
    bool IsBehind(float a, float b) const override { return a > b; }
};

// Moves the selected edges (the flags) of h's record by d in h's direction. shift keeps the
// unselected edges where they are; shiftAlt (only with shift) also keeps zone widths, so
// only whole zones move. Obstacles clamp; the edges at 0 and 100 never move.
void MoveSelectedEdges(GradCtrlContextHandler& h, bool shift, bool shiftAlt, float d);
// The same for every edge whose slot lies in [firstSlot, lastSlot].
void MoveEdgeRange(GradCtrlContextHandler& h, bool shift, bool shiftAlt, float d, int firstSlot,
                   int lastSlot);
// Maps every edge of [firstSlot, lastSlot] to newLo + (newHi - newLo) x its relative
// position (relMin for posMin edges, relMax for posMax edges, one per zone).
void ScaleEdgeRange(GradCtrlContextHandler& h, bool shift, bool shiftAlt, float newLo, float newHi,
                    int firstSlot, int lastSlot, const std::vector<float>& relMin,
                    const std::vector<float>& relMax);

// The deletion preview: the zones with no selected edge, stretched from 0 to 100.
GradCtrlState DeleteLayout(const GradCtrlState& s);
// Every zone with a selected edge split at |splitRatio|; the new part takes a colour between
// the zone's and its neighbour's. A preview (apply false) selects only the part that keeps
// the zone's colour.
GradCtrlState DuplicateLayout(const GradCtrlState& s, bool apply);

// The first and last selected edge's positions and slots; false when nothing is selected
// (lo then stays the largest float and hi the smallest).
struct GradSelectionRange {
    float lo = 0.0f;
    float hi = 0.0f;
    int firstSlot = -1;
    int lastSlot = -1;
};
bool FindSelectionRange(const GradCtrlState& s, GradSelectionRange& range);
