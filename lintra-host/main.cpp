// The headless host program: loads a built plug-in module through its exports, as the
// host does at start-up, and reports what it sees or renders a scene with it, lines
// included: the line effect and its line sets are made through the module's class
// descriptors and set up by parameter names, as a script would.
//
// The viewport command draws what a wireframe viewport would show through the same camera
// instead: meshes' edges and the plug-in's viewport drawings, an edited modifier's included.
//
// Exit status: 0 done, 1 failed, 2 a usage error (an option, or a name the scene lacks),
// 130 the render was interrupted (Ctrl-C before the picture was in place).

#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <algorithm>
#include <cmath>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "host/base/box3.h"
#include "host/base/debug_output.h"
#include "host/base/strings.h"
#include "host/core/command_panel.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/core/menu_manager.h"
#include "host/core/render_state.h"
#include "host/os/file_system.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/plugin_library.h"
#include "host/render/render_loop.h"
#include "host/scene/camera_object.h"
#include "host/scene/demo_scene.h"
#include "host/scene/light_object.h"
#include "host/scene/mesh.h"
#include "host/scene/mesh_select_modifier.h"
#include "host/scene/obj_scene.h"
#include "host/scene/object.h"
#include "host/scene/scene.h"
#include "host/scene/scene_description.h"
#include "host/scenefile/scene_file.h"
#include "host/scenefile/xref_scene.h"
#include "host/shade/curve_ctl.h"
#include "lintra-host/heap_setup.h"
#include "lintra-host/host_menus.h"
#include "lintra-host/interrupt.h"
#include "lintra-host/line_setup.h"
#include "lintra-host/lineset_request.h"
#include "lintra-host/param_dump.h"
#include "lintra-host/picture_file.h"
#include "lintra-host/plugin_objects.h"
#include "lintra-host/run_outputs.h"
#include "lintra-host/terminal_progress.h"
#include "lintra-host/vector_file_outputs.h"
#include "lintra-host/viewport_picture.h"

