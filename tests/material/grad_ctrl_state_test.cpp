#include "material/grad_ctrl_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "material/grad_ctrl_layout.h"

namespace grad_ctrl_state_test {

constexpr std::uint32_t Min = GradMinSelected;
constexpr std::uint32_t Max = GradMaxSelected;
constexpr std::uint32_t Both = GradZoneSelected;

GradCtrlState Zones(std::vector<std::pair<float, float>> edges, std::vector<std::uint32_t> flags) {
    GradCtrlState s;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        s.posMin.push_back(edges[i].first);
        s.posMax.push_back(edges[i].second);
        const float grey = static_cast<float>(i) / 4.0f;
        s.colors.push_back(Color(grey, grey, grey));
    }
    s.flags = flags;
    s.current = 0;
    return s;
}

std::vector<float> Edges(const GradCtrlState& s) {
    std::vector<float> e;
    for (int i = 0; i < s.Count(); ++i) {
        e.push_back(s.posMin[i]);
        e.push_back(s.posMax[i]);
    }
    return e;
}

const std::vector<std::pair<float, float>> Quarters = {{0, 25}, {25, 50}, {50, 75}, {75, 100}};
const std::vector<std::pair<float, float>> Gaps = {{0, 20}, {30, 50}, {60, 80}, {85, 100}};

