#include "lintra-host/viewport_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "host/core/interface.h"
#include "host/render/bitmap.h"
#include "host/render/host_render_context.h"
#include "host/render/render_loop.h"
#include "host/scene/demo_scene.h"
#include "host/scene/modifier.h"
#include "host/scene/modifier_stack.h"
#include "host/testkit/host_fixture.h"
#include "lintra-host/channel_bytes.h"
#include "lintra-host/line_raster.h"
#include "lintra-host/plugin_objects.h"

namespace lintrahost {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

Rgb Bytes(const Point3& c) {
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
    return {byte(c.x), byte(c.y), byte(c.z)};
}

// The pixel as the picture's file holds it.
Rgb PixelBytes(const Bitmap& picture, int x, int y) {
    BMM_Color_fl p;
    picture.GetPixels(x, y, 1, &p);
    const ChannelByteTable& byte = ColourByteTable();
    return {byte(p.r), byte(p.g), byte(p.b)};
}

constexpr int Width = 320;
constexpr int Height = 240;

// The demo scene, its meshes in a wire colour no drawing of the modifier uses, its camera
// carrying a perspective camera modifier with two switch points that deforms the box.
class ViewportPictureTest : public host::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_NE(LoadPlugin(LNT4_DLT_2017), nullptr);
        demo = host::BuildDemoScene();
        for (INode* node : std::initializer_list<INode*>{demo.sphere, demo.box, demo.twoMaterials})
            node->SetWireColor(0x000000FF);  // red
        PluginObjects objects(nlohmann::json::parse(R"({"modifiers": [
            {"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Camera"],
             "switchPoints": [{"basic": {"name": "Near", "rangeValue": 100, "fov": 45}},
                              {"basic": {"name": "Far", "rangeValue": 300, "fov": 20}}],
             "targets": ["Box"]}]})"),
                              "/scenes");
        objects.Place();
    }

    host::DemoScene demo;
};

TEST_F(ViewportPictureTest, EditedCameraModifierDrawsItsPathWhereItsPointsProject) {
    const std::vector<host::HostGraphicsWindow::Line> plain = ViewportLines(0);
    const auto before = DrawViewportPicture(plain, 0, Width, Height);
    std::string error;
    ASSERT_TRUE(EditPluginModifier("Camera", *Plugin(), error)) << error;
    EXPECT_TRUE(demo.camera->Selected());
    const std::vector<host::HostGraphicsWindow::Line> edited = ViewportLines(0);
    // The meshes' edges come first and are the same; the path follows them.
    ASSERT_GT(edited.size(), plain.size());
    const std::vector<host::HostGraphicsWindow::Line> path(edited.begin() + std::ssize(plain),
                                                           edited.end());
    std::set<Rgb> pathColors;
    for (const host::HostGraphicsWindow::Line& line : path)
        pathColors.insert(Bytes(line.color));
    ASSERT_FALSE(pathColors.contains(Rgb{255, 0, 0}));
    const auto after = DrawViewportPicture(edited, 0, Width, Height);

    host::HostRenderContext view;
    view.SetCamera(host::SceneCamera(0), Width, Height);
    int seen = 0;
    for (const host::HostGraphicsWindow::Line& line : path) {
        const Point3 cam = line.from * view.worldToCam;
        if (cam.z > -1.0f) continue;
        const Point2 p = view.MapToScreen(cam);
        const int x = static_cast<int>(std::floor(p.x));
        const int y = static_cast<int>(std::floor(p.y));
        if (x < 0 || y < 0 || x >= Width || y >= Height) continue;
        ++seen;
        EXPECT_TRUE(pathColors.contains(PixelBytes(*after, x, y))) << x << ", " << y;
        EXPECT_FALSE(pathColors.contains(PixelBytes(*before, x, y))) << x << ", " << y;
    }
    EXPECT_GT(seen, 8);
}

TEST_F(ViewportPictureTest, EditRefusesAMissingObjectAndOneWithoutAPluginModifier) {
    std::string error;
    EXPECT_FALSE(EditPluginModifier("Teapot", *Plugin(), error));
    EXPECT_EQ(error, "--edit: the scene has no object named \"Teapot\"");
    EXPECT_FALSE(EditPluginModifier("Sphere", *Plugin(), error));
    EXPECT_EQ(error, "--edit: \"Sphere\" carries no modifier of the plug-in");
    EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(), nullptr);
}

// Ends far off screen or on the camera's plane cost only the visible pixels, and every pixel
// drawn lies on the segment.
TEST(LineRaster, ClipsToTheBitmapAndDrawsNothingForUnprojectableEnds) {
    Bitmap picture(16, 8);
    const BMM_Color_fl white{1.0f, 1.0f, 1.0f, 1.0f};
    DrawLine(picture, {-1.0e7f, 4.5f}, {1.0e7f, 4.5f}, white);
    DrawLine(picture, {3.5f, 0.5f}, {3.5f, std::numeric_limits<float>::infinity()}, white);
    DrawLine(picture, {100.0f, 100.0f}, {200.0f, 300.0f}, white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            BMM_Color_fl p;
            picture.GetPixels(x, y, 1, &p);
            EXPECT_EQ(p.a == 1.0f, y == 4) << x << ", " << y;
        }
    DrawLine(picture, {0.5f, 0.5f}, {7.5f, 7.5f}, white);
    for (int i = 0; i < 8; ++i) {
        BMM_Color_fl p;
        picture.GetPixels(i, i, 1, &p);
        EXPECT_EQ(p.a, 1.0f) << i;
    }
}

}  // namespace
}  // namespace lintrahost