namespace {

constexpr const char* Usage =
    "usage: lintra-host info PLUGIN.dlt [--params [CLASS]] [--root DIR] [--language ID] [--quiet]\n"
    "       lintra-host render PLUGIN.dlt --scene demo|FILE.json|FILE.obj|FILE.scene\n"
    "                          --output OUT.png [--merge FILE.scene]... [--xref FILE.scene]...\n"
    "                          [--width W] [--height H] [--threads N] [--frame F]\n"
    "                          [--supersample] [--no-lines] [--lineset LINESET]...\n"
    "                          [--line-size absolute|relative] [--multithread on|off]\n"
    "                          [--root DIR] [--language ID] [--quiet]\n"
    "       lintra-host viewport PLUGIN.dlt --scene demo|FILE.json|FILE.obj|FILE.scene\n"
    "                          --output OUT.png [--edit NAME] [--merge FILE.scene]...\n"
    "                          [--xref FILE.scene]... [--width W] [--height H] [--threads N]\n"
    "                          [--frame F] [--root DIR] [--language ID] [--quiet]\n"
    "       lintra-host save PLUGIN.dlt --scene FILE.json|FILE.obj|FILE.scene --output OUT.scene\n"
    "                          [--merge FILE.scene]... [--xref FILE.scene]... [--threads N]\n"
    "                          [--no-lines] [--lineset LINESET]... [--line-size ...]\n"
    "                          [--multithread ...] [--root DIR] [--language ID] [--quiet]\n"
    "  --root DIR      an existing folder that stands for the machine's disks (default:\n"
    "                  $LINTRA_HOST_ROOT, else ~/.local/share/lintra-host, made when missing)\n"
    "  --language ID   the host's user-interface language id (1033 English, 1041 Japanese)\n"
    "  --quiet         run the host in quiet mode (no progress window, so no progress shown)\n"
    "  --params [CLASS]  info: instead of the module's summary, every class's ids, parameter\n"
    "                  blocks (ids, internal names, types, defaults, ranges, flags) and\n"
    "                  published functions; or only the class with that internal name\n"
    "  --scene S       the built-in demo scene (render only), a JSON scene description\n"
    "                  (which may also add the plug-in's effects, materials, render elements,\n"
    "                  modifiers and helpers by class name), an OBJ mesh (framed by a camera\n"
    "                  from the front) or a scene file that save wrote (with its own effects)\n"
    "  --output FILE   render, viewport: the PNG file to write (8-bit RGBA); save: the\n"
    "                  scene file\n"
    "  --edit NAME     viewport: put the first of the plug-in's modifiers on the object NAME\n"
    "                  into the modify panel (the object selected), so that it draws its\n"
    "                  gizmo or path as while it is edited\n"
    "  --merge FILE    merge a scene file into the scene (its nodes, not its effects; the line\n"
    "                  effects a line merge helper carries are merged as the helper says)\n"
    "                  (repeatable, in order)\n"
    "  --xref FILE     reference a scene file externally: its nodes render, and the line\n"
    "                  effects its line merge helper carries draw by the helper's priority\n"
    "                  (repeatable, in order)\n"
    "  --width W, --height H  image size in pixels (default 640 x 480, at most 16384)\n"
    "  --threads N     render threads, and those that read an OBJ mesh (default: the processor\n"
    "                  count)\n"
    "  --frame F       the frame to render (default 0)\n"
    "  --supersample   shade a 2 x 2 grid per pixel\n"
    "  --no-lines      render without the line effect (nor the scene's own effects)\n"
    "  --lineset LINESET  add a line set (repeatable; default: one line set with every\n"
    "                  renderable object and its default edge kinds). LINESET is a list of\n"
    "                  key=value separated by ';', list items by ',':\n"
    "                    name=TEXT          the line set's name\n"
    "                    objects=A,B | *    objects by name, or every renderable object\n"
    "                    mtls=M1,M2         materials by name (sub-materials included)\n"
    "                    visible=KINDS      edge kinds drawn as visible lines (the others off)\n"
    "                    hidden=KINDS       edge kinds drawn as hidden lines (default none)\n"
    "                  KINDS: all, none, or some of outline, openoutline, groupoutline,\n"
    "                  object, openobject, isect, selfisect, smooth, matid, normal, wire, sel.\n"
    "                  Without objects and mtls a line set takes every renderable object.\n"
    "                  e.g. --lineset 'objects=Box01;visible=outline,isect;hidden=outline'\n"
    "  --line-size absolute|relative  line widths in pixels, or relative to an image\n"
    "                  640 pixels wide (the effect's default)\n"
    "  --multithread on|off  the line effect's workers: one per processor (default) or one\n"
    "Ctrl-C aborts a render cleanly: no image is written and the exit status is 130.\n"
    "Exit status: 0 done, 1 failed, 2 usage error, 130 interrupted.\n";

constexpr int MaxImageSize = 16384;

struct Options {
    std::string command;
    std::filesystem::path plugin;
    std::optional<std::filesystem::path> root;
    std::optional<LANGID> language;
    bool quiet = false;
    // info
    bool params = false;
    std::string paramsClass;  // empty: every class
    // render
    std::string scene;
    std::filesystem::path output;
    int width = 640;
    int height = 480;
    int threads = 0;  // 0: the processor count
    int frame = 0;
    bool supersample = false;
    bool lines = true;
    bool lineOptionGiven = false;               // --lineset, --line-size or --multithread
    std::vector<std::filesystem::path> merges;  // scene files merged, in order
    std::vector<std::filesystem::path> xrefs;   // scene files referenced externally, in order
    lintrahost::LineSetup lineSetup;
    std::string renderOption;   // the first option given that only render takes
    std::string pictureOption;  // the first option given that only makes sense for a picture
    std::string shadingOption;  // the first option given that only a render's shading uses
    // viewport
    std::string edit;  // the object whose plug-in modifier is edited; empty: none
};

// The options only render and save take; info refuses them.
bool IsRenderOption(std::string_view arg) {
    for (std::string_view option :
         {"--scene", "--output", "--width", "--height", "--threads", "--frame", "--supersample",
          "--no-lines", "--lineset", "--line-size", "--multithread", "--merge", "--xref"})
        if (arg == option) return true;
    return false;
}

// The options of the render's shading and lines, which a viewport picture has not.
bool IsShadingOption(std::string_view arg) {
    for (std::string_view option :
         {"--supersample", "--no-lines", "--lineset", "--line-size", "--multithread"})
        if (arg == option) return true;
    return false;
}

// The options of the picture alone; save refuses them.
bool IsPictureOption(std::string_view arg) {
    for (std::string_view option : {"--width", "--height", "--frame", "--supersample"})
        if (arg == option) return true;
    return false;
}

// One of the words an option takes, by its index.
std::optional<int> Choice(std::string_view option, std::string_view text,
                          std::initializer_list<std::string_view> words, std::string& error) {
    int index = 0;
    for (std::string_view word : words) {
        if (text == word) return index;
        ++index;
    }
    error = std::string(option) + " takes ";
    index = 0;
    for (std::string_view word : words)
        error += (index++ == 0 ? "" : " or ") + std::string(word);
    return std::nullopt;
}

// The whole text as a decimal number: no blanks, signs other than a leading '-', or
// trailing characters, so that "12abc" or "64.5" is not read as a number it starts with.
std::optional<long long> WholeNumber(std::string_view text) {
    long long v = 0;
    const char* end = text.data() + text.size();
    auto [stop, problem] = std::from_chars(text.data(), end, v);
    if (problem != std::errc() || stop != end) return std::nullopt;
    return v;
}

// A whole number in [low, high] from an option's value.
std::optional<int> IntValue(std::string_view option, std::string_view text, int low, int high,
                            std::string& error) {
    auto v = WholeNumber(text);
    if (!v || *v < low || *v > high) {
        error = std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                std::to_string(high);
        return std::nullopt;
    }
    return static_cast<int>(*v);
}

// The scene's kind shows in its name. One of another kind is a usage error; a file of a
// known kind that is missing or broken is a failure, found when it is read.
enum class SceneKind { None, Demo, Description, Obj, SceneFile };

// What --scene names, by its value and, for files, the extension (case ignored).
SceneKind SceneKindOf(std::string_view scene) {
    if (scene == "demo") return SceneKind::Demo;
    std::string ext = std::filesystem::path(scene).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".json") return SceneKind::Description;
    if (ext == ".obj") return SceneKind::Obj;
    if (ext == ".scene") return SceneKind::SceneFile;
    return SceneKind::None;
}

// What --scene says of a name of no kind it knows.
std::string UnknownSceneKind(std::string_view scene) {
    return "--scene takes demo, a .json scene description, an .obj file or a .scene file: " +
           std::string(scene);
}

