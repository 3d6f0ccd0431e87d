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

private:
    // Works out entry i from its zone and its neighbours.
    void Settle(std::size_t i);

    std::vector<Lnt4Zone*> zones;
    std::vector<ZoneInUse> entries;  // index for index with zones
    std::vector<Texmap*> strokes;    // borrowed
};
