#include <gtest/gtest.h>

#include "engine/connect_lines.h"
#include "tests/engine/connection_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace ConnectionTest;

struct Outcome {
    std::vector<std::vector<StrokeShape>> lists;
    std::vector<std::int32_t> intersectionObjects;  // object fields after the pass
};

Outcome ConnectGrid(std::int32_t workers) {
    LineDetectionResult detection = MakeObjectGrid(150);
    auto pool = CreateThreadManager(workers);
    LineConnectionResult result;
    std::string error;
    EXPECT_TRUE(ConnectLines(result, GridSettings(), detection, Scene{}, *pool,
                             std::weak_ptr<LineEffectDelegate>{}, &error))
        << error;
    Outcome outcome{Describe(result), {}};
    for (const IntersectionRecord& record : detection.intersections)
        for (const IntersectionEdge& edge : record.visibleEdges) {
            outcome.intersectionObjects.push_back(edge.objectIndex);
            outcome.intersectionObjects.push_back(edge.otherObject);
        }
    return outcome;
}

class ConnectLinesWorkers : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ConnectLinesWorkers, SameStrokesAsOneWorker) {
    const Outcome one = ConnectGrid(1);
    std::size_t strokes = 0;
    for (const auto& list : one.lists)
        strokes += list.size();
    ASSERT_GT(strokes, 300u);
    const Outcome many = ConnectGrid(GetParam());
    EXPECT_TRUE(many.lists == one.lists);
    EXPECT_EQ(many.intersectionObjects, one.intersectionObjects);
}

INSTANTIATE_TEST_SUITE_P(Workers, ConnectLinesWorkers, ::testing::Values(1, 2, 3, 8));

}  // namespace
}  // namespace Lnt4Lib