std::optional<Options> ParseOptions(const std::vector<std::string_view>& args, std::string& error) {
    Options options;
    std::vector<std::string_view> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (options.renderOption.empty() && IsRenderOption(arg)) options.renderOption = arg;
        if (options.pictureOption.empty() && IsPictureOption(arg)) options.pictureOption = arg;
        if (options.shadingOption.empty() && IsShadingOption(arg)) options.shadingOption = arg;
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) {
                error = std::string(arg) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--root") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--root takes a folder";
                return std::nullopt;
            }
            options.root = std::filesystem::path(*v);
        } else if (arg == "--language") {
            auto v = value();
            if (!v) return std::nullopt;
            auto id = WholeNumber(*v);
            if (!id || *id < 0 || *id > 0xFFFF) {
                error = "--language takes a language id such as 1033 or 1041";
                return std::nullopt;
            }
            options.language = static_cast<LANGID>(*id);
        } else if (arg == "--edit") {
            auto v = value();
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--edit takes an object's name";
                return std::nullopt;
            }
            options.edit = std::string(*v);
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--params") {
            options.params = true;
            // A class name follows only after the plug-in's path, so that
            // "info --params PLUGIN.dlt" reads as every class.
            if (positional.size() == 2 && i + 1 < args.size() && !args[i + 1].starts_with("--"))
                options.paramsClass = std::string(args[++i]);
        } else if (arg == "--supersample") {
            options.supersample = true;
        } else if (arg == "--no-lines") {
            options.lines = false;
        } else if (arg == "--lineset") {
            auto v = value();
            if (!v) return std::nullopt;
            auto request = lintrahost::ParseLinesetRequest(*v, error);
            if (!request) return std::nullopt;
            options.lineSetup.linesets.push_back(std::move(*request));
            options.lineOptionGiven = true;
        } else if (arg == "--line-size") {
            auto v = value();
            if (!v) return std::nullopt;
            // The effect's "lineSizeType": 0 absolute, 1 relative.
            auto type = Choice(arg, *v, {"absolute", "relative"}, error);
            if (!type) return std::nullopt;
            options.lineSetup.lineSizeType = *type;
            options.lineOptionGiven = true;
        } else if (arg == "--multithread") {
            auto v = value();
            if (!v) return std::nullopt;
            auto on = Choice(arg, *v, {"off", "on"}, error);
            if (!on) return std::nullopt;
            options.lineSetup.multithread = *on == 1;
            options.lineOptionGiven = true;
        } else if (arg == "--merge" || arg == "--xref") {
            auto v = value();
            if (!v) return std::nullopt;
            if (SceneKindOf(*v) != SceneKind::SceneFile) {
                error = std::string(arg) + " takes a .scene file: " + std::string(*v);
                return std::nullopt;
            }
            (arg == "--merge" ? options.merges : options.xrefs).emplace_back(*v);
        } else if (arg == "--scene" || arg == "--output") {
            auto v = value();
            if (!v) return std::nullopt;
            // One render has one scene and one picture: a second one is a mistake.
            if (arg == "--scene" ? !options.scene.empty() : !options.output.empty()) {
                error = std::string(arg) + " is given twice";
                return std::nullopt;
            }
            if (arg == "--scene") {
                if (SceneKindOf(*v) == SceneKind::None) {
                    error = UnknownSceneKind(*v);
                    return std::nullopt;
                }
                options.scene = std::string(*v);
            } else {
                options.output = std::filesystem::path(*v);
            }
        } else if (arg == "--width" || arg == "--height" || arg == "--threads" ||
                   arg == "--frame") {
            auto v = value();
            if (!v) return std::nullopt;
            std::optional<int> n;
            if (arg == "--width" || arg == "--height") {
                n = IntValue(arg, *v, 1, MaxImageSize, error);
            } else if (arg == "--threads") {
                n = IntValue(arg, *v, 1, 64, error);
            } else {
                n = IntValue(arg, *v, -100000, 100000, error);
            }
            if (!n) return std::nullopt;
            if (arg == "--width") options.width = *n;
            if (arg == "--height") options.height = *n;
            if (arg == "--threads") options.threads = *n;
            if (arg == "--frame") options.frame = *n;
        } else if (arg.starts_with("--")) {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2 || (positional[0] != "info" && positional[0] != "render" &&
                                   positional[0] != "viewport" && positional[0] != "save")) {
        error =
            "expected: info PLUGIN.dlt, render PLUGIN.dlt, viewport PLUGIN.dlt or save "
            "PLUGIN.dlt";
        return std::nullopt;
    }
    if (positional[1].empty()) {
        error = "the plug-in path is empty";
        return std::nullopt;
    }
    if (positional[0] == "info" && !options.renderOption.empty()) {
        error = "info takes no " + options.renderOption + ": it is a render option";
        return std::nullopt;
    }
    if (positional[0] != "info" && (options.scene.empty() || options.output.empty())) {
        error = std::string(positional[0]) + " needs --scene and --output";
        return std::nullopt;
    }
    if (positional[0] == "save") {
        if (!options.pictureOption.empty()) {
            error = "save takes no " + options.pictureOption + ": it sets up the picture";
            return std::nullopt;
        }
        if (SceneKindOf(options.output.string()) != SceneKind::SceneFile) {
            error = "save writes a .scene file: " + options.output.string();
            return std::nullopt;
        }
        if (SceneKindOf(options.scene) == SceneKind::Demo) {
            error = "save cannot write the demo scene: its objects are not stored in scene files";
            return std::nullopt;
        }
    }
    if (positional[0] == "viewport" && !options.shadingOption.empty()) {
        error = "viewport takes no " + options.shadingOption + ": it draws no shading nor lines";
        return std::nullopt;
    }
    if (!options.edit.empty() && positional[0] != "viewport") {
        error = "--edit belongs to viewport";
        return std::nullopt;
    }
    if (options.params && positional[0] != "info") {
        error = "--params belongs to info";
        return std::nullopt;
    }
    if (!options.lines && options.lineOptionGiven) {
        error = "--no-lines takes no --lineset, --line-size or --multithread";
        return std::nullopt;
    }
    options.command = positional[0];
    options.plugin = std::filesystem::path(positional[1]);
    return options;
}

std::string Hex(unsigned long v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", v);
    return text;
}

std::string Text(const wchar_t* s) {
    return s ? host::ToUtf8(s) : std::string("(none)");
}

