// The headless host program: loads a built plug-in module through its exports, as the
// host does at start-up, and reports what it sees or renders a scene with it, lines
// included: the line effect and its line sets are made through the module's class
// descriptors and set up by parameter names, as a script would.
//
// The viewport command draws what a wireframe viewport would show through the same camera
// instead: meshes' edges and the plug-in's viewport drawings, an edited modifier's included.
//
// Exit status: 0 done, 1 failed, 2 a usage error (an option, or a name the scene lacks),
// 128 + the signal when the run was interrupted before its file was in place (130 for
// Ctrl-C, 143 for SIGTERM, 129 for a hang-up).

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <span>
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
#include "host/base/nearest_name.h"
#include "host/base/strings.h"
#include "host/base/system.h"
#include "host/core/command_panel.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/core/menu_manager.h"
#include "host/core/render_state.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/plugin_library.h"
#include "host/render/render_effect.h"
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
#include "host/scene/simple_camera.h"
#include "host/scene/xref_object.h"
#include "host/scenefile/scene_file.h"
#include "host/scenefile/xref_scene.h"
#include "host/shade/curve_ctl.h"
#include "host/win/message_box.h"
#include "lintra-host/command_line.h"
#include "lintra-host/host_menus.h"
#include "lintra-host/interrupt.h"
#include "lintra-host/line_setup.h"
#include "lintra-host/lineset_request.h"
#include "lintra-host/object_builder.h"
#include "lintra-host/param_by_name.h"
#include "lintra-host/param_dump.h"
#include "lintra-host/picture_file.h"
#include "lintra-host/plugin_objects.h"
#include "lintra-host/resource_limits.h"
#include "lintra-host/run_outputs.h"
#include "lintra-host/shown_text.h"
#include "lintra-host/terminal_progress.h"
#include "lintra-host/vector_file_outputs.h"
#include "lintra-host/viewport_picture.h"

namespace {

using lintrahost::Command;
using lintrahost::Options;
using lintrahost::SceneKind;
using lintrahost::SceneKindOf;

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
    if (!library) lintrahost::Say(error);
    return library;
}

