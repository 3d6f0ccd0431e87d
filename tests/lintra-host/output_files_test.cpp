// The files a render writes, end to end: none may be a file the run reads, no two may be one
// file however they are spelt, and the file output effects' vector files are put in place
// as the picture is, only when the run succeeded, never through a link.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/lintra-host/rendered_picture.h"

namespace outputfiles {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* Kept = "a file the render must leave as it is\n";
constexpr const char* Settings = "C/Users/Public/Documents/QUOLT/Lintra 4 for 3ds Max";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using renderedpicture::RunResult;

RunResult Render(const fs::path& folder, const std::string& arguments,
                 const std::string& shell = "") {
    return renderedpicture::RenderIn(folder, arguments, shell);
}

json FileOutput(const std::string& name) {
    return {{"class", "Lintra4_Fileout"},
            {"lintra4_fileout", {{"fileType", 1}, {"fileName", name}}}};
}

json LineElement(const std::string& output) {
    return {{"class", "Lintra4_LineRenderElement"}, {"output", output}};
}

// The demo scene, a line effect with no line sets (so a vector file is small) and `more`.
json Demo(json more = json::object()) {
    json scene = {{"demo", true}, {"effects", {{{"class", "Lintra4_Line"}}}}};
    for (auto& [key, value] : more.items()) {
        if (key == "effects") {
            for (const json& effect : value)
                scene["effects"].push_back(effect);
        } else {
            scene[key] = value;
        }
    }
    return scene;
}

// Left behind by a run: the program's and the plug-in's temporary files.
std::vector<std::string> TemporaryFiles(const fs::path& folder) {
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".lintra-host-") || name.starts_with("~lintra4-"))
            left.push_back(name);
    }
    return left;
}

