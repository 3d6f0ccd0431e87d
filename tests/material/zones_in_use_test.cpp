#include "material/zones_in_use.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "host/base/tab.h"
#include "host/shade/constant_color_map.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/toon_test_support.h"

namespace zones_in_use_test {

using namespace toon_test;

void ExpectTrapezoid(const ZoneTrapezoid& t, const ZoneTrapezoid& expected) {
    EXPECT_EQ(t.empty, expected.empty);
    EXPECT_EQ(t.rises, expected.rises);
    EXPECT_EQ(t.falls, expected.falls);
    if (t.empty) return;
    EXPECT_EQ(t.a, expected.a);
    EXPECT_EQ(t.lo, expected.lo);
    EXPECT_EQ(t.hi, expected.hi);
    EXPECT_EQ(t.b, expected.b);
}

// Each zone is settled between the neighbours it has once the list is complete, whether
// the list is built zone by zone or given whole; a relisting starts afresh.
TEST(ZonesInUse, EachZoneIsSettledBetweenItsFinalNeighbours) {
    std::vector<Owned<Lnt4Zone>> owned;
    owned.push_back(MakeZone(0, 30, Color(), 2));
    owned.push_back(MakeZone(40, 60, Color(), 9));
    owned.push_back(MakeZone(60, 100, Color()));
    // Strokes on the middle zone and two on the last: the list lets them go zone by zone.
    const auto setStrokes = [](Lnt4Zone& zone, std::vector<ReferenceTarget*> maps) {
        Tab<ReferenceTarget*> strokes;
        for (ReferenceTarget*& map : maps)
            strokes.Append(1, &map);
        zone.SetStrokeList(strokes);
    };
    setStrokes(*owned[1], {new host::ConstantColorMap()});
    setStrokes(*owned[2], {new host::ConstantColorMap(), new host::ConstantColorMap()});
    std::vector<Lnt4Zone*> zones;
    for (auto& z : owned) {
        UpdateZone(*z);
        zones.push_back(z.get());
    }
    ZonesInUse built;
    built.push_back(zones[2]);  // listed before, settled as a lone zone
    built.clear();
    EXPECT_FALSE(built.AnyStrokes());
    EXPECT_TRUE(built.Strokes().empty());
    std::vector<Texmap*> expectedStrokes;
    for (Lnt4Zone* zone : zones)
        for (Texmap* stroke : zone->EnabledStrokes())
            expectedStrokes.push_back(stroke);
    ASSERT_EQ(expectedStrokes.size(), 3u);
    for (Lnt4Zone* zone : zones)
        built.push_back(zone);
    for (const ZonesInUse& list : {built, ZonesInUse(zones)}) {
        ASSERT_EQ(list.size(), 3u);
        ASSERT_EQ(list.Entries().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const ZoneInUse& entry = list.Entries()[i];
            EXPECT_EQ(list[i], zones[i]);
            EXPECT_EQ(entry.zone, zones[i]);
            ExpectTrapezoid(entry.trapezoid,
                            GetZoneTrapezoid(zones[i], i > 0 ? zones[i - 1] : nullptr,
                                             i < 2 ? zones[i + 1] : nullptr));
            EXPECT_EQ(entry.id, zones[i]->CachedID());
            EXPECT_EQ(entry.strokes, i > 0);
        }
        EXPECT_TRUE(list.AnyStrokes());
        EXPECT_EQ(std::vector<Texmap*>(list.Strokes().begin(), list.Strokes().end()),
                  expectedStrokes);
        // The first zone touches 0, the last 1: both reach beyond.
        EXPECT_EQ(list.Entries()[0].trapezoid.a, -10000.0f);
        EXPECT_EQ(list.Entries()[2].trapezoid.b, 10000.0f);
        EXPECT_EQ(list.Entries()[1].id, -1);  // "ID" 9 lies outside 1 to 8
    }
}

// Updated zones over the given bounds (percent), in order, with the list that uses them.
struct ZoneRow {
    std::vector<Owned<Lnt4Zone>> owned;
    std::vector<Lnt4Zone*> zones;
};
ZoneRow MakeZoneRow(const std::vector<std::pair<float, float>>& bounds) {
    ZoneRow row;
    for (const auto& [lo, hi] : bounds) {
        row.owned.push_back(MakeZone(lo, hi, Color()));
        UpdateZone(*row.owned.back());
        row.zones.push_back(row.owned.back().get());
    }
    return row;
}

// 40 zones apart from one another.
std::vector<std::pair<float, float>> SpacedBounds() {
    std::vector<std::pair<float, float>> bounds;
    for (int i = 0; i < 40; ++i)
        bounds.emplace_back(2.5f * i + 0.5f, 2.5f * i + 2.0f);
    return bounds;
}

// A lone stretch leaves every other zone's weight exactly 0 and its own zone at its top,
// with or without the filter; the stretches run in gradation order without overlapping.
// Three adjoining zones each have their whole top to themselves.
TEST(ZonesInUse, LoneStretchesLeaveOneZoneAloneAtItsTop) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> bounds;  // percent
        std::size_t spans;
    };
    const std::vector<std::pair<float, float>> many = SpacedBounds();
    const Case cases[] = {
        {"three zones", {{0, 30}, {30, 70}, {70, 100}}, 3},
        {"40 zones", many, 40},
        {"gaps and a squeezed zone", {{0, 20}, {35, 35}, {35, 50}, {80, 100}}, 3},
        {"overlapping", {{0, 60}, {40, 45}, {30, 100}}, 2},
        {"inside another", {{0, 100}, {40, 60}}, 1},  // the inner zone has no room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoneRow row = MakeZoneRow(c.bounds);
        const std::vector<Lnt4Zone*>& zones = row.zones;
        const ZonesInUse list(zones);
        const std::span<const LoneZoneSpan> spans = list.LoneSpans();
        EXPECT_EQ(spans.size(), c.spans);
        for (std::size_t s = 0; s < spans.size(); ++s) {
            const LoneZoneSpan& span = spans[s];
            SCOPED_TRACE(span.index);
            ASSERT_LT(span.from, span.to);
            if (s > 0) {
                EXPECT_LE(spans[s - 1].to, span.from);
            }
            const float from = std::max(span.from, -1.0f), to = std::min(span.to, 2.0f);
            for (int k = 0; k < 8; ++k) {
                const float p1 = from + (to - from) * static_cast<float>(k) / 8.0f;
                for (const float p2 : {p1, std::nextafter(span.to, p1), (p1 + to) * 0.5f}) {
                    if (p2 < p1) continue;
                    EXPECT_EQ(list.FindLoneSpan(p1, p2), &span);
                    for (std::size_t i = 0; i < zones.size(); ++i) {
                        const ZoneTrapezoid& t = list.Entries()[i].trapezoid;
                        const bool lone = static_cast<int>(i) == span.index;
                        EXPECT_EQ(FilteredTrapezoidWeight(t, p1, p2), lone ? p2 - p1 : 0.0f);
                        EXPECT_EQ(SharpTrapezoidWeight(t, p1), lone ? 1.0f : 0.0f);
                    }
                }
            }
            // A window reaching its end belongs to no stretch.
            EXPECT_EQ(list.FindLoneSpan(span.from, span.to), nullptr);
        }
        if (c.spans == 3 && c.bounds.size() == 3)
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(spans[i].index, static_cast<int>(i));
                EXPECT_EQ(spans[i].to, list.Entries()[i].trapezoid.hi);
            }
    }
}

