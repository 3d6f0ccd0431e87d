#include "material/zones_in_use.h"

ZonesInUse::ZonesInUse(const std::vector<Lnt4Zone*>& zones) {
    for (Lnt4Zone* zone : zones)
        push_back(zone);
}

void ZonesInUse::clear() {
    zones.clear();
    entries.clear();
    strokes.clear();
}

void ZonesInUse::push_back(Lnt4Zone* zone) {
    zones.push_back(zone);
    entries.emplace_back();
    if (zones.size() > 1) Settle(zones.size() - 2);
    Settle(zones.size() - 1);
    const std::span<Texmap* const> enabled = zone->EnabledStrokes();
    strokes.insert(strokes.end(), enabled.begin(), enabled.end());
}

void ZonesInUse::Settle(std::size_t i) {
    Lnt4Zone* zone = zones[i];
    ZoneInUse& entry = entries[i];
    entry.zone = zone;
    entry.trapezoid = GetZoneTrapezoid(zone, i > 0 ? zones[i - 1] : nullptr,
                                       i + 1 < zones.size() ? zones[i + 1] : nullptr);
    entry.id = zone->CachedID();
    entry.strokes = zone->HasEnabledStrokes();
    const Lnt4Zone::Cache& c = zone->Cached();
    entry.mapEnable = c.mapEnable != 0;
    entry.plain = c.enable != 0 && c.blendMode == 0;
}
