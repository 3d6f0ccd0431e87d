#pragma once
// The part of a scene description that puts the plug-in's objects into the scene, each an
// object as object_builder.h describes it, with its placement keys:
//
//   "effects":        [OBJECT, ...]  render effects, appended to the effect list in order
//   "materials":      [OBJECT with "nodes": [NODE, ...] or "replace": "MATERIAL", ...]
//                     onto the named nodes ("*": every renderable object), or in place of
//                     every scene material of that name (on nodes and in multi-material
//                     slots that take it); one material per node and per slot
//   "renderElements": [OBJECT with "output": "FILE.png", ...]  into the element manager;
//                     the element's image is written there after a completed render
//                     (relative to the output folder: that of the run's picture)
//   "modifiers":      [OBJECT with "nodes": [NODE, ...], ...]  onto each node's stack ("*":
//                     every renderable object); a node's modifiers apply in the order
//                     listed. A perspective camera modifier, on one camera, also takes
//                     "switchPoints": [OBJECT, ...] (switch points, "class" optional) and
//                     "targets": [NODE, ...], the objects it deforms
//   "helpers":        [OBJECT with "name": "NODE", ...]  helper objects (the line merge
//                     helper), each on a new node under the root; without "name" the node
//                     takes the helper's own node name
//
// Everything is made and checked against the scene as it stands before any of it reaches
// the scene, so a faulty description leaves the scene and its lists as they were. A place
// that would make a reference loop (a modifier that depends on its own node) is such a
// fault.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lintra-host/object_builder.h"

class Effect;
class HelperObject;
class Modifier;
class Mtl;
class ReferenceTarget;

namespace lintrahost {

// The top-level keys of a scene description this part reads.
inline constexpr std::string_view PluginObjectKeys[] = {"effects", "materials", "renderElements",
                                                        "modifiers", "helpers"};

// Where a render element's image goes once the render is done.
struct ElementOutput {
    int index = 0;  // the element's index in the scene's element manager
    std::filesystem::path png;
};

class PluginObjects {
public:
    // Reads the members PluginObjectKeys names of `description` (others are left alone);
    // relative files the run reads are taken from `folder` (the description's), those it
    // writes from `outputFolder`. Throws DescriptionFault.
    PluginObjects(const nlohmann::json& description, const std::filesystem::path& folder,
                  const std::filesystem::path& outputFolder = {});
    ~PluginObjects();
    PluginObjects(const PluginObjects&) = delete;
    PluginObjects& operator=(const PluginObjects&) = delete;

    // Whether the description has an "effects" list (an empty one too): it then decides
    // the effects alone.
    bool ListsEffects() const { return listsEffects; }
    // Puts every object where the description says (the effects only with `withEffects`:
    // a render without lines drops them); call once. Answers the image files of the render
    // elements.
    std::vector<ElementOutput> Place(bool withEffects = true);
    // Values the description gave that the objects keep otherwise (ObjectBuilder::Warnings),
    // and indices a mesh select modifier gives that a node's mesh lacks.
    std::vector<std::string> Warnings() const;
    // The settings files the description's objects asked to save, which the run writes.
    std::vector<SettingsFileOutput> TakeSettingsFiles() { return builder.TakeSettingsFiles(); }

private:
    struct MtlPlacement {
        Mtl* mtl = nullptr;
        std::vector<INode*> nodes;                // nodes that take it
        std::vector<std::pair<Mtl*, int>> slots;  // multi-materials and their slots that take it
        std::string where;                        // the list that names them, for messages
    };
    struct ElementPlacement {
        ReferenceTarget* element = nullptr;
        std::filesystem::path png;
    };
    struct ModifierPlacement {
        Modifier* modifier = nullptr;
        std::vector<INode*> nodes;
        std::string where;  // the list that names the nodes, for messages
    };
    struct HelperPlacement {
        HelperObject* helper = nullptr;
        std::wstring name;  // empty: the helper's own node name
    };

    void ReadEffects(const nlohmann::json& list);
    void ReadMaterials(const nlohmann::json& list);
    void ReadElements(const nlohmann::json& list, const std::filesystem::path& folder);
    void ReadModifiers(const nlohmann::json& list);
    void NoteIndicesOutsideMeshes(const ModifierPlacement& placement, const std::string& where);
    void ReadPerspective(const nlohmann::json& entry, const std::string& where);
    void ReadHelpers(const nlohmann::json& list);
    void RefuseReferenceLoops() const;
    std::vector<INode*> NodeList(const nlohmann::json& object, const std::string& where,
                                 std::string_view key = "nodes");

    ObjectBuilder builder;
    bool listsEffects = false;
    std::vector<Effect*> effects;
    std::vector<MtlPlacement> mtls;
    std::vector<ElementPlacement> elements;
    std::vector<ModifierPlacement> modifiers;
    std::vector<HelperPlacement> helpers;
    std::vector<std::string> warnings;
};

// Why the scene's objects could not have come from a description, or empty: a perspective
// camera modifier on an object that is not a camera (a scene file may carry one; the
// modifier deforms as its camera sees, and a description refuses it the same way).
std::string CameraModifierOffACamera();

}  // namespace lintrahost
