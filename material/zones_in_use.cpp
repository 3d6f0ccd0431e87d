#include "material/zones_in_use.h"

#include <algorithm>

ZonesInUse::ZonesInUse(const std::vector<Lnt4Zone*>& zones) {
    for (Lnt4Zone* zone : zones)
        push_back(zone);
}

void ZonesInUse::clear() {
    zones.clear();
    entries.clear();
    strokes.clear();
    loneSpans.clear();
}

void ZonesInUse::push_back(Lnt4Zone* zone) {
    zones.push_back(zone);
    entries.emplace_back();
    if (zones.size() > 1) Settle(zones.size() - 2);
    Settle(zones.size() - 1);
    const std::span<Texmap* const> enabled = zone->EnabledStrokes();
    strokes.insert(strokes.end(), enabled.begin(), enabled.end());
    PlanLoneSpans();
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

// Every nonempty zone j weighs a window [p1, p2] exactly 0 when j.a > p2 or j.b <= p1, so a
// stretch [from, to) inside zone k's top [max(a, lo), min(hi, b)) that every other such j
// starts at or after, or ends at or before, leaves k the only zone of weight other than 0.
// Each j that reaches into the stretch cuts it to the longer side; the cuts only tighten
// what earlier zones were checked against. Lists are short and built once per update.
void ZonesInUse::PlanLoneSpans() {
    loneSpans.clear();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const ZoneTrapezoid& t = entries[k].trapezoid;
        if (t.empty) continue;
        float from = std::max(t.lo, t.a), to = std::min(t.hi, t.b);
        for (std::size_t j = 0; j < entries.size() && from < to; ++j) {
            const ZoneTrapezoid& o = entries[j].trapezoid;
            if (j == k || o.empty || o.a >= to || o.b <= from) continue;
            const bool below = o.a > from, above = o.b < to;
            if (below && (!above || o.a - from >= to - o.b))
                to = o.a;
            else if (above)
                from = o.b;
            else
                to = from;  // j covers it all
        }
        // Not for NaN ends either.
        if (from < to) loneSpans.push_back({from, to, static_cast<int>(k)});
    }
    std::sort(loneSpans.begin(), loneSpans.end(),
              [](const LoneZoneSpan& x, const LoneZoneSpan& y) { return x.from < y.from; });
}