// A module whose objects outlive the run stays loaded, so nothing runs in unmapped code; but
// it is a fault of the run, and said.
void UnloadPlugin(host::PluginLibrary& library) {
    library.Unload();
    if (const std::string left = library.LeftAliveText(); !left.empty()) lintrahost::Warn(left);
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
    // The host's own classes that descriptions place (its mesh select modifier), by name.
    if (!found && !className.empty())
        if (ClassDesc* cd = lintrahost::FindClassByName(className)) {
            std::fputs(lintrahost::DescribeClassParams(cd, true).c_str(), stdout);
            found = true;
        }
    const std::string hint =
        found || className.empty() ? "" : host::DidYouMean(className, lintrahost::ClassNames());
    UnloadPlugin(library);
    if (!found && !className.empty()) {
        lintrahost::Say("no class named \"" + className + "\"" + hint);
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
    UnloadPlugin(*library);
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
    auto* cameraNode = host::CreateNode(L"Camera");
    auto* camera = new host::SimpleCamera;
    camera->SetFOV(Fov);
    camera->SetTDist(distance);
    cameraNode->SetObjectRef(camera);
    cameraNode->SetNodeTM(t, Matrix3(x, y, z, eye));
    host::SetRenderCameraNode(cameraNode);
    auto* lightNode = host::CreateNode(L"Light");
    lightNode->SetObjectRef(new LightObject(LightKind::Omni));
    lightNode->SetNodeTM(t, TransMatrix(eye + Point3(-radius, 0.0f, radius * 2.0f)));
}

// A JSON description's plug-in objects are made and checked after its scene is built (they
// name its nodes and materials) and answered in `objects`, not yet placed; the files they
// write are taken from `outputFolder` when relative. OBJ files are read
// on threadCount threads (0: the processor count), telling `progress` how far they are and
// stopping when it answers stop.
bool ReadScene(const std::string& scene, TimeValue t, int threadCount,
               std::unique_ptr<lintrahost::PluginObjects>& objects, std::string& error,
               CheckAbortCallback& progress, const std::filesystem::path& outputFolder) {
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
            lintrahost::SignalAtPhase(lintrahost::RunPhase::MakeObjects);
            try {
                const bool built = lintrahost::BuildUnlessInterrupted([&] {
                    objects = std::make_unique<lintrahost::PluginObjects>(part, path.parent_path(),
                                                                          outputFolder);
                });
                // The run's end names the interruption.
                if (!built) return false;
                for (const std::string& warning : objects->Warnings())
                    lintrahost::Warn("\"" + scene + "\": " + warning);
            } catch (const lintrahost::DescriptionFault& fault) {
                error = "bad scene description \"" + scene + "\": " + fault.Text();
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
    error = lintrahost::UnknownSceneKind(scene);
    return false;
}

// Memory that runs out while a file is read is told for that file: the picture's size,
// which a failure of the whole run names, has nothing to do with it.
std::string OutOfMemoryReading(const std::bad_alloc& e, const std::filesystem::path& file) {
    return lintrahost::DescribeFailure(e, "reading \"" + file.string() + "\"");
}

// ReadScene, with memory that runs out said for the scene's file.
bool BuildScene(const std::string& scene, TimeValue t, int threadCount,
                std::unique_ptr<lintrahost::PluginObjects>& objects, std::string& error,
                CheckAbortCallback& progress, const std::filesystem::path& outputFolder) {
    try {
        return ReadScene(scene, t, threadCount, objects, error, progress, outputFolder);
    } catch (const std::bad_alloc& e) {
        error = OutOfMemoryReading(e, scene);
        return false;
    }
}

// Where a description's relative outputs go: beside the run's own output, where its command
// line points, never beside the description (whose folder may hold what it should not
// touch).
std::filesystem::path OutputFolder(const Options& options) {
    std::error_code ec;
    const std::filesystem::path output = std::filesystem::absolute(options.output, ec);
    return ec ? options.output.parent_path() : output.parent_path();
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

// The settings files the description's objects save, made before the render as the element
// pictures are, and written from the objects once the render completed; one entry per
// output, null for a file that cannot be written, which is told and left out.
using SettingsPictures = std::vector<std::unique_ptr<lintrahost::PictureFile>>;

void CreateSettingsPictures(const std::vector<lintrahost::SettingsFileOutput>& outputs,
                            SettingsPictures& pictures) {
    for (const lintrahost::SettingsFileOutput& output : outputs) {
        std::string cannot;
        auto file = lintrahost::PictureFile::Create(output.File(), cannot);
        if (!file)
            lintrahost::Warn(lintrahost::SideFileNotWritten(output.Role(), output.Name(), cannot));
        pictures.push_back(std::move(file));
    }
}

// A file the run writes beside its picture, or in a folder below it, is named as the picture
// is: relative when --output was given so.
std::filesystem::path ShownPath(const std::filesystem::path& file, const Options& options) {
    std::error_code ec;
    const std::filesystem::path pictureFolder =
        std::filesystem::absolute(options.output, ec).lexically_normal().parent_path();
    if (ec) return file;
    const std::filesystem::path below = file.lexically_relative(pictureFolder);
    if (below.empty() || *below.begin() == "..") return file;
    return options.output.parent_path() / below;
}

// The objects write their settings files over the temporary files made for them. A file an
// object did not replace is not whole: it is told and dropped, and the file there stays as
// it was; the rest of the run goes on.
void WriteSettingsFiles(const Options& options,
                        const std::vector<lintrahost::SettingsFileOutput>& outputs,
                        SettingsPictures& pictures, std::vector<std::string>& reports) {
    // What the plug-in says of a failed write is its debug channel's, heard from here on.
    host::CaptureDebugOutput();
    for (std::size_t i = 0; i < outputs.size() && i < pictures.size(); ++i) {
        if (!pictures[i]) continue;
        lintrahost::PictureFile& file = *pictures[i];
        const std::string shown = ShownPath(outputs[i].File(), options).string();
        std::string plugInSaid;
        std::string error;
        if (outputs[i].SaveOver(file.Temporary(), shown, plugInSaid, error) &&
            file.AdoptReplacedTemporary()) {
            std::error_code ec;
            reports.push_back("wrote " + shown + " (" +
                              std::to_string(std::filesystem::file_size(file.Temporary(), ec)) +
                              " bytes)");
            continue;
        }
        if (error.empty())
            error = "cannot write " + shown + ": " +
                    (plugInSaid.empty() ? "the object wrote no file"
                                        : "the plug-in said: " + plugInSaid);
        lintrahost::Warn(
            lintrahost::SideFileNotWritten(outputs[i].Role(), outputs[i].Name(), error));
        pictures[i].reset();
    }
}

bool WriteElementPictures(const Options& options, std::vector<ElementPicture>& pictures,
                          const host::RenderResult& result, std::vector<std::string>& reports,
                          std::string& error) {
    for (ElementPicture& picture : pictures) {
        const auto index = static_cast<std::size_t>(picture.index);
        const Bitmap* image =
            index < result.elements.size() ? result.elements[index].get() : nullptr;
        if (!image) {
            error = "render element " + std::to_string(picture.index) + " made no image for " +
                    picture.png.string();
            return false;
        }
        if (!picture.file->Write(*image, error, options.threads)) return false;
        reports.push_back("wrote " + ShownPath(picture.png, options).string() + " (" +
                          std::to_string(image->Width()) + " x " + std::to_string(image->Height()) +
                          ")");
    }
    return true;
}

// Plug-ins keep the settings they read whenever they are there in the host's shared
// documents folder, so no output may go there, even as a new file.
bool CheckNoneIsInSettingsFolder(const lintrahost::RunOutputs& outputs, std::string& error) {
    wchar_t documents[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, documents) !=
        S_OK)
        return true;
    return outputs.CheckNoneIsIn(host::MapPath(documents),
                                 "the host's shared documents folder, where plug-ins keep their "
                                 "settings",
                                 error);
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

// A step that failed: 128 + the signal when the run was interrupted (the step stopped for
// it, or its failure no longer matters), else 1; says which.
int FailedStep(const Options& options, const std::string& error) {
    if (lintrahost::Interrupted()) {
        lintrahost::Say(std::string(lintrahost::CommandName(options.command)) + " aborted");
        return lintrahost::InterruptedStatus();
    }
    lintrahost::Say(error);
    return 1;
}

// The line effect the options set up, unless the scene brings its own effects or the run
// draws no lines: 0, or the exit status after saying why.
int AddDefaultLineEffect(const Options& options, bool ownEffects) {
    if (!options.lines || ownEffects) return 0;
    lintrahost::SignalAtPhase(lintrahost::RunPhase::AddLineEffect);
    std::string error;
    switch (lintrahost::AddLineEffect(options.lineSetup, error)) {
        case lintrahost::LineSetupResult::Added:
            return 0;
        case lintrahost::LineSetupResult::Interrupted:
            return FailedStep(options, error);
        case lintrahost::LineSetupResult::UnknownName:
            lintrahost::Say(error);
            return 2;
        case lintrahost::LineSetupResult::Failed:
            break;
    }
    lintrahost::Say(error);
    return 1;
}

// The command's work as a failure names it: "a 640 x 480 render".
std::string WorkOf(const Options& options) {
    const std::string size = std::to_string(options.width) + " x " + std::to_string(options.height);
    switch (options.command) {
        case Command::Info:
            return "reading the plug-in";
        case Command::Render:
            return "a " + size + (options.supersample ? " supersampled" : "") + " render";
        case Command::Viewport:
            return "a " + size + " viewport picture";
        case Command::Save:
            return "saving the scene";
    }
    return {};
}

// --no-lines: the scene's effect list is emptied, whatever filled it (a scene file, or the
// line effects that merged and referenced files bring).
void TakeOutEffects() {
    Interface* core = GetCOREInterface();
    while (core->NumEffects() > 0)
        core->DeleteEffect(core->NumEffects() - 1);
}

// A loaded scene file's effects are its own, as a description's listed effects are: they
// leave no place for the line options, and --no-lines takes them out. 0, or 2 after saying
// why the options do not fit.
int ApplyLineOptionsToSceneFile(const Options& options, bool& ownEffects) {
    Interface* core = GetCOREInterface();
    ownEffects = core->NumEffects() > 0;
    if (ownEffects && options.lineOptionGiven) {
        lintrahost::Say(
            "the scene file holds its own effects; --lineset, --line-size and --multithread set "
            "up the default one");
        return 2;
    }
    if (!options.lines) TakeOutEffects();
    return 0;
}

// A merge brings a file's nodes, not the scenes it references externally (a file that --scene
// refuses for references that loop merges without them), which a user would otherwise not
// know.
void WarnOfReferencesLeftOut(const std::filesystem::path& merged,
                             const std::vector<XRefFileRecord>& leftOut) {
    std::string names;
    for (const XRefFileRecord& reference : leftOut)
        names += (names.empty() ? "" : ", ") + host::ToUtf8(reference.fileName);
    lintrahost::Warn(merged.string() +
                     ": a merge adds the file's nodes, not the scenes it references externally: " +
                     names + (leftOut.size() > 1 ? " are" : " is") + " left out");
}

// Puts the description's objects into the built scene, then merges the --merge files and
// references the --xref files, in order: 0, or the exit status after saying why.
// `ownEffects` says whether the scene brings its own effects (its description's or a scene
// file's), which leaves no place for the default line effect.
int AddToScene(const Options& options, std::unique_ptr<lintrahost::PluginObjects> objects,
               std::vector<lintrahost::ElementOutput>& elementOutputs, bool& ownEffects,
               std::vector<lintrahost::SettingsFileOutput>* settingsFiles = nullptr) {
    ownEffects = objects && objects->ListsEffects();
    if (SceneKindOf(options.scene) == SceneKind::SceneFile)
        if (int status = ApplyLineOptionsToSceneFile(options, ownEffects); status != 0)
            return status;
    if (objects) {
        if (objects->ListsEffects() && options.lineOptionGiven) {
            lintrahost::Say(
                "the scene description lists its own effects; --lineset, --line-size and "
                "--multithread set up the default one");
            return 2;
        }
        std::vector<lintrahost::SettingsFileOutput> saves = objects->TakeSettingsFiles();
        // Only a render writes files besides its one output.
        for (const lintrahost::SettingsFileOutput& save : saves)
            if (!settingsFiles)
                lintrahost::Warn(save.Role() + ": only render writes settings files");
        if (settingsFiles) *settingsFiles = std::move(saves);
        elementOutputs = objects->Place(options.lines);
        objects.reset();
    }
    std::string error;
    bool added = true;
    const std::filesystem::path* file = nullptr;  // the one being read
    try {
        std::vector<std::filesystem::path> told;
        // Ctrl-C is seen between files: a run of many merges stops at the next one.
        for (const std::filesystem::path& merged : options.merges) {
            if (lintrahost::Interrupted()) return FailedStep(options, {});
            file = &merged;
            std::vector<XRefFileRecord> leftOut;
            added = added && host::MergeSceneFile(merged, error, nullptr, &leftOut);
            if (added && !leftOut.empty() &&
                std::find(told.begin(), told.end(), merged) == told.end()) {
                told.push_back(merged);
                WarnOfReferencesLeftOut(merged, leftOut);
            }
        }
        for (const std::filesystem::path& referenced : options.xrefs) {
            if (lintrahost::Interrupted()) return FailedStep(options, {});
            file = &referenced;
            added = added &&
                    host::XRefSceneFile(referenced, host::PathText(referenced.filename()), error);
        }
    } catch (const std::bad_alloc& e) {
        lintrahost::Say(OutOfMemoryReading(e, file ? *file : std::filesystem::path(options.scene)));
        return 1;
    }
    if (lintrahost::Interrupted()) return FailedStep(options, {});
    // What a scene file brought in takes no more than a description may.
    if (added) error = lintrahost::CameraModifierOffACamera();
    if (!added || !error.empty()) {
        lintrahost::Say(error);
        return 1;
    }
    // The line effects that merged and referenced files brought go as well.
    if (!options.lines) TakeOutEffects();
    return 0;
}

// Every file the render writes, each a different file and none a file the run reads (the
// plug-in module among them): 0, or 2 after saying which clash.
int CheckOutputFiles(const Options& options,
                     const std::vector<lintrahost::ElementOutput>& elementOutputs,
                     const std::vector<lintrahost::VectorFileOutput>& vectorOutputs,
                     const std::vector<lintrahost::SettingsFileOutput>& settingsOutputs,
                     lintrahost::RunOutputs& outputs) {
    std::string error;
    bool ok = outputs.Add(options.output, "--output", error);
    for (const lintrahost::SettingsFileOutput& settings : settingsOutputs)
        ok = ok && outputs.Add(settings.File(), settings.Role(), error);
    for (const lintrahost::ElementOutput& element : elementOutputs)
        ok = ok &&
             outputs.Add(element.png, "render element " + std::to_string(element.index), error);
    for (const lintrahost::VectorFileOutput& vector : vectorOutputs)
        ok = ok && outputs.Add(vector.file, vector.Role(), error);
    ok = ok && outputs.CheckNoneIsRead(OtherInputs(options), error) &&
         CheckNoneIsInSettingsFolder(outputs, error);
    if (ok) return 0;
    lintrahost::Say(error);
    return 2;
}

// The vector files of the file output effects, which the plug-in writes into their
// temporary files.
using VectorFiles = std::vector<lintrahost::RedirectedVectorFile>;

// `otherFiles`: the output files made before. A file that cannot be written is told and
// left out.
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
        std::string cannot;
        auto redirected = lintrahost::RedirectVectorFile(output, cannot, error);
        if (!error.empty()) return false;
        if (!redirected.file)
            lintrahost::Warn(lintrahost::SideFileNotWritten(
                output.Role(), host::FileNameBytes(output.fileName), cannot));
        files.push_back(std::move(redirected));
    }
    return true;
}

// What the plug-in said on the debug channel during the render, its channel for failures
// that do not stop a render (a vector file that cannot be written): on stderr once the
// progress line is gone. Vector files are named as the scene names them, not by the
// temporary names they are written to.
void ReportPluginMessages(const VectorFiles& vectorFiles) {
    for (std::string record : host::DebugOutputRecords()) {
        record = lintrahost::WithOwnNames(std::move(record), vectorFiles);
        while (!record.empty() && (record.back() == '\n' || record.back() == '\r'))
            record.pop_back();
        if (!record.empty()) lintrahost::Say("plug-in: " + record);
    }
    host::ResetDebugOutput();
}

// A line effect without line sets draws nothing, which a user would otherwise find only by
// looking for lines in the picture.
void WarnOfEffectsWithoutLinesets() {
    Interface* ip = GetCOREInterface();
    for (int i = 0; i < ip->NumEffects(); ++i) {
        Effect* effect = ip->GetEffect(i);
        IParamBlock2* block = effect ? lintrahost::FindBlockByName(effect, L"main") : nullptr;
        const ParamDef* def = block ? lintrahost::FindParamByName(block, L"linesets") : nullptr;
        if (!def || !IsTabType(def->type) || block->Count(def->ID) > 0) continue;
        lintrahost::Warn("effects[" + std::to_string(i) + "] has no line sets: it draws no lines");
    }
}

// A message box's text on one line: its line breaks, tabs and the padding the plug-in puts
// after its texts (ideographic spaces included) become single spaces.
std::string OneLine(const std::wstring& text) {
    std::wstring line;
    for (wchar_t c : text) {
        const bool blank = c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\x3000';
        if (!blank) {
            line += c;
        } else if (!line.empty() && line.back() != L' ') {
            line += L' ';
        }
    }
    while (!line.empty() && line.back() == L' ')
        line.pop_back();
    return host::ToUtf8(line);
}

// The message boxes the plug-in showed, which no one sees here: on stderr as warnings with
// their captions, unless the host is quiet. Answers how many were printed.
std::size_t ReportMessageBoxes(bool quiet) {
    const std::vector<host::MessageBoxRecord> boxes = host::MessageBoxRecords();
    host::ClearMessageBoxes();
    if (quiet) return 0;
    for (const host::MessageBoxRecord& box : boxes)
        lintrahost::Warn(OneLine(box.caption) + ": " + OneLine(box.text));
    return boxes.size();
}

// What a render writes besides its picture, each into a temporary file until the run has
// succeeded: the render elements' pictures, the line settings files a description saves and
// the vector files the plug-in writes. Outlives the plug-in: it holds files, no scene object.
struct RenderFiles {
    std::vector<ElementPicture> elementPictures;
    SettingsPictures settingsPictures;
    VectorFiles vectorFiles;
};

// Builds the scene for the render with its progress shown, checks and makes every output
// file and adds the default line effect: 0, or the exit status after saying why.
int PrepareRender(const Options& options, TimeValue t, RenderFiles& files,
                  std::vector<lintrahost::SettingsFileOutput>& settingsOutputs,
                  lintrahost::RunOutputs& outputs) {
    std::string error;
    std::unique_ptr<lintrahost::PluginObjects> objects;
    bool built = false;
    {
        lintrahost::TerminalProgress progress = lintrahost::StandardErrorProgress();
        lintrahost::InterruptAbortCallback reading(options.quiet ? nullptr : &progress,
                                                   lintrahost::RunPhase::ReadScene);
        built = BuildScene(options.scene, t, options.threads, objects, error, reading,
                           OutputFolder(options));
    }
    if (!built) return FailedStep(options, error);
    std::vector<lintrahost::ElementOutput> elementOutputs;
    bool ownEffects = false;
    if (int status =
            AddToScene(options, std::move(objects), elementOutputs, ownEffects, &settingsOutputs);
        status != 0)
        return status;
    const std::vector<lintrahost::VectorFileOutput> vectorOutputs =
        lintrahost::FindVectorFileOutputs(t, OutputFolder(options));
    if (int status =
            CheckOutputFiles(options, elementOutputs, vectorOutputs, settingsOutputs, outputs);
        status != 0)
        return status;
    host::SetCurrentFolder(lintrahost::VectorFilesFolder(vectorOutputs, OutputFolder(options)));
    if (!CreateElementPictures(elementOutputs, files.elementPictures, error)) {
        lintrahost::Say(error);
        return 1;
    }
    CreateSettingsPictures(settingsOutputs, files.settingsPictures);
    if (!RedirectVectorFiles(vectorOutputs,
                             1 + files.elementPictures.size() + files.settingsPictures.size(),
                             files.vectorFiles, error)) {
        lintrahost::Say(error);
        return 1;
    }
    if (int status = AddDefaultLineEffect(options, ownEffects); status != 0) return status;
    WarnOfEffectsWithoutLinesets();
    return 0;
}

// Renders the frame at t with its progress shown, then says what the plug-in reported: 0
// with the result, or the exit status after saying why.
int RenderFrame(const Options& options, TimeValue t, const VectorFiles& vectorFiles,
                host::RenderResult& result) {
    host::RenderOptions render;
    render.width = options.width;
    render.height = options.height;
    render.start = render.end = t;
    render.threadCount = options.threads > 0
                             ? options.threads
                             : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    render.supersample = options.supersample;
    {
        lintrahost::TerminalProgress progress = lintrahost::StandardErrorProgress();
        lintrahost::InterruptAbortCallback abort(options.quiet ? nullptr : &progress);
        render.abort = &abort;
        lintrahost::InterruptWatcher watcher;
        result = host::RenderScene(render);
        render.abort = nullptr;
    }
    ReportPluginMessages(vectorFiles);
    const std::size_t boxes = ReportMessageBoxes(options.quiet);
    // A Ctrl-C after the render's last check still means: no picture.
    const bool interrupted = lintrahost::Interrupted();
    if (boxes > 0 && result.completed && !interrupted)
        lintrahost::Warn(std::string("the render went on after the message") +
                         (boxes > 1 ? "s" : "") + " above, each answered with its first button");
    if (!result.completed || interrupted)
        return FailedStep(options, lintrahost::DescribeFailureText(result.error, WorkOf(options)));
    return 0;
}

// Writes the rendered pictures into their temporary files and takes over the vector files
// the plug-in wrote; `reports` say what was written.
int WriteRenderedFiles(const Options& options, const host::RenderResult& result,
                       const lintrahost::RunOutputs& outputs, lintrahost::PictureFile& picture,
                       const std::vector<lintrahost::SettingsFileOutput>& settingsOutputs,
                       RenderFiles& files, std::vector<std::string>& reports) {
    std::string error;
    // Files the render itself read (settings the plug-in reads late) are inputs too.
    if (!outputs.CheckNoneIsRead(OtherInputs(options), error)) {
        lintrahost::Say(error);
        return 2;
    }
    if (!picture.Write(*result.output, error, options.threads)) {
        lintrahost::Say(error);
        return 1;
    }
    reports.push_back("wrote " + options.output.string() + " (" +
                      std::to_string(result.output->Width()) + " x " +
                      std::to_string(result.output->Height()) + ")");
    if (!WriteElementPictures(options, files.elementPictures, result, reports, error)) {
        lintrahost::Say(error);
        return 1;
    }
    WriteSettingsFiles(options, settingsOutputs, files.settingsPictures, reports);
    // A file the plug-in did not write is dropped: the one in place stays.
    std::error_code ec;
    for (lintrahost::RedirectedVectorFile& vector : files.vectorFiles) {
        if (!vector.file) continue;
        if (!vector.file->AdoptReplacedTemporary()) {
            vector.file.reset();
            continue;
        }
        reports.push_back("wrote " + ShownPath(vector.file->Output(), options).string() + " (" +
                          std::to_string(std::filesystem::file_size(vector.file->Temporary(), ec)) +
                          " bytes)");
    }
    return 0;
}

// Renders into the pictures' temporary files (the main one, then those of the render
// elements and the vector files, which it adds); on success `reports` say what was written.
int Render(const Options& options, lintrahost::PictureFile& picture, RenderFiles& files,
           std::vector<std::string>& reports) {
    const TimeValue t = options.frame * GetTicksPerFrame();
    lintrahost::RunOutputs outputs;
    // Their line sets are the plug-in's: they go before it is unloaded.
    std::vector<lintrahost::SettingsFileOutput> settingsOutputs;
    if (int status = PrepareRender(options, t, files, settingsOutputs, outputs); status != 0) {
        // What the plug-in showed while the scene was made still counts when a later step
        // (a merge, an output check) ends the run.
        ReportMessageBoxes(options.quiet);
        return status;
    }
    host::RenderResult result;
    if (int status = RenderFrame(options, t, files.vectorFiles, result); status != 0) return status;
    lintrahost::SignalAtPhase(lintrahost::RunPhase::WriteFiles);
    return WriteRenderedFiles(options, result, outputs, picture, settingsOutputs, files, reports);
}

// Puts the written files in place, all or none, unless a Ctrl-C came first, then says what
// was written: 0, or the exit status after saying why.
int PublishOutputs(const Options& options, std::span<lintrahost::PictureFile* const> files,
                   const std::vector<std::string>& reports) {
    std::string error;
    switch (lintrahost::PictureFile::PublishAllUnlessInterrupted(files, error)) {
        case lintrahost::PictureFile::Outcome::Published:
            for (const std::string& report : reports)
                lintrahost::Report(report);
            return 0;
        case lintrahost::PictureFile::Outcome::Interrupted:
            return FailedStep(options, error);
        case lintrahost::PictureFile::Outcome::Failed:
            break;
    }
    lintrahost::Say(error);
    return 1;
}

// Clears what the render made while the plug-in's code is still loaded, then unloads it,
// also when an exception passes.
class LoadedPlugin {
public:
    explicit LoadedPlugin(std::unique_ptr<host::PluginLibrary> library)
        : library(std::move(library)) {}
    ~LoadedPlugin() {
        host::ReleaseSceneObjects();
        UnloadPlugin(*library);
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

private:
    std::unique_ptr<host::PluginLibrary> library;
};

// The picture is written before the clean-up and put in place after it, so a Ctrl-C at any
// point before success is reported leaves no picture.
int RenderToFile(const Options& options) {
    // Checked before anything is read: such a render would fail only once it is far along.
    if (auto over = lintrahost::PictureOverMemoryLimit(options.width, options.height,
                                                       lintrahost::MemoryLimitBytes())) {
        lintrahost::Say(*over);
        return 1;
    }
    std::string error;
    // Made first: a bad output path fails before a long render.
    auto picture = lintrahost::PictureFile::Create(options.output, error);
    if (!picture) {
        lintrahost::Say(error);
        return 1;
    }
    // Until the render's files are known (PrepareRender), a relative path the plug-in is
    // given lands next to the picture; the picture's folder exists, as making its file showed.
    std::error_code ec;
    host::SetCurrentFolder(std::filesystem::absolute(options.output, ec).parent_path());
    host::CaptureDebugOutput();
    auto library = LoadPluginOrSayWhy(options);
    if (!library) return 1;
    RenderFiles written;
    std::vector<std::string> reports;
    int status = 0;
    {
        LoadedPlugin plugin(std::move(library));
        status = Render(options, *picture, written, reports);
    }
    if (status != 0) return status;
    std::vector<lintrahost::PictureFile*> files{picture.get()};
    for (ElementPicture& element : written.elementPictures)
        files.push_back(element.file.get());
    for (const std::unique_ptr<lintrahost::PictureFile>& settings : written.settingsPictures)
        if (settings) files.push_back(settings.get());
    for (const lintrahost::RedirectedVectorFile& vector : written.vectorFiles)
        if (vector.file) files.push_back(vector.file.get());
    return PublishOutputs(options, files, reports);
}

// The one output file of save and viewport, refused when the run reads it, and made before
// the scene is built so that an output that cannot be written fails first: 0, or the exit
// status after saying why. `outputs` keeps it for the check after the build.
int CreateOutputFile(const Options& options, lintrahost::RunOutputs& outputs,
                     std::unique_ptr<lintrahost::PictureFile>& file) {
    std::string error;
    if (!outputs.Add(options.output, "--output", error) ||
        !outputs.CheckNoneIsRead(OtherInputs(options), error) ||
        !CheckNoneIsInSettingsFolder(outputs, error)) {
        lintrahost::Say(error);
        return 2;
    }
    file = lintrahost::PictureFile::Create(options.output, error);
    if (file) return 0;
    lintrahost::Say(error);
    return 1;
}

// The description's own files, read while the scene was built, are inputs too: 0, or 2
// after saying which one the run would write.
int CheckOutputIsNotRead(const Options& options, const lintrahost::RunOutputs& outputs) {
    std::string error;
    if (outputs.CheckNoneIsRead(OtherInputs(options), error)) return 0;
    lintrahost::Say(error);
    return 2;
}

// Builds the scene at t without a progress line: the description's objects, then the merged
// and referenced scene files. 0, or the exit status after saying why; `ownEffects` as
// AddToScene answers it.
int BuildWholeScene(const Options& options, TimeValue t, bool& ownEffects) {
    std::string error;
    std::unique_ptr<lintrahost::PluginObjects> objects;
    lintrahost::InterruptAbortCallback reading(nullptr, lintrahost::RunPhase::ReadScene);
    if (!BuildScene(options.scene, t, options.threads, objects, error, reading,
                    OutputFolder(options))) {
        const int status = FailedStep(options, error);
        ReportMessageBoxes(options.quiet);
        return status;
    }
    std::vector<lintrahost::ElementOutput> elementOutputs;
    const int status = AddToScene(options, std::move(objects), elementOutputs, ownEffects);
    ReportMessageBoxes(options.quiet);
    return status;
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
    lintrahost::SignalAtPhase(lintrahost::RunPhase::WriteFiles);
    std::vector<std::uint8_t> bytes;
    if (!host::SaveSceneBytes(bytes, error) || !file->WriteBytes(bytes, error))
        return FailedStep(options, error);
    lintrahost::PictureFile* const files[] = {file.get()};
    return PublishOutputs(
        options, files,
        {"wrote " + options.output.string() + " (" + std::to_string(bytes.size()) + " bytes)"});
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
            lintrahost::Say(error);
            return 2;
        }
        image = lintrahost::DrawViewportPicture(lintrahost::ViewportLines(t), t, options.width,
                                                options.height);
        if (int status = CheckOutputIsNotRead(options, outputs); status != 0) return status;
    }
    lintrahost::SignalAtPhase(lintrahost::RunPhase::WriteFiles);
    if (!picture->Write(*image, error, options.threads)) return FailedStep(options, error);
    lintrahost::PictureFile* const files[] = {picture.get()};
    return PublishOutputs(
        options, files,
        {"wrote " + options.output.string() + " (" + std::to_string(image->Width()) + " x " +
         std::to_string(image->Height()) + ")"});
}

