#pragma once
// The zones a toon material shades with in one frame, in table order, with what every
// sample reads of them worked out once when the list is made. A zone joins the list after
// its own Update, so what is worked out from its cache holds for the frame.

#include <cstddef>
#include <span>
#include <vector>

#include "material/lnt4_zone.h"

// One zone in use as the samples of a frame read it.
struct ZoneInUse {
    Lnt4Zone* zone = nullptr;  // borrowed
    ZoneTrapezoid trapezoid;   // between the zone's neighbours in the list
    int id = -1;               // the zone's cached 0-based ID
    bool strokes = false;      // has enabled strokes
    bool mapEnable = false;    // its colour map, when set, counts
    // Enabled, Normal blend: without a colour map, the zone's colour alone blends onto
    // the base, under its strokes.
    bool plain = false;
};

// A stretch of the gradation that one zone has to itself: inside its flat top and clear of
// every other zone's trapezoid. A sample whose window [p1, p2] has from <= p1 and p2 < to
// weighs that zone alone, 1 (0 for an empty window, p1 == p2, under the filter).
struct LoneZoneSpan {
    float from = 0.0f;
    float to = 0.0f;
    int index = 0;  // of the zone in the list
};

// A stretch of the gradation that only two zones reach into: from the start of the first's
// lone stretch to the end of the next one's, every other zone clear of it. A sample whose
// window lies inside weighs those two alone, every other zone exactly 0.
struct ZonePairSpan {
    float from = 0.0f;
    float to = 0.0f;
    int first = 0;   // the lower index of the two in the list
    int second = 0;  // the higher one
};

class ZonesInUse {
public:
    ZonesInUse() = default;
    // Zones already updated for the frame. Not explicit: a list of zones is one of these.
    ZonesInUse(const std::vector<Lnt4Zone*>& zones);

    void clear();
    // Appends a zone updated for the frame; the zone before it gets its new neighbour.
    void push_back(Lnt4Zone* zone);

    std::size_t size() const { return zones.size(); }
    bool empty() const { return zones.empty(); }
    Lnt4Zone* operator[](std::size_t i) const { return zones[i]; }
    std::vector<Lnt4Zone*>::const_iterator begin() const { return zones.begin(); }
    std::vector<Lnt4Zone*>::const_iterator end() const { return zones.end(); }

    std::span<const ZoneInUse> Entries() const { return entries; }
    bool AnyStrokes() const { return !strokes.empty(); }
    // Every zone's enabled strokes, zone after zone: the caches a sample lets go of.
    std::span<Texmap* const> Strokes() const { return strokes; }
    // The zones' lone stretches, in gradation order; they do not overlap.
    std::span<const LoneZoneSpan> LoneSpans() const { return loneSpans; }
    // The span whose stretch holds the window [p1, p2], or null.
    const LoneZoneSpan* FindLoneSpan(float p1, float p2) const {
        for (const LoneZoneSpan& s : loneSpans) {
            if (!(s.from <= p1)) break;
            if (p2 < s.to) return &s;
        }
        return nullptr;
    }

    // The stretches two zones share, in gradation order.
    std::span<const ZonePairSpan> PairSpans() const { return pairSpans; }
    // The pair stretch that holds the window [p1, p2], or null.
    const ZonePairSpan* FindPairSpan(float p1, float p2) const {
        for (const ZonePairSpan& s : pairSpans) {
            if (!(s.from <= p1)) break;
            if (p2 < s.to) return &s;
        }
        return nullptr;
    }

private:
    // Works out entry i from its zone and its neighbours.
    void Settle(std::size_t i);
    // The lone stretches once zone `last` has joined the list.
    void PlanLoneSpans(std::size_t last);
    // The pair stretches between neighbouring lone stretches.
    void PlanPairSpans();

    std::vector<Lnt4Zone*> zones;
    std::vector<ZoneInUse> entries;  // index for index with zones
    std::vector<Texmap*> strokes;    // borrowed
    std::vector<LoneZoneSpan> loneSpans;
    std::vector<ZonePairSpan> pairSpans;
};
