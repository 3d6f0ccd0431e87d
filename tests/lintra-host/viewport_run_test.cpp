// The viewport command end to end: --edit Camera on the corridor example adds the camera
// modifier's path to the wireframe, in the colours it draws with, and changes nothing else.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/lintra-host/rendered_picture.h"

namespace viewportrun {
namespace {

namespace fs = std::filesystem;
using Rgb = std::array<std::uint8_t, 3>;

class ViewportRun : public renderedpicture::FolderRenderTest {
protected:
    ViewportRun() : FolderRenderTest("lintra-host-viewport-", 320, 240) {}

    // The corridor example's viewport as folder/name.png; empty when the run failed.
    renderedpicture::Picture Draw(const std::string& name, const std::string& extra) {
        const fs::path examples(LNT4_EXAMPLES_DIR);
        const fs::path png = folder / (name + ".png");
        std::ostringstream command;
        command << '\'' << LNT4_HOST_PROGRAM << "' viewport '" << LNT4_DLT_2017 << "' --root '"
                << (folder / "root").string() << "' --scene '"
                << (examples / "camera_deform.json").string() << "' --output '" << png.string()
                << "' " << extra << " >/dev/null 2>&1";
        if (std::system(command.str().c_str()) != 0) {
            ADD_FAILURE() << "viewport " << extra << " failed";
            return {};
        }
        return Read(name + ".png");
    }
};

const std::string Size = "--width 320 --height 240";
const Rgb SelectedKey{255, 200, 40};

Rgb At(const renderedpicture::Picture& p, int x, int y) {
    const std::uint8_t* c = p.At(x, y);
    return {c[0], c[1], c[2]};
}

TEST_F(ViewportRun, EditAddsTheCameraModifierPathInItsColours) {
    const renderedpicture::Picture plain = Draw("plain", Size);
    const renderedpicture::Picture edited = Draw("edited", Size + " --edit Camera");
    ASSERT_EQ(plain.width, 320);
    ASSERT_EQ(edited.width, 320);
    // The stand-in's interface colours the path takes: its keys, the selected key and, for
    // the extrapolated last key, the mean of colours 41 and 0.
    const std::set<Rgb> pathColours{{230, 230, 230}, SelectedKey, {158, 179, 205}};
    const Rgb background{40, 40, 40};
    const Rgb wire{128, 128, 128};
    int changed = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (At(plain, x, y) == At(edited, x, y)) continue;
            ++changed;
            EXPECT_TRUE(pathColours.contains(At(edited, x, y))) << x << ", " << y;
        }
    EXPECT_GT(changed, 200);
    // Without --edit the picture is the wireframe alone: background and wire grey.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const Rgb c = At(plain, x, y);
            EXPECT_TRUE(c == background || c == wire) << x << ", " << y;
        }
}

// The selected switch point sees as the camera does (same field of view), so its frame is the
// render frame: in a square picture it runs close along the picture's edges, not in a 4:3 frame
// inside it.
TEST_F(ViewportRun, SwitchPointFrameTakesThePictureShape) {
    const renderedpicture::Picture square =
        Draw("square", "--width 300 --height 300 --edit Camera");
    ASSERT_EQ(square.width, 300);
    int top = 0;
    int inside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            if (At(square, x, y) != SelectedKey) continue;
            if (y < 12) ++top;
            // A 4:3 frame's top edge would lie 1/8 of the height down.
            if (y >= 30 && y < 45 && x >= 30 && x < 270) ++inside;
        }
    EXPECT_GT(top, 200);
    EXPECT_EQ(inside, 0);
}

}  // namespace
}  // namespace viewportrun
