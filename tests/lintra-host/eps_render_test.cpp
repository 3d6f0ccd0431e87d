// The file output end to end: lintra-host renders the blocks with several line sets, dashed
// brushes and hidden lines, the lines alone going to a line render element's PNG and to a
// plain EPS and an Illustrator EPS file next to the picture. Ghostscript rasterises each
// file at the frame's size, and its ink must lie where the PNG's lines are, and the reverse.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/lintra-host/rendered_picture.h"
#include "tests/support/ghostscript.h"

namespace epsrender {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int Width = 320;
constexpr int Height = 240;
// How far (pixels on either axis) an inked pixel may lie from the other picture's ink, and
// the share of inked pixels that must find ink so near.
constexpr int Reach = 2;
constexpr double Matched = 0.9;

json Brush(const char* index, json basic) {
    return {{"index", index}, {"basic", std::move(basic)}};
}

json Dashed(float length, float space) {
    return {{"stroke", {{"strokeStyle", 1}, {"strokeLength", length}, {"strokeSpace", space}}}};
}

json FileOutput(int type, const char* name) {
    return {{"class", "Lintra4_Fileout"},
            {"lintra4_fileout", {{"fileType", type}, {"fileName", name}}}};
}

// Three line sets over the blocks: solid visible lines, dashed hidden lines of the tower
// and wall with their intersection, and a dashed roof.
json Scene() {
    const json off = {
        {"edgeIsectVisible", false}, {"edgeSmoothVisible", false}, {"edgeMatIDVisible", false}};
    json slab = {{"class", "Lintra4_Lineset"},
                 {"main", {{"name", "Slab"}, {"objects", {"Slab"}}}},
                 {"edgeVisible", off},
                 {"references", {Brush("brush", {{"color", {0.25, 0.2, 0.15}}, {"size", 3}})}}};
    json tower = {
        {"class", "Lintra4_Lineset"},
        {"main", {{"name", "Tower (and) wall"}, {"objects", {"Tower", "Wall"}}}},
        {"edgeVisible",
         {{"edgeIsectVisible", true}, {"edgeSmoothVisible", false}, {"edgeMatIDVisible", false}}},
        {"edgeHidden", {{"edgeOutlineHidden", true}, {"edgeObjectHidden", true}}},
        {"references",
         {Brush("brush", {{"color", {0.45, 0.08, 0.04}}, {"size", 2}}),
          Brush("brush_Hidden",
                {{"color", {0.2, 0.3, 0.6}}, {"size", 1.5}, {"detail", Dashed(6, 4)}})}}};
    json roof = {
        {"class", "Lintra4_Lineset"},
        {"main", {{"name", "Roof"}, {"objects", {"Roof"}}}},
        {"edgeVisible", off},
        {"references",
         {Brush("brush",
                {{"color", {0.05, 0.15, 0.45}}, {"size", 2}, {"detail", Dashed(10, 3)}})}}};
    return {{"objects", {{{"file", "blocks.obj"}}}},
            {"camera", {{"position", {150, -210, 130}}, {"target", {0, 0, 25}}, {"fov", 40}}},
            {"lights", {{{"type", "omni"}, {"position", {-150, -200, 250}}}}},
            {"effects",
             {{{"class", "Lintra4_Line"},
               {"main", {{"lineSizeType", 0}, {"linesets", {slab, tower, roof}}}}},
              FileOutput(1, "lines.eps"),
              FileOutput(0, "lines_ai.eps")}},
            {"renderElements",
             {{{"class", "Lintra4_LineRenderElement"}, {"output", "lines_only.png"}}}}};
}

// Inked pixels, row by row.
using Ink = std::vector<bool>;

Ink InkOf(const renderedpicture::Picture& lines) {
    Ink ink(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ink[static_cast<std::size_t>(y) * Width + x] = lines.Alpha(x, y) >= 0.25f;
    return ink;
}

Ink InkOf(const ghostscript::GrayImage& page) {
    Ink ink(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ink[static_cast<std::size_t>(y) * Width + x] = page.At(x, y) < 240;
    return ink;
}

struct Match {
    std::int64_t inked = 0;
    std::int64_t near = 0;  // of those, the ones with ink of the other within Reach
    double Share() const { return inked > 0 ? static_cast<double>(near) / inked : 0.0; }
};

Match Near(const Ink& from, const Ink& to) {
    Match m;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (!from[static_cast<std::size_t>(y) * Width + x]) continue;
            ++m.inked;
            bool found = false;
            for (int dy = -Reach; dy <= Reach && !found; ++dy)
                for (int dx = -Reach; dx <= Reach && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < Width && v < Height &&
                            to[static_cast<std::size_t>(v) * Width + u];
                }
            m.near += found ? 1 : 0;
        }
    }
    return m;
}

TEST(EpsRender, TheFilesInkWhereThePicturesLinesAre) {
    if (!ghostscript::Available()) GTEST_SKIP() << ghostscript::MissingText();
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_eps_render_");
    SCOPED_TRACE(folder.string());
    for (const char* file : {"blocks.obj", "blocks.mtl"})
        fs::copy_file(fs::path(LNT4_EXAMPLES_DIR) / file, folder / file);
    ASSERT_TRUE(renderedpicture::RenderScene(folder, "blocks", Scene(), Width, Height));
    const Ink lines = InkOf(renderedpicture::ReadPicture(folder / "lines_only.png"));

    for (const char* file : {"lines.eps", "lines_ai.eps"}) {
        SCOPED_TRACE(file);
        const fs::path eps = folder / file;
        ASSERT_TRUE(fs::exists(eps));
        EXPECT_TRUE(ghostscript::OpensWithoutError(eps));
        ghostscript::GrayImage page;
        std::string error;
        ASSERT_TRUE(ghostscript::Rasterise(eps, Width, Height, page, error)) << error;
        const Ink drawn = InkOf(page);
        const Match fromPicture = Near(lines, drawn);
        const Match fromFile = Near(drawn, lines);
        // Enough lines for the shares to mean something.
        EXPECT_GT(fromPicture.inked, 2000);
        EXPECT_GT(fromFile.inked, 2000);
        EXPECT_GE(fromPicture.Share(), Matched)
            << fromPicture.near << " of the picture's " << fromPicture.inked
            << " line pixels have the file's ink within " << Reach << " pixels";
        EXPECT_GE(fromFile.Share(), Matched)
            << fromFile.near << " of the file's " << fromFile.inked
            << " inked pixels have the picture's lines within " << Reach << " pixels";
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Where each file output's "fileName" goes: a relative name from the picture's folder, an
// absolute one where it says on this machine; a name is only a name, and a file that cannot
// be written is reported while the picture is still made.
TEST(EpsRender, NamesArePathsOnThisMachineFromThePicturesFolder) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_eps_names_");
    SCOPED_TRACE(folder.string());
    fs::create_directories(folder / "out");
    const fs::path absolute = fs::absolute(folder / "out" / "absolute.eps");
    const char* const shellish = "$(touch ran); `touch ran` | x.eps";
    json scene = {
        {"demo", true},
        {"effects",
         {{{"class", "Lintra4_Line"},
           {"main",
            {{"linesets", {{{"class", "Lintra4_Lineset"}, {"main", {{"objects", {"*"}}}}}}}}}},
          FileOutput(1, "lines.eps"),
          FileOutput(1, shellish),
          FileOutput(0, "out/../up.eps"),
          FileOutput(1, absolute.c_str()),
          FileOutput(1, "missing/x.eps")}}};
    ASSERT_TRUE(renderedpicture::RenderScene(folder, "names", scene, 64, 48));
    for (const fs::path& written :
         {folder / "lines.eps", folder / shellish, folder / "up.eps", absolute}) {
        EXPECT_TRUE(fs::is_regular_file(written)) << written;
        EXPECT_TRUE(ghostscript::OpensWithoutError(written));
    }
    EXPECT_FALSE(fs::exists(folder / "ran"));
    EXPECT_FALSE(fs::exists("ran"));
    std::ifstream log(folder / "names.log");
    const std::string said{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(said.find("lintra-host: plug-in: Lintra: cannot open the vector file missing/x.eps: "
                        "its folder does not exist"),
              std::string::npos)
        << said;
    EXPECT_TRUE(fs::is_regular_file(folder / "names.png"));
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace epsrender