// The plug-in module's absolute path, or the path as given when the current folder is gone.
std::filesystem::path PluginPath(const std::filesystem::path& plugin) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(plugin, ec);
    return ec ? plugin : path;
}

// The options' plug-in module, or null after saying on stderr why it cannot be loaded.
std::unique_ptr<host::PluginLibrary> LoadPluginOrSayWhy(const Options& options) {
    std::string error;
    auto library = host::PluginLibrary::Load(PluginPath(options.plugin), error);
    if (!library) std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
    return library;
}

// Every class's stored data, or one class's by its internal name; status 2 when the module
// has no class of that name.
int PrintParams(host::PluginLibrary& library, const std::string& className) {
    bool found = false;
    auto print = [&](ClassDesc* cd, bool listed) {
        if (!className.empty() && (!cd->InternalName() || Text(cd->InternalName()) != className))
            return;
        std::fputs(lintrahost::DescribeClassParams(cd, listed).c_str(), stdout);
        found = true;
    };
    std::vector<ClassDesc*> listed;
    for (int i = 0; i < library.NumberClasses(); ++i)
        if (ClassDesc* cd = library.ClassDescAt(i)) {
            listed.push_back(cd);
            print(cd, true);
        }
    // Classes the module makes only for its own objects still store blocks in scenes.
    for (ClassDesc2* cd : ClassDesc2::Alive())
        if (cd->HInstance() == library.Instance() && cd->NumParamBlockDescs() > 0 &&
            std::find(listed.begin(), listed.end(), cd) == listed.end())
            print(cd, false);
    library.Unload();
    if (!found && !className.empty()) {
        std::fprintf(stderr, "lintra-host: no class named \"%s\"\n", className.c_str());
        return 2;
    }
    return 0;
}

int RunInfo(const Options& options) {
    // As in the host, plug-ins load before its menu bar exists, and start-up follows.
    host::SetMenuBarReady(false);
    auto library = LoadPluginOrSayWhy(options);
    if (!library) return 1;
    host::SimulateStartup();
    if (options.params) return PrintParams(*library, options.paramsClass);
    std::printf("description: %s\n", Text(library->Exports().LibDescription()).c_str());
    std::printf("version: %s\n", Hex(library->Version()).c_str());
    int count = library->NumberClasses();
    std::printf("classes: %d\n", count);
    for (int i = 0; i < count; ++i) {
        ClassDesc* cd = library->ClassDescAt(i);
        if (!cd) continue;
        Class_ID id = cd->ClassID();
        std::printf("%2d  (%s, %s)  superclass %s  %s  \"%s\"\n", i, Hex(id.PartA()).c_str(),
                    Hex(id.PartB()).c_str(), Hex(cd->SuperClassID()).c_str(),
                    Text(cd->InternalName()).c_str(), Text(cd->ClassName()).c_str());
    }
    std::fputs(DescribeHostMenus(library->Instance()).c_str(), stdout);
    library->Unload();
    return 0;
}

