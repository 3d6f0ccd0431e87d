#include "host/scene/viewport.h"

#include <gtest/gtest.h>

namespace {

// A polyline is recorded as drawn: its points through the window's transform, its colour,
// whether it closes and the limits it was drawn under; picking records nothing.
TEST(GraphicsWindow, RecordsEachPolylineWithItsColourAndLimits) {
    GraphicsWindow gw;
    EXPECT_EQ(gw.getRndLimits(), GW_ILLUM | GW_Z_BUFFER);
    gw.setTransform(TransMatrix(Point3(10, 0, 0)));
    gw.setColor(LINE_COLOR, Point3(1, 0, 0));
    gw.setRndLimits(GW_ILLUM);
    Point3 square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    gw.polyline(4, square, nullptr, nullptr, TRUE, nullptr);

    ASSERT_EQ(gw.DrawnPolylines().size(), 1u);
    const GraphicsWindow::Polyline& drawn = gw.DrawnPolylines()[0];
    EXPECT_EQ(drawn.points.size(), 4u);
    EXPECT_EQ(drawn.points[2], Point3(11, 1, 0));
    EXPECT_TRUE(drawn.closed);
    EXPECT_EQ(drawn.color, Point3(1, 0, 0));
    EXPECT_EQ(drawn.limits, DWORD(GW_ILLUM));
    EXPECT_EQ(gw.DrawnLines().size(), 4u);  // the closing segment included

    gw.setRndLimits(GW_PICK);
    gw.polyline(2, square, nullptr, nullptr, FALSE, nullptr);
    EXPECT_EQ(gw.DrawnPolylines().size(), 1u);
    gw.ClearDrawnLines();
    EXPECT_TRUE(gw.DrawnPolylines().empty());
    EXPECT_TRUE(gw.DrawnLines().empty());
}

}  // namespace
