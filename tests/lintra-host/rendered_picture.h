#pragma once
// End-to-end renders for the tests that measure lines on the pictures: lintra-host renders
// a scene description with the 2017 deliverable, and the PNGs it wrote are read back as
// 8-bit RGBA.

#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace renderedpicture {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
    float Alpha(int x, int y) const { return At(x, y)[3] / 255.0f; }
};

// A failed read fails the test and answers an empty picture.
inline Picture ReadPicture(const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return out;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        out = {};
    }
    return out;
}

// A new folder under the system's temporary one that no other test or run has (mkdtemp), its
// name starting with `prefix`, holding the program's root folder and the square scene's
// files (square.obj, square.mtl).
inline std::filesystem::path MakeRenderFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw fs::filesystem_error("cannot make a folder", pattern,
                                   std::error_code(errno, std::generic_category()));
    const fs::path folder = pattern;
    fs::create_directory(folder / "root");
    for (const char* file : {"square.obj", "square.mtl"})
        fs::copy_file(fs::path(LNT4_BRUSH_SCENE) / file, folder / file);
    return folder;
}

// A line set over `objects` (names, or "*" for all) that draws the visible outline alone.
inline nlohmann::json OutlineLineset(const nlohmann::json& objects) {
    return {{"class", "Lintra4_Lineset"},
            {"main", {{"objects", objects}}},
            {"edgeVisible",
             {{"edgeOutlineVisible", true},
              {"edgeObjectVisible", false},
              {"edgeIsectVisible", false},
              {"edgeSmoothVisible", false},
              {"edgeMatIDVisible", false}}}};
}

// The square slab (square.obj) seen head-on through an orthographic camera, lit from the
// camera, with one line effect of the line set.
inline nlohmann::json SquareScene(const nlohmann::json& lineset) {
    return {
        {"objects", {{{"file", "square.obj"}}}},
        {"camera",
         {{"position", {0, -100, 0}}, {"target", {0, 0, 0}}, {"fov", 30}, {"orthographic", true}}},
        {"lights", {{{"type", "directional"}, {"position", {0, -100, 0}}, {"target", {0, 0, 0}}}}},
        {"effects",
         {{{"class", "Lintra4_Line"}, {"main", {{"lineSizeType", 0}, {"linesets", {lineset}}}}}}}};
}

// Writes the scene as folder/name.json and renders it to folder/name.png at width x height
// with two threads, the program's root at folder/root. A failed render fails the test with
// the program's output and answers false.
inline bool RenderScene(const std::filesystem::path& folder, const std::string& name,
                        const nlohmann::json& scene, int width, int height) {
    const std::filesystem::path file = folder / (name + ".json");
    std::ofstream(file) << scene.dump(2);
    const std::filesystem::path log = folder / (name + ".log");
    std::ostringstream command;
    command << '\'' << LNT4_HOST_PROGRAM << "' render '" << LNT4_DLT_2017 << "' --root '"
            << (folder / "root").string() << "' --scene '" << file.string() << "' --output '"
            << (folder / (name + ".png")).string() << "' --width " << width << " --height "
            << height << " --threads 2 --quiet >'" << log.string() << "' 2>&1";
    if (std::system(command.str().c_str()) == 0) return true;
    std::ifstream in(log);
    ADD_FAILURE() << "lintra-host failed for " << name << ":\n" << in.rdbuf();
    return false;
}

// What a run of the program did: its exit status and everything it printed.
struct RunResult {
    int status = -1;
    std::string said;
};

// Runs the program's `verb` (render, save) in `folder` (relative paths are taken from
// there) with `arguments` after the plug-in, the root (folder/root) and the threads; `shell`
// goes before the program ("ulimit -f 1 && "). Quiet unless `quiet` is false.
inline RunResult RunIn(const std::filesystem::path& folder, const std::string& verb,
                       const std::string& arguments, const std::string& shell = "",
                       bool quiet = true) {
    std::ostringstream command;
    command << "cd '" << folder.string() << "' && " << shell << "'" << LNT4_HOST_PROGRAM << "' "
            << verb << " '" << LNT4_DLT_2017 << "' --root root --threads 2 "
            << (quiet ? "--quiet " : "") << arguments << " >run.log 2>&1";
    const int raw = std::system(command.str().c_str());
    RunResult run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    std::ifstream in(folder / "run.log", std::ios::binary);
    run.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// A render in `folder`, as RunIn runs it.
inline RunResult RenderIn(const std::filesystem::path& folder, const std::string& arguments,
                          const std::string& shell = "", bool quiet = true) {
    return RunIn(folder, "render", arguments, shell, quiet);
}

// A test that renders into a folder of its own (MakeRenderFolder), removed when it ends.
class FolderRenderTest : public ::testing::Test {
protected:
    FolderRenderTest(std::string prefix, int width, int height)
        : prefix(std::move(prefix)), width(width), height(height) {}

    void SetUp() override { folder = MakeRenderFolder(prefix); }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // The main picture of the scene rendered as folder/name.png; empty when the render failed.
    Picture Render(const std::string& name, const nlohmann::json& scene) {
        if (!RenderScene(folder, name, scene, width, height)) return {};
        return Read(name + ".png");
    }
    Picture Read(const std::string& file) { return ReadPicture(folder / file); }

    std::filesystem::path folder;

private:
    std::string prefix;
    int width;
    int height;
};

}  // namespace renderedpicture
