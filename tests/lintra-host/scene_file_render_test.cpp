// Scene files end to end: lintra-host saves a scene description as a scene file, the test
// rewrites the file's bytes, and the program renders or refuses the rewritten file.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/plugin/superclass_ids.h"
#include "tests/lintra-host/rendered_picture.h"
#include "tests/lintra-host/scene_file_bytes.h"

namespace scenefilerender {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using renderedpicture::Picture;
using renderedpicture::RunResult;
using scenefilebytes::SceneBytes;
using scenefilebytes::StoredObject;

constexpr int Width = 160;
constexpr int Height = 120;

const Class_ID BrushClassID(0x73ff07c0, 0x251f4b0f);
const Class_ID BrushDetailClassID(0x1efd57dd, 0x46032733);
const Class_ID ReductionClassID(0x4f331e9a, 0x665178d7);

// The square slab head-on, its outline drawn by the main visible brush (4 pixels) and faded
// by the visible alpha reduction, which the square lies beyond the end of.
json Scene() {
    json lineset = renderedpicture::OutlineLineset({"*"});
    lineset["dampVisible"] = {{"alphaReductionEnableVisible", true}};
    lineset["references"] = {
        {{"index", "brush"}, {"basic", {{"size", 4}}}},
        {{"index", "alphaReduction"}, {"basic", {{"start", 10}, {"end", 50}}}}};
    return renderedpicture::SquareScene(lineset);
}

class SceneFileRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = renderedpicture::MakeRenderFolder("lintra_scene_file_render_");
        // Brush details made anew draw dashes that taper along each stroke, so that a brush
        // or detail that loads without its default parts draws otherwise.
        const fs::path configs =
            folder / "root/C/Users/Public/Documents/QUOLT/Lintra 4 for 3ds Max/Configs";
        fs::create_directories(configs);
        std::ofstream(configs / "lintra4_brush.ini")
            << "[BrushDetailStroke]\r\nstrokeStyle=1\r\nstrokeLength=10\r\nstrokeSpace=6\r\n"
               "[BrushDetailSizeReduction]\r\nsizeReductionEnable=1\r\n";
        std::ofstream(folder / "scene.json") << Scene().dump(2);
        const RunResult saved =
            renderedpicture::RunIn(folder, "save", "--scene scene.json --output saved.scene");
        ASSERT_EQ(saved.status, 0) << saved.said;
        std::ifstream in(folder / "saved.scene", std::ios::binary);
        savedBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Writes the bytes as folder/name.scene and renders it to folder/name.png.
    static RunResult RenderFile(const std::string& name, const SceneBytes& bytes,
                                const std::string& output) {
        std::ofstream(folder / (name + ".scene"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return renderedpicture::RenderIn(folder, "--scene " + name + ".scene --output " + output +
                                                     " --width " + std::to_string(Width) +
                                                     " --height " + std::to_string(Height));
    }

    static Picture Render(const std::string& name, const SceneBytes& bytes) {
        const RunResult run = RenderFile(name, bytes, name + ".png");
        EXPECT_EQ(run.status, 0) << run.said;
        return run.status == 0 ? renderedpicture::ReadPicture(folder / (name + ".png")) : Picture{};
    }

    static inline fs::path folder;
    static inline SceneBytes savedBytes;
};

// The loader sets only the references a file lists, and what the file leaves out keeps
// what the class's construction gives: a brush without its detail, a brush detail without
// its curve controls and a reduction without its curve render as the saved scene, whose
// brushes, details and reductions were made anew.
TEST_F(SceneFileRenderTest, ShortReferenceListsRenderAsTheDefaults) {
    ASSERT_FALSE(savedBytes.empty());
    const Picture saved = Render("saved_again", savedBytes);
    ASSERT_EQ(saved.width, Width);
    struct Case {
        const char* what;
        Class_ID classId;
        int listed;  // the references the rewritten file lists of every object of the class
    };
    const Case cases[] = {
        {"brushes without their detail", BrushClassID, 1},
        {"brush details without their curve controls", BrushDetailClassID, 6},
        {"reductions without their curve", ReductionClassID, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneBytes file = savedBytes;
        int shortened = 0;
        for (std::size_t k = 0;; ++k) {
            // Offsets move with every list written, so the objects are read again.
            const std::vector<StoredObject> objects = scenefilebytes::StoredObjects(file);
            if (k >= objects.size()) break;
            const StoredObject& o = objects[k];
            if (o.node || o.block || o.superClassId != TEXMAP_CLASS_ID || o.classId != c.classId)
                continue;
            ASSERT_GT(o.refCount, c.listed);
            std::vector<std::uint32_t> ids = scenefilebytes::References(file, o);
            ids.resize(static_cast<std::size_t>(c.listed));
            scenefilebytes::WriteReferences(file, o, ids);
            ++shortened;
        }
        ASSERT_GT(shortened, 0);
        const Picture shortLists = Render("short", file);
        ASSERT_EQ(shortLists.width, Width);
        EXPECT_TRUE(shortLists.rgba == saved.rgba);
    }
}

// A scene file refused while its objects are made fails the run with its reason and leaves
// the output's folder as it was: no picture, no temporary file beside it, and nothing gone
// touched when the plug-in unloads after a load that never ended.
TEST_F(SceneFileRenderTest, AFileRefusedWhileItsObjectsAreMadeLeavesNothingBehind) {
    ASSERT_FALSE(savedBytes.empty());
    SceneBytes file = savedBytes;
    const std::vector<StoredObject> objects = scenefilebytes::StoredObjects(file);
    for (const StoredObject& o : objects) {
        if (o.node || o.block || o.classId != BrushClassID) continue;
        std::vector<std::uint32_t> ids = scenefilebytes::References(file, o);
        ids.push_back(scenefilebytes::NoObject);  // one more than a brush holds
        scenefilebytes::WriteReferences(file, o, ids);
        break;
    }
    fs::create_directories(folder / "refused");
    const RunResult run = RenderFile("refused", file, "refused/never.png");
    EXPECT_EQ(run.status, 1) << run.said;
    EXPECT_NE(run.said.find("damaged scene file: more references than the object has"),
              std::string::npos)
        << run.said;
    EXPECT_EQ(run.said.find("runtime error"), std::string::npos) << run.said;
    EXPECT_TRUE(fs::is_empty(folder / "refused"));
}

// A description puts foreign materials into toon materials' advanced-settings and
// line-functions slots as a scene file keeps them: the render's update puts each material's
// own parts back, says so and renders (under the sanitizers, with nothing freed that the
// render still holds), and the description saved and opened renders too.
TEST_F(SceneFileRenderTest, ForeignMaterialsInToonPartSlotsRender) {
    const json scene = {{"demo", true},
                        {"materials",
                         {{{"class", "Lintra4_Material"},
                           {"nodes", {"Sphere"}},
                           {"basic",
                            {{"advancedMaterial", "TwoMaterials"},
                             {"lineFunctionsMaterial", {{"class", "Lintra4_Material"}}}}}},
                          {{"class", "Lintra4_Material"},
                           {"nodes", {"Box"}},
                           {"basic",
                            {{"advancedMaterial", {{"class", "Lintra4_MaterialLine"}}},
                             {"lineFunctionsMaterial", "Side"}}}},
                          {{"class", "Lintra4_Material"},
                           {"nodes", {"TwoMaterials"}},
                           {"basic", {{"advancedMaterial", {{"class", "Lintra4_Material"}}}}}}}}};
    std::ofstream(folder / "foreign.json") << scene.dump(2);
    const std::string size = " --width 96 --height 72";
    const RunResult rendered = renderedpicture::RenderIn(
        folder, "--scene foreign.json --output foreign.png" + size, "", false);
    EXPECT_EQ(rendered.status, 0) << rendered.said;
    EXPECT_NE(rendered.said.find("Only [Advanced Settings] materials can be applied."),
              std::string::npos)
        << rendered.said;
    EXPECT_NE(rendered.said.find("Only [Line Functions] materials can be applied."),
              std::string::npos)
        << rendered.said;
    const RunResult saved =
        renderedpicture::RunIn(folder, "save", "--scene foreign.json --output foreign.scene");
    ASSERT_EQ(saved.status, 0) << saved.said;
    const RunResult opened = renderedpicture::RenderIn(
        folder, "--scene foreign.scene --output foreign_saved.png" + size);
    EXPECT_EQ(opened.status, 0) << opened.said;
}

// A square with its own line effect, drawing its outline in `color`, and a line merge helper
// that carries the effect: the scene a referenced file holds.
json ReferencedSquare(double x, const json& color) {
    json lineset = renderedpicture::OutlineLineset({"*"});
    lineset["references"] = {{{"index", "brush"}, {"basic", {{"color", color}, {"size", 3}}}}};
    json scene = renderedpicture::SquareScene(lineset);
    scene["objects"][0]["position"] = {x, 0, 0};
    scene["helpers"] = {{{"class", "Lintra4_HelperLineMerge"}, {"basic", {{"auto", true}}}}};
    return scene;
}

// Pixels of the picture's columns [from, to) whose colour is mostly the given channel.
int PixelsOf(const Picture& picture, int channel, int from, int to) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = from; x < to; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            if (p[channel] > 150 && p[(channel + 1) % 3] < 80 && p[(channel + 2) % 3] < 80) ++count;
        }
    return count;
}

class XrefRender : public renderedpicture::FolderRenderTest {
protected:
    XrefRender() : FolderRenderTest("lintra_xref_render_", Width, Height) {}
};

// Two referenced scene files whose names differ only in bytes that are not UTF-8 (Latin-1
// letters): each is its own source, so each keeps its own reference effect and its lines.
TEST_F(XrefRender, FilesNamedInLatin1KeepTheirOwnLineEffects) {
    struct Source {
        const char* file;
        double x;
        json color;
    };
    const Source sources[] = {{"caf\xE9.scene", -25, {1, 0, 0}}, {"caf\xE8.scene", 25, {0, 0, 1}}};
    for (const Source& s : sources) {
        std::ofstream(folder / "source.json") << ReferencedSquare(s.x, s.color).dump(2);
        const RunResult saved = renderedpicture::RunIn(
            folder, "save", "--scene source.json --output '" + std::string(s.file) + "'");
        ASSERT_EQ(saved.status, 0) << saved.said;
    }
    json target = renderedpicture::SquareScene(renderedpicture::OutlineLineset({"*"}));
    target.erase("objects");
    target["effects"] = json::array();
    target["camera"]["fov"] = 60;
    std::ofstream(folder / "target.json") << target.dump(2);
    const RunResult run = renderedpicture::RenderIn(
        folder, std::string("--scene target.json --xref '") + sources[0].file + "' --xref '" +
                    sources[1].file + "' --output x.png --width " + std::to_string(Width) +
                    " --height " + std::to_string(Height));
    ASSERT_EQ(run.status, 0) << run.said;
    const Picture picture = Read("x.png");
    ASSERT_EQ(picture.width, Width);
    EXPECT_GT(PixelsOf(picture, 0, 0, Width / 2), 20);      // the red square's outline
    EXPECT_GT(PixelsOf(picture, 2, Width / 2, Width), 20);  // the blue one's
}

}  // namespace
}  // namespace scenefilerender
