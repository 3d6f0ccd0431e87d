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
    pairSpans.clear();
}

void ZonesInUse::push_back(Lnt4Zone* zone) {
    zones.push_back(zone);
    entries.emplace_back();
    if (zones.size() > 1) Settle(zones.size() - 2);
    Settle(zones.size() - 1);
    const std::span<Texmap* const> enabled = zone->EnabledStrokes();
    strokes.insert(strokes.end(), enabled.begin(), enabled.end());
    PlanLoneSpans(zones.size() - 1);
    PlanPairSpans();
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

namespace {

// Every nonempty zone j weighs a window [p1, p2] exactly 0 when j.a > p2 or j.b <= p1, so a
// stretch [from, to) inside zone k's top [max(a, lo), min(hi, b)) that every other such j
// starts at or after, or ends at or before, leaves k the only zone of weight other than 0.
// Each j that reaches into the stretch cuts it to the longer side; a cut only tightens what
// other zones were checked against. Answers whether some stretch is left.
bool CutLoneSpan(LoneZoneSpan& span, const ZoneTrapezoid& o) {
    if (!(span.from < span.to)) return false;  // not for NaN ends either
    if (o.empty || o.a >= span.to || o.b <= span.from) return true;
    const bool below = o.a > span.from, above = o.b < span.to;
    if (below && (!above || o.a - span.from >= span.to - o.b))
        span.to = o.a;
    else if (above)
        span.from = o.b;
    else
        return false;  // o covers it all
    return span.from < span.to;
}

}  // namespace

// Zone `last` has just joined, its predecessor got it as its neighbour: only their spans
// are worked out anew, the others' are cut by their trapezoids. Spans are kept in order.
void ZonesInUse::PlanLoneSpans(std::size_t last) {
    const std::size_t first = last > 0 ? last - 1 : last;
    for (LoneZoneSpan& span : loneSpans) {
        bool left = static_cast<std::size_t>(span.index) < first;
        for (std::size_t j = first; j <= last && left; ++j)
            left = CutLoneSpan(span, entries[j].trapezoid);
        if (!left) span.index = -1;
    }
    std::erase_if(loneSpans, [](const LoneZoneSpan& span) { return span.index < 0; });
    for (std::size_t k = first; k <= last; ++k) {
        const ZoneTrapezoid& t = entries[k].trapezoid;
        if (t.empty) continue;
        LoneZoneSpan span{std::max(t.lo, t.a), std::min(t.hi, t.b), static_cast<int>(k)};
        bool left = span.from < span.to;
        for (std::size_t j = 0; j < entries.size() && left; ++j)
            if (j != k) left = CutLoneSpan(span, entries[j].trapezoid);
        if (left) loneSpans.push_back(span);
    }
    std::sort(loneSpans.begin(), loneSpans.end(),
              [](const LoneZoneSpan& x, const LoneZoneSpan& y) { return x.from < y.from; });
}

// Two neighbouring lone stretches make a pair stretch from the first's start to the second's
// end when every other zone is empty, starts at or after that end or ends at or before that
// start: then it weighs every window inside exactly 0, as CutLoneSpan's test has it.
// Lone stretches are disjoint and every other zone stays clear of each, so a zone can reach
// into a pair only by starting in the gap between its two stretches: the one pair whose
// second stretch is the first to end after the zone's start. Each zone is checked against
// that pair alone, which keeps a join to one pass over the zones, not one per pair.
void ZonesInUse::PlanPairSpans() {
    pairSpans.clear();
    for (std::size_t s = 1; s < loneSpans.size(); ++s) {
        const LoneZoneSpan& lower = loneSpans[s - 1];
        const LoneZoneSpan& upper = loneSpans[s];
        pairSpans.push_back({lower.from, upper.to, std::min(lower.index, upper.index),
                             std::max(lower.index, upper.index)});
    }
    if (pairSpans.empty()) return;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        const ZoneTrapezoid& o = entries[j].trapezoid;
        if (o.empty) continue;
        const auto upper =
            std::upper_bound(loneSpans.begin(), loneSpans.end(), o.a,
                             [](float a, const LoneZoneSpan& span) { return a < span.to; });
        if (upper == loneSpans.begin() || upper == loneSpans.end()) continue;
        ZonePairSpan& pair = pairSpans[static_cast<std::size_t>(upper - loneSpans.begin()) - 1];
        const int index = static_cast<int>(j);
        if (index == pair.first || index == pair.second) continue;
        if (!(o.a >= pair.to || o.b <= pair.from)) pair.first = -1;  // reached into
    }
    std::erase_if(pairSpans, [](const ZonePairSpan& pair) { return pair.first < 0; });
}