// Two neighbouring lone stretches and what lies between them make a pair stretch when no
// third zone reaches in: a window inside weighs every other zone exactly 0.
TEST(ZonesInUse, PairStretchesLeaveTwoZonesAloneAcrossTheirBorder) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> bounds;  // percent
        std::size_t pairs;
    };
    const std::vector<std::pair<float, float>> many = SpacedBounds();
    const Case cases[] = {
        {"three zones", {{0, 30}, {30, 70}, {70, 100}}, 2},
        {"40 zones", many, 39},
        // The squeezed zone's slope reaches into the first border, not the second.
        {"a squeezed zone", {{0, 20}, {35, 35}, {35, 50}, {80, 100}}, 1},
        {"a third zone reaching across", {{0, 60}, {40, 45}, {30, 100}}, 0},
        {"overlapping middle zones", {{0, 40}, {45, 55}, {50, 60}, {60, 100}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoneRow row = MakeZoneRow(c.bounds);
        const std::vector<Lnt4Zone*>& zones = row.zones;
        const ZonesInUse list(zones);
        const std::span<const ZonePairSpan> pairs = list.PairSpans();
        EXPECT_EQ(pairs.size(), c.pairs);
        for (std::size_t s = 0; s < pairs.size(); ++s) {
            const ZonePairSpan& pair = pairs[s];
            SCOPED_TRACE(s);
            ASSERT_LT(pair.first, pair.second);
            ASSERT_LT(pair.from, pair.to);
            if (s > 0) {
                EXPECT_LE(pairs[s - 1].from, pair.from);
            }
            const float from = std::max(pair.from, -1.0f), to = std::min(pair.to, 2.0f);
            for (int k = 0; k < 8; ++k) {
                const float p1 = from + (to - from) * static_cast<float>(k) / 8.0f;
                for (const float p2 : {p1, std::nextafter(pair.to, p1), (p1 + to) * 0.5f}) {
                    if (p2 < p1) continue;
                    const ZonePairSpan* found = list.FindPairSpan(p1, p2);
                    ASSERT_NE(found, nullptr);
                    EXPECT_LE(found->from, p1);
                    EXPECT_LT(p2, found->to);
                    for (std::size_t i = 0; i < zones.size(); ++i) {
                        const int index = static_cast<int>(i);
                        if (index == found->first || index == found->second) continue;
                        const ZoneTrapezoid& t = list.Entries()[i].trapezoid;
                        EXPECT_EQ(FilteredTrapezoidWeight(t, p1, p2), 0.0f) << i;
                        EXPECT_EQ(SharpTrapezoidWeight(t, p1), 0.0f) << i;
                    }
                }
            }
        }
        // A window wider than every stretch belongs to none.
        EXPECT_EQ(list.FindPairSpan(-20000.0f, 20000.0f), nullptr);
    }
}

}  // namespace zones_in_use_test