// While it lives, the signals a run that writes files must survive to clean up: Ctrl-C,
// SIGTERM and a hang-up are heard at the run's next check, and a file-size limit fails the write,
// which is reported and cleaned up, instead of killing the program with its temporary file left
// behind.
class FileWritingSignals {
public:
    FileWritingSignals() {
        lintrahost::InstallInterruptHandler();
        std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileWritingSignals() {
        std::signal(SIGXFSZ, SIG_DFL);
        lintrahost::RemoveInterruptHandler();
    }
    FileWritingSignals(const FileWritingSignals&) = delete;
    FileWritingSignals& operator=(const FileWritingSignals&) = delete;
};

// The default root in the system's temporary folder, where another user could have made it
// first (and so read or plant the plug-in's settings): only a folder of this user's that no
// one else can open is taken, and a new one is made so. Answers 0, or 1 after saying why.
int UsePrivateRootFolder(const std::filesystem::path& root) {
    const bool made = mkdir(root.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        lintrahost::Say("cannot make the root folder " + root.string() + ": " +
                        std::strerror(errno));
        return 1;
    }
    struct stat info {};
    if (lstat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0) {
        lintrahost::Say("the root folder " + root.string() +
                        " is in the shared temporary folder and is not a folder of yours that "
                        "only you can open; set HOME or LINTRA_HOST_ROOT, or give --root");
        return 1;
    }
    if (made) lintrahost::Say("made the root folder " + root.string());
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
        lintrahost::Say("no root folder: " + ec.message());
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
        lintrahost::Say(from + (" " + root.string()) + why);
        return badStatus;
    }
    if (explicitRoot) {
        lintrahost::Say("--root " + root.string() + " does not exist");
        return 2;
    }
    if (!fs::create_directories(root, ec) || ec) {
        lintrahost::Say("cannot make the root folder " + root.string() + ": " + ec.message());
        return 1;
    }
    lintrahost::Say("made the root folder " + root.string());
    host::SetFileSystemRoot(root);
    return 0;
}

