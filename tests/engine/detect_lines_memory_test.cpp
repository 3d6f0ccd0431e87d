// The memory the detection pass takes over stacks of coincident objects, which pair with
// each other: it must grow with the objects, not with their pairs. This program counts
// every byte that operator new hands out, so it holds only these tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "tests/engine/detection_fixtures.h"

namespace {

// Each block carries its size in front, so a delete without one can count it off.
constexpr std::size_t BlockHeader = alignof(std::max_align_t);
std::atomic<std::int64_t> liveBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void CountNew(std::size_t size) {
    const std::int64_t live =
        liveBytes.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + BlockHeader));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    CountNew(size);
    return block + BlockHeader;
}

void operator delete(void* pointer) noexcept {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - BlockHeader;
    liveBytes.fetch_sub(static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block)));
    std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}

namespace Lnt4Lib {
namespace {

using namespace DetectionFixtures;

// copies one-triangle objects in one place, all with intersection lines on.
std::unique_ptr<Scene> TriangleStack(int copies) {
    std::vector<std::shared_ptr<RenderObject>> objects;
    for (int i = 0; i < copies; ++i) {
        objects.push_back(MakeObject({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {Face(0, 1, 2)},
                                     Pose(0.4f, 0.3f, {0, 0, -10})));
    }
    return MakeScene(std::move(objects));
}

struct StackRun {
    std::int64_t peakBytes = 0;  // above what was live before the pass
    std::size_t records = 0;
};

StackRun RunStack(const Scene& scene, int workers) {
    const LineDetectionSettings settings =
        MakeSettings(scene.objectCount, {EdgeKind::Outline, EdgeKind::Intersection});
    auto pool = CreateThreadManager(workers);
    StackRun run;
    const std::int64_t before = liveBytes.load();
    peakBytes.store(before);
    {
        LineDetectionResult result;
        std::string error;
        EXPECT_TRUE(DetectLines(result, settings, scene, *pool, {}, &error)) << error;
        run.records = result.intersections.size();
    }
    run.peakBytes = peakBytes.load() - before;
    return run;
}

class DetectLinesMemory : public ::testing::TestWithParam<int> {};

// Four times the copies make sixteen times the pairs; the memory may grow about four times.
TEST_P(DetectLinesMemory, CoincidentObjectsCostMemoryByObjectNotByPair) {
    auto small = TriangleStack(300);
    auto large = TriangleStack(1200);
    const StackRun smallRun = RunStack(*small, GetParam());
    const StackRun largeRun = RunStack(*large, GetParam());
    // Coplanar copies never cross, so no pair keeps a record.
    EXPECT_EQ(smallRun.records, 0u);
    EXPECT_EQ(largeRun.records, 0u);
    EXPECT_GT(smallRun.peakBytes, 0);
    EXPECT_LT(largeRun.peakBytes, 6 * smallRun.peakBytes)
        << smallRun.peakBytes << " bytes for 300 copies, " << largeRun.peakBytes << " for 1200";
}

INSTANTIATE_TEST_SUITE_P(Workers, DetectLinesMemory, ::testing::Values(1, 2, 3, 8));

}  // namespace
}  // namespace Lnt4Lib