// The world box of the renderable geometry under the root at t.
Box3 SceneBounds(TimeValue t) {
    Box3 box;
    host::WalkNodes(host::SceneRoot(), [&](INode* node) {
        if (!node->GetObjectRef()) return;
        ObjectState os = node->EvalWorldState(t);
        if (!os.obj || os.obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return;
        BOOL needDelete = FALSE;
        Mesh* mesh = static_cast<GeomObject*>(os.obj)->GetRenderMesh(t, node, needDelete);
        if (!mesh) return;
        Matrix3 tm = os.GetTM() ? *os.GetTM() : Matrix3();
        box += mesh->getBoundingBox(&tm);
        if (needDelete) delete mesh;
    });
    return box;
}

// A camera looking at the loaded mesh from the front (-Y, a little above) so that it fills
// the view, and a light above the camera.
void FrameMesh(TimeValue t) {
    Box3 box = SceneBounds(t);
    if (box.IsEmpty()) return;
    Point3 centre = box.Center();
    float radius = std::max(Length(box.pmax - box.pmin) * 0.5f, 1e-3f);
    constexpr float Fov = 0.7853982f;  // 45 degrees
    float distance = radius / std::sin(Fov * 0.5f) * 1.1f;
    Point3 dir = Normalize(Point3(0.0f, -1.0f, 0.35f));
    Point3 eye = centre + dir * distance;
    // Camera axes: Z points back at the eye, X to the right, Y up.
    Point3 z = dir;
    Point3 x = Normalize(CrossProd(Point3(0.0f, 0.0f, 1.0f), z));
    Point3 y = CrossProd(z, x);
    INode* cameraNode = host::CreateNode(L"Camera");
    auto* camera = new CameraObject;
    camera->SetFOV(Fov);
    camera->SetTDist(distance);
    cameraNode->SetObjectRef(camera);
    cameraNode->SetNodeTM(t, Matrix3(x, y, z, eye));
    host::SetRenderCameraNode(cameraNode);
    INode* lightNode = host::CreateNode(L"Light");
    lightNode->SetObjectRef(new LightObject(LightKind::Omni));
    lightNode->SetNodeTM(t, TransMatrix(eye + Point3(-radius, 0.0f, radius * 2.0f)));
}

// A JSON description's plug-in objects are made and checked after its scene is built (they
// name its nodes and materials) and answered in `objects`, not yet placed. OBJ files are read
// on threadCount threads (0: the processor count), telling `progress` how far they are and
// stopping when it answers stop.
bool BuildScene(const std::string& scene, TimeValue t, int threadCount,
                std::unique_ptr<lintrahost::PluginObjects>& objects, std::string& error,
                CheckAbortCallback& progress) {
    const std::filesystem::path path(scene);
    switch (SceneKindOf(scene)) {
        case SceneKind::Demo:
            host::BuildDemoScene();
            return true;
        case SceneKind::Description: {
            nlohmann::json part;
            if (!host::LoadSceneDescription(path, error, {}, lintrahost::PluginObjectKeys, &part,
                                            threadCount, &progress))
                return false;
            try {
                objects = std::make_unique<lintrahost::PluginObjects>(part, path.parent_path());
            } catch (const lintrahost::DescriptionFault& fault) {
                error = "bad scene description \"" + scene + "\": " + fault.Text();
                return false;
            } catch (const lintrahost::BuildInterrupted&) {
                error = "render aborted";
                return false;
            }
            return true;
        }
        case SceneKind::Obj: {
            std::vector<INode*> nodes;
            if (!host::LoadObjFile(path, Matrix3(), nodes, error, {}, threadCount, &progress))
                return false;
            FrameMesh(t);
            return true;
        }
        case SceneKind::SceneFile:
            return host::LoadSceneFile(path, error);
        case SceneKind::None:
            break;
    }
    // The options refuse other names; kept for a caller that did not check.
    error = UnknownSceneKind(scene);
    return false;
}

// The pictures of the description's render elements: their files are made before the
// render, so that a bad path fails before a long render, and written from the completed one.
struct ElementPicture {
    int index = 0;
    std::filesystem::path png;
    std::unique_ptr<lintrahost::PictureFile> file;
};

bool CreateElementPictures(const std::vector<lintrahost::ElementOutput>& outputs,
                           std::vector<ElementPicture>& pictures, std::string& error) {
    for (const lintrahost::ElementOutput& element : outputs) {
        auto file = lintrahost::PictureFile::Create(element.png, error);
        if (!file) return false;
        pictures.push_back({element.index, element.png, std::move(file)});
    }
    return true;
}

bool WriteElementPictures(std::vector<ElementPicture>& pictures, const host::RenderResult& result,
                          int threadCount, std::vector<std::string>& reports, std::string& error) {
    for (ElementPicture& picture : pictures) {
        const auto index = static_cast<std::size_t>(picture.index);
        const Bitmap* image =
            index < result.elements.size() ? result.elements[index].get() : nullptr;
        if (!image) {
            error = "render element " + std::to_string(picture.index) + " made no image for " +
                    picture.png.string();
            return false;
        }
        if (!picture.file->Write(*image, error, threadCount)) return false;
        reports.push_back("wrote " + picture.png.string() + " (" + std::to_string(image->Width()) +
                          " x " + std::to_string(image->Height()) + ")");
    }
    return true;
}

// Files the run reads by other means than the host's file calls: the plug-in module and the
// scene files.
std::vector<std::filesystem::path> OtherInputs(const Options& options) {
    std::vector<std::filesystem::path> inputs{options.plugin};
    if (SceneKindOf(options.scene) == SceneKind::SceneFile) inputs.emplace_back(options.scene);
    inputs.insert(inputs.end(), options.merges.begin(), options.merges.end());
    inputs.insert(inputs.end(), options.xrefs.begin(), options.xrefs.end());
    return inputs;
}

// The line effect the options set up, unless the scene brings its own effects or the run
// draws no lines: 0, or the exit status after saying why.
int AddDefaultLineEffect(const Options& options, bool ownEffects) {
    if (!options.lines || ownEffects) return 0;
    std::string error;
    auto added = lintrahost::AddLineEffect(options.lineSetup, error);
    if (added == lintrahost::LineSetupResult::Added) return 0;
    std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
    return added == lintrahost::LineSetupResult::UnknownName ? 2 : 1;
}

// A loaded scene file's effects are its own, as a description's listed effects are: they
// leave no place for the line options, and --no-lines takes them out. 0, or 2 after saying
// why the options do not fit.
int ApplyLineOptionsToSceneFile(const Options& options, bool& ownEffects) {
    Interface* core = GetCOREInterface();
    ownEffects = core->NumEffects() > 0;
    if (ownEffects && options.lineOptionGiven) {
        std::fprintf(stderr,
                     "lintra-host: the scene file holds its own effects; "
                     "--lineset, --line-size and --multithread set up the default one\n");
        return 2;
    }
    if (!options.lines)
        while (core->NumEffects() > 0)
            core->DeleteEffect(core->NumEffects() - 1);
    return 0;
}

// Puts the description's objects into the built scene, then merges the --merge files and
// references the --xref files, in order: 0, or the exit status after saying why.
// `ownEffects` says whether the scene brings its own effects (its description's or a scene
// file's), which leaves no place for the default line effect.
int AddToScene(const Options& options, std::unique_ptr<lintrahost::PluginObjects> objects,
               std::vector<lintrahost::ElementOutput>& elementOutputs, bool& ownEffects) {
    ownEffects = objects && objects->ListsEffects();
    if (SceneKindOf(options.scene) == SceneKind::SceneFile)
        if (int status = ApplyLineOptionsToSceneFile(options, ownEffects); status != 0)
            return status;
    if (objects) {
        if (objects->ListsEffects() && options.lineOptionGiven) {
            std::fprintf(stderr,
                         "lintra-host: the scene description lists its own effects; "
                         "--lineset, --line-size and --multithread set up the default one\n");
            return 2;
        }
        elementOutputs = objects->Place(options.lines);
        objects.reset();
    }
    std::string error;
    bool added = true;
    for (const std::filesystem::path& file : options.merges)
        added = added && host::MergeSceneFile(file, error);
    for (const std::filesystem::path& file : options.xrefs)
        added = added && host::XRefSceneFile(file, file.filename().wstring(), error);
    if (added) return 0;
    std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
    return 1;
}

// Every file the render writes, each a different file and none a file the run reads (the
// plug-in module among them): 0, or 2 after saying which clash.
int CheckOutputFiles(const Options& options,
                     const std::vector<lintrahost::ElementOutput>& elementOutputs,
                     const std::vector<lintrahost::VectorFileOutput>& vectorOutputs,
                     lintrahost::RunOutputs& outputs) {
    std::string error;
    bool ok = outputs.Add(options.output, "--output", error);
    for (const lintrahost::ElementOutput& element : elementOutputs)
        ok = ok &&
             outputs.Add(element.png, "render element " + std::to_string(element.index), error);
    for (const lintrahost::VectorFileOutput& vector : vectorOutputs)
        ok = ok && outputs.Add(vector.file, vector.Role(), error);
    ok = ok && outputs.CheckNoneIsRead(OtherInputs(options), error);
    if (ok) return 0;
    std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
    return 2;
}

// The vector files of the file output effects, which the plug-in writes into their
// temporary files.
using VectorFiles = std::vector<lintrahost::RedirectedVectorFile>;

// `otherFiles`: the output files made before.
bool RedirectVectorFiles(const std::vector<lintrahost::VectorFileOutput>& outputs,
                         std::size_t otherFiles, VectorFiles& files, std::string& error) {
    // Checked first: a vector file that cannot be redirected would be written in place.
    if (otherFiles + outputs.size() > lintrahost::MaxFilesToRemoveOnKill) {
        error = "too many output files: at most " +
                std::to_string(lintrahost::MaxFilesToRemoveOnKill) + " are written in one run";
        return false;
    }
    for (const lintrahost::VectorFileOutput& output : outputs) {
        error.clear();
        auto redirected = lintrahost::RedirectVectorFile(output, error);
        if (!error.empty()) return false;
        if (redirected.file) files.push_back(std::move(redirected));
    }
    return true;
}

constexpr int InterruptedStatus = 130;  // 128 + SIGINT, as shells report it

// What the plug-in said on the debug channel during the render, its channel for failures
// that do not stop a render (a vector file that cannot be written): on stderr once the
// progress line is gone. Vector files are named as the scene names them, not by the
// temporary names they are written to.
void ReportPluginMessages(const VectorFiles& vectorFiles) {
    for (std::string record : host::DebugOutputRecords()) {
        record = lintrahost::WithOwnNames(std::move(record), vectorFiles);
        while (!record.empty() && (record.back() == '\n' || record.back() == '\r'))
            record.pop_back();
        if (!record.empty()) std::fprintf(stderr, "lintra-host: plug-in: %s\n", record.c_str());
    }
    host::ResetDebugOutput();
}

// Renders into the pictures' temporary files (the main one, then those of the render
// elements and the vector files, which it adds); on success `reports` say what was written.
int Render(const Options& options, lintrahost::PictureFile& picture,
           std::vector<ElementPicture>& elementPictures, VectorFiles& vectorFiles,
           std::vector<std::string>& reports) {
    const TimeValue t = options.frame * GetTicksPerFrame();
    std::string error;
    std::unique_ptr<lintrahost::PluginObjects> objects;
    const bool interactive = isatty(STDERR_FILENO) != 0;
    bool built = false;
    {
        lintrahost::TerminalProgress progress(stderr, interactive);
        lintrahost::InterruptAbortCallback reading(options.quiet ? nullptr : &progress);
        built = BuildScene(options.scene, t, options.threads, objects, error, reading);
    }
    if (!built) {
        const bool interrupted = lintrahost::Interrupted();
        std::fprintf(stderr, "lintra-host: %s\n", interrupted ? "render aborted" : error.c_str());
        return interrupted ? InterruptedStatus : 1;
    }
    std::vector<lintrahost::ElementOutput> elementOutputs;
    bool ownEffects = false;
    if (int status = AddToScene(options, std::move(objects), elementOutputs, ownEffects);
        status != 0)
        return status;
    const std::vector<lintrahost::VectorFileOutput> vectorOutputs =
        lintrahost::FindVectorFileOutputs(t);
    lintrahost::RunOutputs outputs;
    if (int status = CheckOutputFiles(options, elementOutputs, vectorOutputs, outputs); status != 0)
        return status;
    if (!CreateElementPictures(elementOutputs, elementPictures, error) ||
        !RedirectVectorFiles(vectorOutputs, 1 + elementPictures.size(), vectorFiles, error)) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 1;
    }
    if (int status = AddDefaultLineEffect(options, ownEffects); status != 0) return status;
    host::RenderOptions render;
    render.width = options.width;
    render.height = options.height;
    render.start = render.end = t;
    render.threadCount = options.threads > 0
                             ? options.threads
                             : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    render.supersample = options.supersample;
    host::RenderResult result;
    {
        lintrahost::TerminalProgress progress(stderr, interactive);
        lintrahost::InterruptAbortCallback abort(options.quiet ? nullptr : &progress);
        render.abort = &abort;
        lintrahost::InterruptWatcher watcher;
        result = host::RenderScene(render);
        render.abort = nullptr;
    }
    ReportPluginMessages(vectorFiles);
    // A Ctrl-C after the render's last check still means: no picture.
    const bool interrupted = lintrahost::Interrupted();
    if (!result.completed || interrupted) {
        std::fprintf(stderr, "lintra-host: %s\n",
                     interrupted ? "render aborted" : result.error.c_str());
        return interrupted ? InterruptedStatus : 1;
    }
    // Files the render itself read (settings the plug-in reads late) are inputs too.
    if (!outputs.CheckNoneIsRead(OtherInputs(options), error)) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 2;
    }
    if (!picture.Write(*result.output, error, options.threads)) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 1;
    }
    reports.push_back("wrote " + options.output.string() + " (" +
                      std::to_string(result.output->Width()) + " x " +
                      std::to_string(result.output->Height()) + ")");
    if (!WriteElementPictures(elementPictures, result, options.threads, reports, error)) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 1;
    }
    // A file the plug-in did not write is dropped: the one in place stays.
    for (lintrahost::RedirectedVectorFile& vector : vectorFiles)
        if (!vector.file->AdoptReplacedTemporary()) vector.file.reset();
    return 0;
}

