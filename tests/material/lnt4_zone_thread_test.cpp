#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "frame/module_seams.h"
#include "host/pb2/iparam_block2.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/default_shade_context.h"
#include "material/lnt4_zone.h"
#include "tests/frame/plugin_test_env.h"

namespace lnt4_zone_thread_test {

// Everything one shading point asks of the three zones.
struct PointResult {
    float weight[3]{};
    float amount[3]{};
    int mode[3]{};
    Color colour[3]{};
    AColor mapColour[3]{};
    AColor strokes[3]{};
    bool operator==(const PointResult& o) const {
        for (int z = 0; z < 3; ++z) {
            const AColor a = mapColour[z], b = o.mapColour[z], s = strokes[z], t = o.strokes[z];
            if (weight[z] != o.weight[z] || amount[z] != o.amount[z] || mode[z] != o.mode[z] ||
                !(colour[z] == o.colour[z]) || a.r != b.r || a.g != b.g || a.b != b.b ||
                a.a != b.a || s.r != t.r || s.g != t.g || s.b != t.b || s.a != t.a)
                return false;
        }
        return true;
    }
};

constexpr int Points = 400;

std::vector<PointResult> ShadeAll(Lnt4Zone* const (&zones)[3]) {
    host::DefaultShadeContext sc;  // one per thread, as the renderer gives each thread its own
    std::vector<PointResult> out(Points);
    for (int i = 0; i < Points; ++i) {
        const float position = -0.2f + 1.4f * static_cast<float>(i) / Points;
        PointResult& r = out[static_cast<std::size_t>(i)];
        for (int z = 0; z < 3; ++z) {
            const Lnt4Zone* previous = z > 0 ? zones[z - 1] : nullptr;
            const Lnt4Zone* next = z < 2 ? zones[z + 1] : nullptr;
            r.weight[z] = GetZoneWeight(zones[z], position, true, 0.01f, previous, next);
            GetZoneColor(zones[z], sc, r.amount[z], r.mode[z], r.colour[z], r.mapColour[z]);
            CompositeZoneStrokes(zones[z], r.strokes[z], r.colour[z], 0.8f, i % 4, 1.0f, sc);
        }
        for (Lnt4Zone* zone : zones)
            TossStrokeCaches(zone, sc);
    }
    return out;
}

// Render threads shade the same zones at once from the cache of one update; each gets
// what a single thread gets.
TEST(ZoneThreads, ConcurrentShadingReadsOnlyTheCache) {
    Lnt4Zone* zones[3];
    const float bounds[3][2] = {{0, 30}, {45, 60}, {75, 100}};
    for (int z = 0; z < 3; ++z) {
        zones[z] = static_cast<Lnt4Zone*>(GetLnt4ZoneDesc()->Create(FALSE));
        zones[z]->SetPosMin(bounds[z][0]);
        zones[z]->SetPosMax(bounds[z][1]);
        zones[z]->SetZoneColor(Color(0.2f * z, 0.5f, 1.0f - 0.3f * z), 0);
        zones[z]->SetBlendMode(z, 0);
        zones[z]->SetZoneSubTexmap(0, new host::ConstantColorMap(AColor(0.3f, 0.6f, 0.9f, 1.0f)));
        zones[z]->SetStrokeCount(2);  // stroke maps on top of the constant ones below
        zones[z]->GetParamBlock(0)->Append(
            zone_strokes, 1,
            std::vector<ReferenceTarget*>{
                new host::ConstantColorMap(AColor(0.4f, 0.2f, 0.0f, 0.5f))}
                .data());
        Interval valid = FOREVER;
        zones[z]->Update(0, valid);
    }
    const std::vector<PointResult> expected = ShadeAll(zones);

    constexpr int Threads = 8;
    std::vector<std::vector<PointResult>> results(Threads);
    std::vector<std::thread> threads;
    for (int k = 0; k < Threads; ++k)
        threads.emplace_back([&, k] { results[static_cast<std::size_t>(k)] = ShadeAll(zones); });
    for (std::thread& t : threads)
        t.join();
    for (int k = 0; k < Threads; ++k)
        EXPECT_TRUE(results[static_cast<std::size_t>(k)] == expected) << "thread " << k;
    EXPECT_GT(expected[200].strokes[1].a, 0.0f) << "the strokes take part";

    for (Lnt4Zone* zone : zones)
        zone->DeleteThis();
}

}  // namespace lnt4_zone_thread_test
