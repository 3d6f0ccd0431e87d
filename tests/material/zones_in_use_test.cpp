#include "material/zones_in_use.h"

#include <gtest/gtest.h>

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
    setStrokes(*owned[1], {new ConstantColorMap()});
    setStrokes(*owned[2], {new ConstantColorMap(), new ConstantColorMap()});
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

}  // namespace zones_in_use_test