// Clears what the render made while the plug-in's code is still loaded, then unloads it,
// also when an exception passes.
class LoadedPlugin {
public:
    explicit LoadedPlugin(std::unique_ptr<host::PluginLibrary> library)
        : library(std::move(library)) {}
    ~LoadedPlugin() {
        // The edited modifier ends its editing while its node is there.
        host::ResetCommandPanel();
        host::ResetScene();
        host::ResetRenderState();
        library->Unload();
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

private:
    std::unique_ptr<host::PluginLibrary> library;
};

// The picture is written before the clean-up and put in place after it, so a Ctrl-C at any
// point before success is reported leaves no picture.
int RenderToFile(const Options& options) {
    std::string error;
    // Made first: a bad output path fails before a long render.
    auto picture = lintrahost::PictureFile::Create(options.output, error);
    if (!picture) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 1;
    }
    // A relative path the scene gives the plug-in (a file output's "fileName") lands next
    // to the picture; the picture's folder exists, as making its file showed.
    std::error_code ec;
    host::SetCurrentFolder(std::filesystem::absolute(options.output, ec).parent_path());
    host::CaptureDebugOutput();
    auto library = LoadPluginOrSayWhy(options);
    if (!library) return 1;
    std::vector<ElementPicture> elementPictures;
    VectorFiles vectorFiles;
    std::vector<std::string> reports;
    int status = 0;
    {
        LoadedPlugin plugin(std::move(library));
        status = Render(options, *picture, elementPictures, vectorFiles, reports);
    }
    if (status != 0) return status;
    std::vector<lintrahost::PictureFile*> files{picture.get()};
    for (ElementPicture& element : elementPictures)
        files.push_back(element.file.get());
    for (const lintrahost::RedirectedVectorFile& vector : vectorFiles)
        if (vector.file) files.push_back(vector.file.get());
    switch (lintrahost::PictureFile::PublishAllUnlessInterrupted(files, error)) {
        case lintrahost::PictureFile::Outcome::Published:
            for (const std::string& report : reports)
                std::printf("%s\n", report.c_str());
            return 0;
        case lintrahost::PictureFile::Outcome::Interrupted:
            std::fprintf(stderr, "lintra-host: render aborted\n");
            return InterruptedStatus;
        case lintrahost::PictureFile::Outcome::Failed:
            break;
    }
    std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
    return 1;
}