TEST(MoveSelectedEdges, MovesUnderTheThreeRules) {
    struct Case {
        const char* name;
        const std::vector<std::pair<float, float>>& edges;
        std::vector<std::uint32_t> flags;
        bool right;
        bool shift;
        bool shiftAlt;
        float d;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"posMax pushes the next posMin, stops at its posMax",
         Quarters,
         {Max, 0, 0, 0},
         true,
         false,
         false,
         40,
         {0, 50, 50, 50, 50, 75, 75, 100}},
        {"with Shift the next posMin is an obstacle",
         Gaps,
         {Max, 0, 0, 0},
         true,
         true,
         false,
         40,
         {0, 30, 30, 50, 60, 80, 85, 100}},
        {"a posMin never passes its own posMax",
         Quarters,
         {0, Min, 0, 0},
         true,
         false,
         false,
         40,
         {0, 25, 50, 50, 50, 75, 75, 100}},
        {"two groups move by what each can make",
         Quarters,
         {Max, Min, Max, Min},
         true,
         false,
         false,
         10,
         {0, 35, 35, 50, 50, 85, 85, 100}},
        {"Shift+Alt moves whole zones, keeps widths, stops at the next",
         Gaps,
         {0, Both, 0, 0},
         true,
         true,
         true,
         15,
         {0, 20, 40, 60, 60, 80, 85, 100}},
        {"Shift+Alt never moves the trailing-end zone",
         Gaps,
         {Both, 0, 0, 0},
         true,
         true,
         true,
         10,
         {0, 20, 30, 50, 60, 80, 85, 100}},
        {"leftwards, posMin pushes the previous posMax",
         Quarters,
         {0, 0, Min, 0},
         false,
         false,
         false,
         -10,
         {0, 25, 25, 40, 40, 75, 75, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GradCtrlState w = Zones(c.edges, c.flags);
        GradCtrlContextHandlerRight right(w);
        GradCtrlContextHandlerLeft left(w);
        GradCtrlContextHandler& h = c.right ? static_cast<GradCtrlContextHandler&>(right) : left;
        MoveSelectedEdges(h, c.shift, c.shiftAlt, c.d);
        EXPECT_EQ(Edges(w), c.expected);
    }
}

TEST(MoveSelectedEdges, BaseHandlerAndOneZoneMoveNothing) {
    GradCtrlState w = Zones(Quarters, {Max, Both, Both, Min});
    GradCtrlContextHandler base(w);
    MoveSelectedEdges(base, false, false, 10);
    EXPECT_EQ(Edges(w), Edges(Zones(Quarters, {})));
    GradCtrlState one = Zones({{0, 100}}, {Both});
    GradCtrlContextHandlerRight right(one);
    MoveSelectedEdges(right, false, false, 10);
    EXPECT_EQ(Edges(one), (std::vector<float>{0, 100}));
}

TEST(ScaleEdgeRange, MapsEachEdgeToItsRelativePlace) {
    GradCtrlState w = Zones(Quarters, {Max, Both, Both, Min});
    const std::vector<float> relMin = {0, 0, 0.5f, 1};
    const std::vector<float> relMax = {0, 0.5f, 1, 1};
    GradCtrlContextHandlerLeft left(w);
    ScaleEdgeRange(left, false, false, 25, 55, 1, 6, relMin, relMax);
    EXPECT_EQ(Edges(w), (std::vector<float>{0, 25, 25, 40, 40, 55, 55, 100}));
}

TEST(GradLayouts, DuplicationSplitsAndMixesColours) {
    GradCtrlState s = Zones({{0, 20}, {20, 60}, {60, 100}}, {0, Both, 0});
    s.current = 1;
    s.splitRatio = 0.25f;
    GradCtrlState right = DuplicateLayout(s, false);
    EXPECT_EQ(Edges(right), (std::vector<float>{0, 20, 20, 30, 30, 60, 60, 100}));
    EXPECT_EQ(right.colors[1], Color(0.125f, 0.125f, 0.125f)) << "mean with the previous zone";
    EXPECT_EQ(right.colors[2], Color(0.25f, 0.25f, 0.25f));
    EXPECT_EQ(right.current, 1);
    EXPECT_EQ(right.flags, (std::vector<std::uint32_t>{0, Both, 0, 0})) << "preview";
    EXPECT_EQ(DuplicateLayout(s, true).flags, (std::vector<std::uint32_t>{0, Both, Both, 0}));

    s.splitRatio = -0.25f;
    GradCtrlState left = DuplicateLayout(s, false);
    EXPECT_EQ(Edges(left), Edges(right));
    EXPECT_EQ(left.colors[1], Color(0.25f, 0.25f, 0.25f));
    EXPECT_EQ(left.colors[2], Color(0.375f, 0.375f, 0.375f)) << "mean with the next zone";
    EXPECT_EQ(left.current, 2);
    EXPECT_EQ(left.flags, (std::vector<std::uint32_t>{0, 0, Both, 0}));

    // The last zone mixes with white, the first with black.
    GradCtrlState ends = Zones({{0, 50}, {50, 100}}, {Both, Both});
    ends.colors = {Color(0.5f, 0.5f, 0.5f), Color(0.5f, 0.5f, 0.5f)};
    ends.splitRatio = 0.5f;
    EXPECT_EQ(DuplicateLayout(ends, true).colors[0], Color(0.25f, 0.25f, 0.25f));
    ends.splitRatio = -0.5f;
    EXPECT_EQ(DuplicateLayout(ends, true).colors[3], Color(0.75f, 0.75f, 0.75f));
}

TEST(GradLayouts, DeletionStretchesTheRestFromZeroToHundred) {
    GradCtrlState s = Zones(Quarters, {Min, 0, 0, Max});
    s.current = 1;
    const GradCtrlState d = DeleteLayout(s);
    EXPECT_EQ(Edges(d), (std::vector<float>{0, 50, 50, 100}));
    EXPECT_EQ(d.current, -1);
    EXPECT_EQ(DeleteLayout(Zones(Quarters, {Both, Min, Max, Min})).Count(), 0);
}

TEST(GradCtrlLayout, ConversionsAndMarkers) {
    const GradCtrlLayout layout(RECT{0, 0, 362, 140});
    EXPECT_EQ(layout.bar, (RECT{15, 30, 347, 94}));
    EXPECT_FLOAT_EQ(layout.PixelToPercent(15), 0.0f);
    EXPECT_FLOAT_EQ(layout.PixelToPercent(349), 100.0f);
    EXPECT_EQ(layout.PercentToPixel(50.0f), 182);
    EXPECT_EQ(layout.EdgeMarkerRect(25.0f), (RECT{93, 96, 103, 116}));
    EXPECT_TRUE(layout.OutsideDragLimit(POINT{100, 140 + 26}));
    EXPECT_FALSE(layout.OutsideDragLimit(POINT{-96, 140 + 25}));
}

TEST(GradCtrlLayout, RepeatedHitsReachEveryMarkerOfAStack) {
    const GradCtrlLayout layout(RECT{0, 0, 362, 140});
    // Three zones meet at 50: zone 1 is empty.
    GradCtrlState s = Zones({{0, 50}, {50, 50}, {50, 100}}, {0, 0, 0});
    std::vector<int> reached;
    int index = -1;
    bool takesMin = false;
    bool takesMax = false;
    const POINT p = {layout.EdgeMarkerRect(50.0f).left + 5, 100};
    for (int click = 0; click < 4; ++click) {
        ASSERT_TRUE(layout.HitEdgeMarker(s, p, false, index, takesMin, takesMax));
        reached.push_back(2 * index + (takesMax ? 1 : 0));
        std::fill(s.flags.begin(), s.flags.end(), 0u);
        s.flags[index] = takesMax ? Max : Min;
        s.current = index;
    }
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, (std::vector<int>{1, 2, 3, 4}));
}
// Preferring the current zone, a press on its stacked markers takes its selected edge first,
// then its posMax edge (its posMin edge for the last zone).
TEST(GradCtrlLayout, PressOnTheCurrentZonesStackTakesItsSelectedEdgeFirst) {
    const GradCtrlLayout layout(RECT{0, 0, 362, 140});
    struct Case {
        int current;
        std::uint32_t flags;
        bool takesMax;
    };
    // Zones 1 and 2 are empty: both markers of each lie at 50.
    const Case cases[] = {{1, Min, false}, {1, Max, true},  {1, 0, true},
                          {2, Max, true},  {2, Min, false}, {2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " " << c.flags);
        GradCtrlState s = Zones({{0, 50}, {50, 50}, {50, 50}}, {0, 0, 0});
        s.flags[static_cast<std::size_t>(c.current)] = c.flags;
        s.current = c.current;
        const POINT p = {layout.EdgeMarkerRect(50.0f).left + 5, 100};
        int index = -1;
        bool takesMin = false;
        bool takesMax = false;
        ASSERT_TRUE(layout.HitEdgeMarker(s, p, true, index, takesMin, takesMax));
        EXPECT_EQ(index, c.current);
        EXPECT_EQ(takesMax, c.takesMax);
        EXPECT_EQ(takesMin, !c.takesMax);
    }
}

}  // namespace grad_ctrl_state_test