int RunCommand(const Options& options) {
    if (options.command == Command::Info) return RunInfo(options);
    const FileWritingSignals signals;
    switch (options.command) {
        case Command::Save:
            return SaveScene(options);
        case Command::Viewport:
            return DrawViewportToFile(options);
        default:
            return RenderToFile(options);
    }
}

// A usage error says what is wrong and where the help is, not the whole help.
int UsageError(const std::string& error) {
    lintrahost::Say(error);
    std::fputs("Try 'lintra-host --help' for the options.\n", stderr);
    return 2;
}

int Run(const std::vector<std::string_view>& args) {
    for (std::string_view arg : args)
        if (arg == "--help" || arg == "-h") {
            std::fputs(lintrahost::UsageText().c_str(), stdout);
            return 0;
        }
    std::string error;
    std::optional<Options> options = lintrahost::ParseCommandLine(args, error);
    if (!options) return UsageError(error);
    if (int status = UseRootFolder(options->root); status != 0) return status;
    if (options->language) host::SetHostLanguage(*options->language);
    host::SetQuietMode(options->quiet);
    // --threads bounds the whole run: the line effect sizes its workers by the processors
    // the host reports.
    if (options->threads > 0) host::SetProcessorCountOverride(options->threads);
    // The host's own classes, which plug-ins create by id: a brush detail makes its
    // reduction curves so. Scene descriptions select sub-objects through the mesh select
    // modifier.
    host::RegisterCurveControlClass();
    host::RegisterMeshSelectClass();
    try {
        return RunCommand(*options);
    } catch (const std::exception& e) {
        lintrahost::Say(lintrahost::DescribeFailure(e, WorkOf(*options)));
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing may end the program uncaught: a file-system call that throws is a failure.
    try {
        return Run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        lintrahost::Say(e.what());
    }
    return 1;
}