// The one output file of save and viewport, refused when the run reads it, and made before
// the scene is built so that an output that cannot be written fails first: 0, or the exit
// status after saying why. `outputs` keeps it for the check after the build.
int CreateOutputFile(const Options& options, lintrahost::RunOutputs& outputs,
                     std::unique_ptr<lintrahost::PictureFile>& file) {
    std::string error;
    if (!outputs.Add(options.output, "--output", error) ||
        !outputs.CheckNoneIsRead(OtherInputs(options), error)) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 2;
    }
    file = lintrahost::PictureFile::Create(options.output, error);
    if (file) return 0;
    std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
    return 1;
}

// The description's own files, read while the scene was built, are inputs too: 0, or 2
// after saying which one the run would write.
int CheckOutputIsNotRead(const Options& options, const lintrahost::RunOutputs& outputs) {
    std::string error;
    if (outputs.CheckNoneIsRead(OtherInputs(options), error)) return 0;
    std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
    return 2;
}

// Builds the scene at t without a progress line: the description's objects, then the merged
// and referenced scene files. 0, or the exit status after saying why; `ownEffects` as
// AddToScene answers it.
int BuildWholeScene(const Options& options, TimeValue t, bool& ownEffects) {
    std::string error;
    std::unique_ptr<lintrahost::PluginObjects> objects;
    lintrahost::InterruptAbortCallback reading(nullptr);
    if (!BuildScene(options.scene, t, options.threads, objects, error, reading)) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 1;
    }
    std::vector<lintrahost::ElementOutput> elementOutputs;
    return AddToScene(options, std::move(objects), elementOutputs, ownEffects);
}

// Builds the scene as render does (description objects, merged and referenced scene files,
// the default line effect) and writes it as a scene file.
int SaveScene(const Options& options) {
    lintrahost::RunOutputs outputs;
    std::unique_ptr<lintrahost::PictureFile> file;
    if (int status = CreateOutputFile(options, outputs, file); status != 0) return status;
    std::string error;
    auto library = LoadPluginOrSayWhy(options);
    if (!library) return 1;
    LoadedPlugin plugin(std::move(library));
    bool ownEffects = false;
    if (int status = BuildWholeScene(options, 0, ownEffects); status != 0) return status;
    if (int status = AddDefaultLineEffect(options, ownEffects); status != 0) return status;
    if (int status = CheckOutputIsNotRead(options, outputs); status != 0) return status;
    std::vector<std::uint8_t> bytes;
    if (!host::SaveSceneBytes(bytes, error) || !file->WriteBytes(bytes, error) ||
        file->PublishUnlessInterrupted(error) != lintrahost::PictureFile::Outcome::Published) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%zu bytes)\n", options.output.string().c_str(), bytes.size());
    return 0;
}