TEST(OutputFiles, AnOutputThatTheRunReadsIsRefusedAndLeftAsItWas) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_inputs_");
    SCOPED_TRACE(folder.string());
    fs::copy_file(fs::path(LNT4_EXAMPLES_DIR) / "outlines.ln4", folder / "outlines.ln4");
    fs::create_directories(folder / "root" / Settings);
    const fs::path ini = fs::path("root") / Settings / "lintra4.ini";
    const json ln4Line = {{"class", "Lintra4_Line"},
                          {"main",
                           {{"linesets",
                             {{{"class", "Lintra4_Lineset"},
                               {"file", "outlines.ln4"},
                               {"main", {{"objects", {"*"}}}}}}}}}};
    struct Case {
        const char* name;
        json scene;             // written to scene.json unless null
        std::string arguments;  // after the plug-in
        fs::path input;         // the file the output would overwrite
        const char* why = "a file this run reads";
    };
    // The picture's own name must end in .png, which no input's does: that refusal comes
    // first.
    const char* notPng = "a name ending in .png";
    const Case cases[] = {
        {"--output the description", json{{"demo", true}}, "--scene scene.json --output scene.json",
         "scene.json", notPng},
        {"--output the mesh", nullptr, "--scene square.obj --output square.obj", "square.obj",
         notPng},
        {"--output its material library", nullptr, "--scene square.obj --output ./square.mtl",
         "square.mtl", notPng},
        {"--output the plug-in's settings", nullptr, "--scene demo --output '" + ini.string() + "'",
         ini, notPng},
        {"a render element over the description",
         Demo({{"renderElements", {LineElement("scene.json")}}}),
         "--scene scene.json --output out.png", "scene.json"},
        {"a vector file over the description", Demo({{"effects", {FileOutput("scene.json")}}}),
         "--scene scene.json --output out.png", "scene.json"},
        {"a render element over a line settings file",
         json{{"demo", true},
              {"effects", {ln4Line}},
              {"renderElements", {LineElement("outlines.ln4")}}},
         "--scene scene.json --output out.png", "outlines.ln4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(folder / ini, "[Settings]\r\n");
        std::string before;
        if (!c.scene.is_null()) Write(folder / "scene.json", c.scene.dump());
        before = Read(folder / c.input);
        fs::remove(folder / "out.png");
        const RunResult run = Render(folder, c.arguments + " --width 64 --height 48");
        EXPECT_EQ(run.status, 2) << run.said;
        EXPECT_NE(run.said.find(c.why), std::string::npos) << run.said;
        EXPECT_TRUE(Read(folder / c.input) == before) << c.input << " was changed";
        EXPECT_FALSE(fs::exists(folder / "out.png"));
        EXPECT_TRUE(TemporaryFiles(folder).empty());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(OutputFiles, OutputsThatAreOneFileClashHoweverTheyAreSpelt) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_aliases_");
    SCOPED_TRACE(folder.string());
    fs::create_directory_symlink(".", folder / "lnk");
    fs::create_directory(folder / "sub");
    struct Case {
        const char* name;
        json more;
    };
    const Case cases[] = {
        {"an element through a link to the folder",
         {{"renderElements", {LineElement("lnk/out.png")}}}},
        {"an element through a folder and back",
         {{"renderElements", {LineElement("sub/../out.png")}}}},
        {"two elements, one through a link",
         {{"renderElements", {LineElement("x.png"), LineElement("lnk/x.png")}}}},
        {"a vector file named like the picture", {{"effects", {FileOutput("out.png")}}}},
        {"a vector file through a link", {{"effects", {FileOutput("lnk/out.png")}}}},
        {"a vector file named like an element's file",
         {{"renderElements", {LineElement("x.png")}}, {"effects", {FileOutput("x.png")}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(folder / "out.png", Kept);
        Write(folder / "x.png", Kept);
        Write(folder / "scene.json", Demo(c.more).dump());
        const RunResult run =
            Render(folder, "--scene scene.json --output out.png --width 64 --height 48");
        EXPECT_EQ(run.status, 2) << run.said;
        EXPECT_NE(run.said.find("both write"), std::string::npos) << run.said;
        EXPECT_TRUE(Read(folder / "out.png") == Kept) << "out.png"
                                                         " was changed";
        EXPECT_TRUE(Read(folder / "x.png") == Kept) << "x.png"
                                                       " was changed";
        EXPECT_TRUE(TemporaryFiles(folder).empty());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(OutputFiles, VectorFileGoesInPlaceOnlyWhenTheRunSucceeds) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_vector_");
    SCOPED_TRACE(folder.string());
    Write(folder / "lines.eps", Kept);
    Write(folder / "scene.json", Demo({{"effects", {FileOutput("lines.eps")}}}).dump());
    // The picture is far over the limit of one block, the vector file of no lines under it.
    const std::string arguments = "--scene scene.json --output out.png --width 320 --height 240";
    const RunResult failed = Render(folder, arguments, "ulimit -f 1 && ");
    EXPECT_EQ(failed.status, 1) << failed.said;
    EXPECT_NE(failed.said.find("File too large"), std::string::npos) << failed.said;
    EXPECT_TRUE(Read(folder / "lines.eps") == Kept) << "lines.eps"
                                                       " was changed";
    EXPECT_FALSE(fs::exists(folder / "out.png"));
    EXPECT_TRUE(TemporaryFiles(folder).empty());

    const RunResult done = Render(folder, arguments);
    EXPECT_EQ(done.status, 0) << done.said;
    EXPECT_TRUE(Read(folder / "lines.eps").starts_with("%!PS-Adobe-3.0 EPSF-3.0\r\n"));
    EXPECT_NE(done.said.find("lines.eps ("), std::string::npos) << done.said;
    EXPECT_TRUE(fs::is_regular_file(folder / "out.png"));
    EXPECT_TRUE(TemporaryFiles(folder).empty());
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(OutputFiles, VectorFileNeverWritesThroughALink) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_link_");
    SCOPED_TRACE(folder.string());
    Write(folder / "victim.txt", Kept);
    fs::create_symlink("victim.txt", folder / "link.eps");
    Write(folder / "scene.json", Demo({{"effects", {FileOutput("link.eps")}}}).dump());
    const RunResult run =
        Render(folder, "--scene scene.json --output out.png --width 64 --height 48");
    EXPECT_EQ(run.status, 0) << run.said;
    EXPECT_NE(run.said.find("cannot open the vector file link.eps: it is not a regular file"),
              std::string::npos)
        << run.said;
    EXPECT_TRUE(Read(folder / "victim.txt") == Kept) << "victim.txt"
                                                        " was changed";
    EXPECT_TRUE(fs::is_symlink(folder / "link.eps"));
    EXPECT_TRUE(fs::is_regular_file(folder / "out.png"));
    EXPECT_TRUE(TemporaryFiles(folder).empty());
    std::error_code ec;
    fs::remove_all(folder, ec);
}

json SavingLineset(const std::string& file) {
    return {{"class", "Lintra4_Line"},
            {"main",
             {{"linesets",
               {{{"class", "Lintra4_Lineset"}, {"main", {{"objects", {"*"}}, {"save", file}}}}}}}}};
}

// A line set's "save" is one of the run's outputs: checked with the others before anything
// is written, and written only when the whole run succeeded.
TEST(OutputFiles, ALinesetsSaveIsCheckedAndWrittenAsAnOutput) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_save_");
    SCOPED_TRACE(folder.string());
    for (const char* mesh : {"blocks.obj", "blocks.mtl"})
        fs::copy_file(fs::path(LNT4_EXAMPLES_DIR) / mesh, folder / mesh);
    const fs::path settings = fs::path("root") / Settings;
    fs::create_directories(folder / settings);
    const json blocks = {{"objects", {{{"file", "blocks.obj"}}}},
                         {"camera", {{"position", {0, -12, 4}}, {"target", {0, 0, 0}}}},
                         {"effects", {SavingLineset("blocks.obj")}}};
    const json typo = {{"class", "Lintra4_Line"}, {"main", {{"linsets", json::array()}}}};
    struct Case {
        const char* name;
        json scene;
        int status;
        const char* said;
        fs::path kept;  // a file that must stay as it was ("" for none)
    };
    const Case cases[] = {
        {"the picture", Demo({{"effects", {SavingLineset("out.png")}}}), 2, "both write",
         "out.png"},
        {"the description", Demo({{"effects", {SavingLineset("scene.json")}}}), 2,
         "a file this run reads", "scene.json"},
        {"its mesh", blocks, 2, "a file this run reads", "blocks.obj"},
        {"the plug-in's settings, not there yet",
         Demo({{"effects", {SavingLineset((settings / "lintra4.ini").string())}}}), 2,
         "a file this run reads when it is there", ""},
        {"a run refused for a typo", Demo({{"effects", {SavingLineset("lines.ln4"), typo}}}), 1,
         "unknown parameter (did you mean \"linesets\"?)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(folder / "out.png", Kept);
        Write(folder / "scene.json", c.scene.dump());
        const std::string before = c.kept.empty() ? "" : Read(folder / c.kept);
        const RunResult run =
            Render(folder, "--scene scene.json --output out.png --width 64 --height 48");
        EXPECT_EQ(run.status, c.status) << run.said;
        EXPECT_NE(run.said.find(c.said), std::string::npos) << run.said;
        if (!c.kept.empty()) {
            EXPECT_TRUE(Read(folder / c.kept) == before) << c.kept;
        }
        EXPECT_TRUE(Read(folder / "out.png") == Kept);
        EXPECT_FALSE(fs::exists(folder / "lines.ln4"));
        EXPECT_FALSE(fs::exists(folder / settings / "lintra4.ini"));
        EXPECT_TRUE(TemporaryFiles(folder).empty());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// A run whose write of lines.ln4 ran out of room (a file-size limit) says so, leaves the file
// there as it was and no temporary file, and still writes its picture.
void ExpectWriteFailedAndKeptTheFile(const RunResult& failed, const fs::path& folder) {
    EXPECT_EQ(failed.status, 0) << failed.said;
    EXPECT_NE(failed.said.find("warning: effects[1].main.linesets[0].main.save: \"lines.ln4\": "
                               "cannot write lines.ln4: the plug-in said: "),
              std::string::npos)
        << failed.said;
    EXPECT_NE(failed.said.find("File too large; the run goes on without it"), std::string::npos)
        << failed.said;
    EXPECT_EQ(failed.said.find("wrote lines.ln4"), std::string::npos) << failed.said;
    EXPECT_NE(failed.said.find("wrote out.png"), std::string::npos) << failed.said;
    EXPECT_TRUE(Read(folder / "lines.ln4") == Kept) << "lines.ln4 was changed";
    EXPECT_TRUE(fs::is_regular_file(folder / "out.png"));
    EXPECT_TRUE(TemporaryFiles(folder).empty());
}

// A line set's settings file is written as the other outputs are: a write cut short (here by
// a file-size limit above the picture and far below the file) leaves the file there as it
// was and no temporary file, costs the picture nothing, and "wrote" names only a whole file.
TEST(OutputFiles, ALinesetsSaveCutShortKeepsTheOldFileAndThePicture) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_save_cut_");
    SCOPED_TRACE(folder.string());
    Write(folder / "lines.ln4", Kept);
    Write(folder / "scene.json", Demo({{"effects", {SavingLineset("lines.ln4")}}}).dump());
    const std::string arguments = "--scene scene.json --output out.png --width 8 --height 6";
    const RunResult failed = Render(folder, arguments, "ulimit -f 8 && ");
    ExpectWriteFailedAndKeptTheFile(failed, folder);

    const RunResult done = Render(folder, arguments);
    EXPECT_EQ(done.status, 0) << done.said;
    const std::string saved = Read(folder / "lines.ln4");
    EXPECT_TRUE(saved.starts_with("[Params]"));
    EXPECT_GT(saved.size(), 8u * 1024u) << "the limit above must cut the file";
    EXPECT_NE(done.said.find("wrote lines.ln4 (" + std::to_string(saved.size()) + " bytes)"),
              std::string::npos)
        << done.said;
    EXPECT_TRUE(TemporaryFiles(folder).empty());
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// The last part of a file reaches the disk only when the file is closed, from the buffer the
// stream kept: a settings file whose only failed write is that one (a file-size limit just
// below its size, at a buffer's edge, so that every write before the close succeeds) is told
// as any cut write is, and leaves the file there as it was.
TEST(OutputFiles, ALinesetsSaveThatFailsOnlyAtItsCloseIsToldAsACutWrite) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_save_close_");
    SCOPED_TRACE(folder.string());
    Write(folder / "scene.json", Demo({{"effects", {SavingLineset("lines.ln4")}}}).dump());
    const std::string arguments = "--scene scene.json --output out.png --width 8 --height 6";
    const RunResult done = Render(folder, arguments);
    ASSERT_EQ(done.status, 0) << done.said;
    const std::uintmax_t size = fs::file_size(folder / "lines.ln4");
    // A stream's buffer holds at most BUFSIZ bytes, fewer when the file system's block is
    // smaller; it goes to the disk whole while the file is written.
    struct stat info {};
    ASSERT_EQ(stat((folder / "lines.ln4").c_str(), &info), 0);
    const std::uintmax_t buffer =
        info.st_blksize > 0 && info.st_blksize < BUFSIZ ? info.st_blksize : BUFSIZ;
    const std::uintmax_t limit = (size - 1) / buffer * buffer;  // all but the last buffer
    if (limit == 0 || limit % 512 != 0) GTEST_SKIP() << "no buffer edge below " << size;
    Write(folder / "lines.ln4", Kept);
    fs::remove(folder / "out.png");
    const RunResult failed =
        Render(folder, arguments, "ulimit -f " + std::to_string(limit / 512) + " && ");
    ExpectWriteFailedAndKeptTheFile(failed, folder);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// A file output's "fileName" and a line set's "save" name their files alike: a relative name
// from the picture's folder, an absolute one where it says on this machine.
TEST(OutputFiles, VectorFilesAndLinesetSavesTakeTheirNamesAlike) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_names_alike_");
    SCOPED_TRACE(folder.string());
    fs::create_directories(folder / "elsewhere");
    const fs::path elsewhere = fs::absolute(folder / "elsewhere");
    struct Case {
        const char* what;
        std::string eps, ln4;       // the names given
        fs::path epsFile, ln4File;  // where they land
    };
    const Case cases[] = {
        {"relative", "lines.eps", "lines.ln4", folder / "lines.eps", folder / "lines.ln4"},
        {"absolute", (elsewhere / "lines.eps").string(), (elsewhere / "lines.ln4").string(),
         elsewhere / "lines.eps", elsewhere / "lines.ln4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int saving = 0; saving < 2; ++saving) {
            const std::string name = saving ? c.ln4 : c.eps;
            const fs::path file = saving ? c.ln4File : c.epsFile;
            SCOPED_TRACE(name);
            Write(folder / "scene.json",
                  Demo({{"effects", {saving ? SavingLineset(name) : FileOutput(name)}}}).dump());
            const RunResult run =
                Render(folder, "--scene scene.json --output out.png --width 16 --height 12");
            EXPECT_EQ(run.status, 0) << run.said;
            EXPECT_TRUE(fs::is_regular_file(file)) << file;
            EXPECT_EQ(run.said.find("cannot open"), std::string::npos) << run.said;
            EXPECT_TRUE(TemporaryFiles(file.parent_path()).empty());
            fs::remove(file);
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// The plug-in reads its settings and defaults whenever they are there, so no output may
// create one, however the description spells its place.
TEST(OutputFiles, NoOutputGoesWhereThePluginKeepsItsSettings) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_settings_");
    SCOPED_TRACE(folder.string());
    const fs::path settings = fs::path("root") / Settings;
    for (const char* sub : {"Configs", "Presets"})
        fs::create_directories(folder / settings / sub);
    struct Case {
        const char* name;
        json scene;
        fs::path created;  // must not appear
    };
    const Case cases[] = {
        {"a vector file as the main settings, by an absolute path",
         Demo(
             {{"effects", {FileOutput(fs::absolute(folder / settings / "lintra4.ini").string())}}}),
         settings / "lintra4.ini"},
        {"a vector file as a defaults file, by a relative path",
         Demo({{"effects",
                {FileOutput((settings / "Configs" / "lintra4_gradation.ini").string())}}}),
         settings / "Configs" / "lintra4_gradation.ini"},
        {"a render element into the presets folder",
         Demo({{"renderElements", {LineElement((settings / "Presets" / "x.png").string())}}}),
         settings / "Presets" / "x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(folder / "scene.json", c.scene.dump());
        const RunResult run =
            Render(folder, "--scene scene.json --output out.png --width 64 --height 48");
        EXPECT_EQ(run.status, 2) << run.said;
        EXPECT_NE(run.said.find("a file this run reads when it is there"), std::string::npos)
            << run.said;
        EXPECT_FALSE(fs::exists(folder / c.created));
        EXPECT_FALSE(fs::exists(folder / "out.png"));
        EXPECT_TRUE(TemporaryFiles(folder).empty());
        EXPECT_TRUE(TemporaryFiles(folder / settings).empty());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Relative outputs of a description land beside the picture the command line names, never
// beside the description, where they would overwrite what is kept with it.
TEST(OutputFiles, RelativeOutputsOfADescriptionLandBesideThePicture) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_beside_");
    SCOPED_TRACE(folder.string());
    fs::create_directories(folder / "scenes");
    fs::create_directories(folder / "pictures");
    Write(folder / "scenes" / "scene.json",
          Demo({{"effects", {SavingLineset("lines.ln4"), FileOutput("lines.eps")}},
                {"renderElements", {LineElement("element.png")}}})
              .dump());
    for (const char* name : {"lines.ln4", "lines.eps", "element.png"})
        Write(folder / "scenes" / name, Kept);
    const RunResult run = Render(
        folder, "--scene scenes/scene.json --output pictures/out.png --width 64 --height 48");
    ASSERT_EQ(run.status, 0) << run.said;
    for (const char* name : {"lines.ln4", "lines.eps", "element.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Read(folder / "scenes" / name) == Kept);
        EXPECT_TRUE(fs::is_regular_file(folder / "pictures" / name));
    }
    EXPECT_TRUE(Read(folder / "pictures" / "lines.ln4").starts_with("[Params]"));
    EXPECT_NE(run.said.find("lines.ln4 ("), std::string::npos) << run.said;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// What stands at a path, the path itself.
fs::file_type KindAt(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type();
}

// The two files the plug-in writes for a run, a file output's vector file and a line set's
// settings file, follow one rule: a Windows path lies below the root, a relative name with
// backslashes reads them as folder separators, and a file that cannot be written (its folder
// is missing or takes no file, or a folder, a link, a named pipe or a device stands at the
// path, or the name is a folder's) is told by its parameter with why, before the render,
// and costs the picture nothing. Every case of a table goes into one run, which succeeds
// with its picture; the vector files also come from a scene file, which keeps such names as
// the host saved them. (A scene file never writes a settings file: "save" writes only when
// it is set.)
TEST(OutputFiles, SideFilesFollowOneRuleAndNeverCostThePicture) {
    const fs::path folder = renderedpicture::MakeRenderFolder("lnt4_output_side_files_");
    SCOPED_TRACE(folder.string());
    const fs::path here = fs::canonical(folder);
    fs::create_directories(folder / "root" / "C" / "out");
    fs::create_directories(folder / "sub");
    for (const char* dir : {"dir.eps", "dir.ln4", "linked"})
        fs::create_directories(folder / dir);
    fs::create_directory_symlink("linked", folder / "link.eps");
    fs::create_directory_symlink("linked", folder / "link.ln4");
    for (const char* pipe : {"pipe.eps", "pipe.ln4"})
        ASSERT_EQ(mkfifo((folder / pipe).c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string name;  // {ext} stands for the file's extension, eps or ln4
        fs::path written;  // where the file lands; empty when it cannot be written
        std::string why;   // what the warning says after the name; {file} is where it lies
    };
    const Case cases[] = {
        {"a Windows path", "C:\\out\\lines.{ext}", here / "root" / "C" / "out" / "lines.{ext}", ""},
        {"a relative name with backslashes", "sub\\lines.{ext}", here / "sub" / "lines.{ext}", ""},
        {"a missing folder",
         "missing/lines.{ext}",
         {},
         "cannot write {file}: the folder " + (here / "missing").string() + " does not exist"},
        {"a folder that takes no file",
         "/proc/lines.{ext}",
         {},
         "cannot write {file}: the folder /proc takes no new file"},
        {"a folder", "dir.{ext}", {}, "{file} is a folder, not a regular file"},
        {"a folder's name", "dir.{ext}/", {}, "cannot write {file}: it names a folder, not a file"},
        {"a link to a folder", "link.{ext}", {}, "{file} is a link, not a regular file"},
        {"a named pipe", "pipe.{ext}", {}, "{file} is a named pipe, not a regular file"},
        {"a device", "/dev/{device}", {}, "{file} is a device, not a regular file"},
    };
    auto spelt = [](std::string text, const std::string& extension, const fs::path& file) {
        // Two outputs may not be one file: the vector file takes one device, the other another.
        const std::pair<std::string, std::string> fills[] = {
            {"{ext}", extension},
            {"{device}", extension == "eps" ? "null" : "zero"},
            {"{file}", file.string()}};
        for (const auto& [mark, fill] : fills)
            for (std::size_t at = text.find(mark); at != std::string::npos;
                 at = text.find(mark, at + fill.size()))
                text.replace(at, mark.size(), fill);
        return text;
    };
    // Where a name lies, as the run names it: below the picture's folder for a relative one.
    auto fileOf = [&](const Case& c, const std::string& extension) {
        const std::string name = spelt(c.name, extension, {});
        return name.starts_with('/') ? fs::path(name) : here / name;
    };
    json lineEffect = {{"class", "Lintra4_Line"}, {"main", {{"linesets", json::array()}}}};
    json effects = json::array();
    json fileOutputs = json::array();
    for (const Case& c : cases) {
        lineEffect["main"]["linesets"].push_back(
            {{"class", "Lintra4_Lineset"}, {"main", {{"save", spelt(c.name, "ln4", {})}}}});
        fileOutputs.push_back(FileOutput(spelt(c.name, "eps", {})));
    }
    effects.push_back(lineEffect);
    for (const json& output : fileOutputs)
        effects.push_back(output);
    Write(folder / "scene.json", json{{"demo", true}, {"effects", effects}}.dump());
    // The same file outputs in a scene file, as the host saved them.
    Write(folder / "eps_only.json",
          json{{"demo", true}, {"effects", json::array({{{"class", "Lintra4_Line"}}})}}.dump());
    json epsOnly = json::parse(Read(folder / "eps_only.json"));
    for (const json& output : fileOutputs)
        epsOnly["effects"].push_back(output);
    Write(folder / "eps_only.json", epsOnly.dump());
    const RunResult saved =
        renderedpicture::RunIn(folder, "save", "--scene eps_only.json --output eps_only.scene");
    ASSERT_EQ(saved.status, 0) << saved.said;

    for (const char* scene : {"scene.json", "eps_only.scene"}) {
        SCOPED_TRACE(scene);
        const bool description = std::string(scene) == "scene.json";
        fs::remove(folder / "out.png");
        const RunResult run = Render(
            folder, std::string("--scene ") + scene + " --output out.png --width 16 --height 12");
        EXPECT_EQ(run.status, 0) << run.said;
        EXPECT_TRUE(fs::is_regular_file(folder / "out.png"));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.what);
            for (const std::string extension : {"eps", "ln4"}) {
                if (extension == "ln4" && !description) continue;
                SCOPED_TRACE(extension);
                const std::string name = spelt(c.name, extension, {});
                const std::string role =
                    extension == "eps"
                        ? "effects[" + std::to_string(i + 1) + "].lintra4_fileout.fileName"
                        : "effects[0].main.linesets[" + std::to_string(i) + "].main.save";
                if (!c.written.empty()) {
                    const fs::path file = spelt(c.written.string(), extension, {});
                    EXPECT_TRUE(
                        Read(file).starts_with(extension == "eps" ? "%!PS-Adobe-3.0" : "[Params]"))
                        << file;
                    EXPECT_EQ(run.said.find(role + ":"), std::string::npos) << run.said;
                    EXPECT_TRUE(TemporaryFiles(file.parent_path()).empty());
                    fs::remove(file);
                    continue;
                }
                const fs::path file = fileOf(c, extension);
                const std::string warning = "lintra-host: warning: " + role + ": \"" + name +
                                            "\": " + spelt(c.why, extension, file);
                EXPECT_NE(run.said.find(warning), std::string::npos) << warning << "\n" << run.said;
            }
        }
        for (const char* kept : {"dir.eps", "dir.ln4", "linked"})
            EXPECT_EQ(KindAt(folder / kept), fs::file_type::directory);
        EXPECT_EQ(KindAt(folder / "link.eps"), fs::file_type::symlink);
        EXPECT_EQ(KindAt(folder / "pipe.ln4"), fs::file_type::fifo);
        EXPECT_FALSE(fs::exists(folder / "missing"));
        EXPECT_TRUE(fs::is_empty(folder / "linked"));
        EXPECT_TRUE(TemporaryFiles(folder).empty());
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace outputfiles