// Builds the scene as render does, without the default line effect (a viewport shows no
// effects), and writes the wireframe viewport picture the render camera sees.
int DrawViewportToFile(const Options& options) {
    lintrahost::RunOutputs outputs;
    std::unique_ptr<lintrahost::PictureFile> picture;
    if (int status = CreateOutputFile(options, outputs, picture); status != 0) return status;
    std::string error;
    auto library = LoadPluginOrSayWhy(options);
    if (!library) return 1;
    const host::PluginLibrary& module = *library;
    const TimeValue t = options.frame * GetTicksPerFrame();
    std::unique_ptr<Bitmap> image;
    {
        LoadedPlugin plugin(std::move(library));
        // Drawings of the render frame (a switch point's frame) take the picture's shape.
        host::SetRendImageAspect(static_cast<float>(options.width) /
                                 static_cast<float>(options.height));
        bool ownEffects = false;
        if (int status = BuildWholeScene(options, t, ownEffects); status != 0) return status;
        if (!options.edit.empty() && !lintrahost::EditPluginModifier(options.edit, module, error)) {
            std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
            return 2;
        }
        image = lintrahost::DrawViewportPicture(lintrahost::ViewportLines(t), t, options.width,
                                                options.height);
        if (int status = CheckOutputIsNotRead(options, outputs); status != 0) return status;
    }
    if (!picture->Write(*image, error, options.threads) ||
        picture->PublishUnlessInterrupted(error) != lintrahost::PictureFile::Outcome::Published) {
        std::fprintf(stderr, "lintra-host: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", options.output.string().c_str(), image->Width(),
                image->Height());
    return 0;
}

int RunRender(const Options& options) {
    lintrahost::InstallInterruptHandler();
    // A file-size limit then fails the write, which is reported and cleaned up, instead of
    // killing the program with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    const int status = RenderToFile(options);
    lintrahost::RemoveInterruptHandler();
    return status;
}

// The default root in the system's temporary folder, where another user could have made it
// first (and so read or plant the plug-in's settings): only a folder of this user's that no
// one else can open is taken, and a new one is made so. Answers 0, or 1 after saying why.
int UsePrivateRootFolder(const std::filesystem::path& root) {
    const bool made = mkdir(root.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        std::fprintf(stderr, "lintra-host: cannot make the root folder %s: %s\n", root.c_str(),
                     std::strerror(errno));
        return 1;
    }
    struct stat info {};
    if (lstat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0) {
        std::fprintf(stderr,
                     "lintra-host: the root folder %s is in the shared temporary folder and is "
                     "not a folder of yours that only you can open; set HOME or "
                     "LINTRA_HOST_ROOT, or give --root\n",
                     root.c_str());
        return 1;
    }
    if (made) std::fprintf(stderr, "lintra-host: made the root folder %s\n", root.c_str());
    host::SetFileSystemRoot(root);
    return 0;
}

// Points the host's disks at the root folder. An explicit --root must be an existing
// folder, since a typo would otherwise start a new, empty disk; the default root is made on
// first use. Answers 0, or the exit status after saying why.
int UseRootFolder(const std::optional<std::filesystem::path>& explicitRoot) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = fs::absolute(explicitRoot ? *explicitRoot : host::FileSystemRoot(), ec);
    if (ec) {
        std::fprintf(stderr, "lintra-host: no root folder: %s\n", ec.message().c_str());
        return 1;
    }
    if (!explicitRoot && host::FileSystemRootIsInTemporaryFolder())
        return UsePrivateRootFolder(root);
    const fs::file_type type = fs::status(root, ec).type();
    if (type == fs::file_type::directory) {
        host::SetFileSystemRoot(root);
        return 0;
    }
    // Options are usage errors; a default root from the environment is a failure.
    const int badStatus = explicitRoot ? 2 : 1;
    const char* from = explicitRoot ? "--root" : "the root folder";
    if (type != fs::file_type::not_found) {
        const std::string why = ec ? ": " + ec.message() : " is not a folder";
        std::fprintf(stderr, "lintra-host: %s %s%s\n", from, root.c_str(), why.c_str());
        return badStatus;
    }
    if (explicitRoot) {
        std::fprintf(stderr, "lintra-host: --root %s does not exist\n", root.c_str());
        return 2;
    }
    if (!fs::create_directories(root, ec) || ec) {
        std::fprintf(stderr, "lintra-host: cannot make the root folder %s: %s\n", root.c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::fprintf(stderr, "lintra-host: made the root folder %s\n", root.c_str());
    host::SetFileSystemRoot(root);
    return 0;
}

// A usage error says what is wrong and where the help is, not the whole help.
int UsageError(const std::string& error) {
    std::fprintf(stderr, "lintra-host: %s\nTry 'lintra-host --help' for the options.\n",
                 error.c_str());
    return 2;
}

// argv: the program's own arguments, for the heap restart.
int Run(const std::vector<std::string_view>& args, char** argv) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    std::string error;
    std::optional<Options> options = ParseOptions(args, error);
    if (!options) return UsageError(error);
    // Only a render fills enough fresh memory to gain from the heap settings; the rest of
    // the program runs as it started.
    if (options->command == "render") lintrahost::RestartWithHeapSettings(argv);
    if (int status = UseRootFolder(options->root); status != 0) return status;
    if (options->language) host::SetHostLanguage(*options->language);
    host::SetQuietMode(options->quiet);
    // The host's own classes, which plug-ins create by id: a brush detail makes its
    // reduction curves so. Scene descriptions select sub-objects through the mesh select
    // modifier.
    host::RegisterCurveControlClass();
    host::RegisterMeshSelectClass();
    if (options->command == "save") return SaveScene(*options);
    if (options->command == "viewport") return DrawViewportToFile(*options);
    return options->command == "render" ? RunRender(*options) : RunInfo(*options);
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing may end the program uncaught: a file-system call that throws is a failure.
    try {
        return Run(std::vector<std::string_view>(argv + 1, argv + argc), argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lintra-host: %s\n", e.what());
    }
    return 1;
}
