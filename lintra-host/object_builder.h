#pragma once
// Makes the plug-in's objects from their JSON description, the way a script would: by the
// class's internal name through the loaded modules' class descriptors, then parameters by
// block and parameter names. An object is
//
//   {"class": "Lintra4_Lineset",
//    "main": {"name": "Outlines", "objects": ["Box", "Sphere"]},
//    "edgeVisible": {"edgeOutlineVisible": true},
//    "references": [{"index": 3, "class": "...", ...}]}
//
// Every other key names a block, whose members name parameters. Values follow the
// parameter's type: JSON numbers for the number kinds (angles in degrees, percentages as
// fractions, world units in scene units: as the block stores them), true or false for
// switches, strings for texts and file names, [r, g, b] for colours, [x, y, z] for points,
// node and material names for nodes and materials ("*" in a node list: every renderable
// object), a nested object with its own "class" for maps and other objects, null to clear
// an object, and an array for a table. "references" puts nested objects into references
// that are not parameters, by "index": the reference's number, or the name the host's track
// view gives it (a line set's brushes are "brush", "brushOutline", "brushObject",
// "brushIntersection", "brushSmoothingGroup", "brushMaterialID", "brushNormalAngle",
// "brushWire", "brushSelectedEdge", its reductions "sizeReduction" and "alphaReduction",
// with "_Hidden" added for the hidden half).
//
// A nested object without "class", in "references" or as the value of a map or object
// parameter, edits the object already there instead of replacing it; that is how a
// description reaches the brushes a new line set makes, and the detail a new brush makes:
//
//   "references": [{"index": "brush", "basic": {"color": [1, 0, 0], "size": 3,
//                                               "detail": {"stroke": {"strokeStyle": 1}}}}]
//
// A curve control edited so (a brush detail's references 6 and 7, its size and alpha
// reduction curves; a reduction settings map's reference 1) takes "points": [[x, y], ...],
// at least two and at most 1000 with x rising, inside the control's ranges: its first curve becomes
// straight lines through them.
//
// "file" loads an object from a settings file before the rest of its description applies,
// through its file-name parameter "load" as a script would: a line set from a line
// settings file (.ln4), with its brushes and brush details (not its objects, materials or
// reductions, which the file does not hold):
//
//   {"class": "Lintra4_Lineset", "file": "outlines.ln4", "main": {"objects": ["*"]}}
//
// A relative path is taken from the description's folder. A file that is missing, not a
// regular file, over 4 MiB, unreadable or not a settings file of the object's class is a
// fault of the description; "load" set as a parameter is read the same way.
//
// The object's "save" file-name parameter does not write at once: a file is the run's
// business, so the builder keeps it as one of the run's outputs (SettingsFileOutput), taken
// from the output folder when relative, which the run checks with its other outputs and
// writes only when it succeeds.
//
// An object goes only where its owner reads it: a parameter's validator, when it has one,
// decides (a toon material's advanced settings take only advanced settings, an effect's
// "linesets" only line sets, a brush's "detail" only a brush detail, "specificLights" only
// lights); a reference no parameter holds takes only the class it holds (a line set's
// brushes a brush), and an empty one nothing. Objects nest at most MaxObjectNesting deep.
//
// Placement keys ("nodes", "replace", "output") belong to the caller, which says which of
// them an object may carry.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/plugin/superclass_ids.h"
#include "lintra-host/param_by_name.h"

class ClassDesc;
class IParamBlock2;
class INode;
class Mtl;
class ReferenceMaker;
class ReferenceTarget;
class SingleRefMaker;
struct ParamDef;

namespace lintrahost {

// Objects nested in objects (a material as another's basic material, a line set in an
// effect's list); a real scene nests a few levels.
constexpr int MaxObjectNesting = 64;
// "*" in a node list: every renderable object.
inline constexpr std::wstring_view EveryRenderable = L"*";
// Longest text of the description a message repeats.
constexpr std::size_t EchoMaxBytes = 80;

// The plug-in's cap on its own settings files, which a description's "file" keeps too.
constexpr std::uint64_t SettingsFileMaxBytes = std::uint64_t{4} << 20;

// Thrown while a description is read: the JSON path of the fault and what is wrong.
struct DescriptionFault {
    std::string where;  // e.g. effects[0].main.linesets[1].edgeVisible.edgeOutlineVisible
    std::string what;
    bool unknownName = false;  // a node or material the scene does not hold
    std::string Text() const { return where + ": " + what; }
};

// Thrown while a description's objects are made once the run was interrupted (Ctrl-C):
// thousands of line sets take seconds to make, and the user asked to stop. Heard only by
// BuildUnlessInterrupted.
struct BuildInterrupted {};

// Runs `build`, which makes objects through an ObjectBuilder: false when it stopped because
// the run was interrupted. Whatever makes objects goes through here, so the interruption
// never leaves the builder's callers.
bool BuildUnlessInterrupted(const std::function<void()>& build);

[[noreturn]] void FailAt(const std::string& where, const std::string& what,
                         bool unknownName = false);

// Text from the description as a message repeats it: cut after EchoMaxBytes with "...".
std::string EchoText(std::string_view text);

// The JSON path of member `key` of the value at `where`.
std::string Member(const std::string& where, std::string_view key);
// The JSON path of entry `index` of the array at `where`.
std::string Entry(const std::string& where, std::size_t index);

// What the scene names the superclass in messages ("a render effect", "a material").
std::string SuperclassText(SClass_ID superclass);

// The descriptor of the class with that internal name in the class directory, or null.
ClassDesc* FindClassByName(std::string_view internalName);
// The internal names of every class loaded, for "did you mean" hints.
std::vector<std::string> ClassNames();
// The first loaded class of the superclass, with an internal name, whose block of that name
// holds every parameter listed, or null: the host program finds the plug-in's classes by
// what they hold rather than by their names.
ClassDesc* FindClassWithParams(SClass_ID superclass, std::wstring_view blockName,
                               std::initializer_list<std::wstring_view> params);

// The scene's nodes and materials by name, as the scene stands when it is made. Indexed by
// name, so that a description naming every one of many objects reads in linear time.
class SceneNames {
public:
    SceneNames();
    // Every node with the name, in scene order (names may repeat).
    std::vector<INode*> Nodes(std::wstring_view name) const;
    // Every material with the name on the scene's nodes, sub-materials included.
    std::vector<Mtl*> Mtls(std::wstring_view name) const;
    // The nodes the render draws, in the render's order.
    const std::vector<INode*>& Renderable() const { return renderable; }

private:
    std::unordered_map<std::wstring, std::vector<INode*>> nodes;
    std::unordered_map<std::wstring, std::vector<Mtl*>> mtls;
    std::vector<INode*> renderable;
};

// A settings file a description asks an object to save ("save"): written by the run once it
// succeeded. Holds the object, so it outlives the builder.
class SettingsFileOutput {
public:
    SettingsFileOutput(ReferenceTarget* object, std::wstring blockName, std::string name,
                       std::filesystem::path file, std::string role);
    ~SettingsFileOutput();
    SettingsFileOutput(SettingsFileOutput&&) noexcept;
    SettingsFileOutput& operator=(SettingsFileOutput&&) noexcept;

    const std::string& Name() const { return name; }  // as the description gives it
    const std::filesystem::path& File() const { return file; }
    const std::string& Role() const { return role; }  // its JSON path, for messages
    // Has the object save its settings file over `temporary`, a file the run made beside
    // File(), which the object's writer replaces only with a whole file. False with the
    // reason when the object could not be asked; what the plug-in said on its debug channel
    // meanwhile goes to `plugInSaid`, the temporary file's name replaced by `shown`.
    bool SaveOver(const std::filesystem::path& temporary, const std::string& shown,
                  std::string& plugInSaid, std::string& error) const;

private:
    std::unique_ptr<SingleRefMaker> holder;
    std::wstring blockName;
    std::string name;
    std::filesystem::path file;
    std::string role;
};

// Names resolve against the scene as it stands when the builder is made. Objects it makes
// stay held by the builder until it goes, so a failed description deletes everything it
// made; whatever else references an object by then (the scene) keeps it.
class ObjectBuilder {
public:
    // Relative settings files read ("file", "load") are taken from `folder`, and those
    // written ("save") from `outputFolder` (each the current folder when empty).
    explicit ObjectBuilder(std::filesystem::path folder = {},
                           std::filesystem::path outputFolder = {});
    ~ObjectBuilder();
    ObjectBuilder(const ObjectBuilder&) = delete;
    ObjectBuilder& operator=(const ObjectBuilder&) = delete;

    // Whether the new object may go where the caller puts it: throws DescriptionFault when
    // not. Asked before the object's blocks are set, so that an object in the wrong place is
    // named as such rather than by a parameter its class lacks.
    using PlaceCheck = std::function<void(ReferenceTarget*)>;

    // A new object from the description `j` found at `where`. `placementKeys` are the
    // placement keys the caller reads itself for this object. Throws DescriptionFault.
    ReferenceTarget* Build(const nlohmann::json& j, const std::string& where,
                           std::initializer_list<std::string_view> placementKeys = {},
                           const PlaceCheck& check = {});
    const SceneNames& Names() const { return names; }
    // What the description set otherwise than it was given, so far, one line each with its
    // JSON path: a number kept inside its parameter's range, a colour outside 0 to 1.
    const std::vector<std::string>& Warnings() const { return warnings; }
    // The settings files asked to be saved so far, in the description's order; each once.
    std::vector<SettingsFileOutput> TakeSettingsFiles() { return std::move(settingsFiles); }

private:
    ReferenceTarget* Create(const nlohmann::json& j, const std::string& where);
    void SetBlocks(ReferenceTarget* object, const nlohmann::json& j, const std::string& where,
                   std::initializer_list<std::string_view> placementKeys);
    void SetReferences(ReferenceTarget* object, const nlohmann::json& list,
                       const std::string& where);
    void LoadFile(ReferenceTarget* object, const nlohmann::json& name, const std::string& where);
    void NoteColoursOutsideOne(const ParamValue& value, const std::string& where);
    void AddSettingsFile(ReferenceTarget* object, IParamBlock2* block, const nlohmann::json& name,
                         const std::string& where);
    void CheckParamSlot(ReferenceMaker* owner, const ParamDef& def, ReferenceTarget* target,
                        const std::string& asked, const std::string& where, int tabIndex);
    void CheckReferenceSlot(ReferenceTarget* object, int refIndex, ReferenceTarget* current,
                            ReferenceTarget* target, const nlohmann::json& entry,
                            const std::string& where);
    int ReferenceIndex(ReferenceTarget* object, const nlohmann::json& entry,
                       const std::string& where);
    // Sets the blocks and references of an object that is already in place.
    void Edit(ReferenceTarget* current, const nlohmann::json& j, const std::string& where,
              std::initializer_list<std::string_view> placementKeys);

    // The value for the owner's parameter; objects go through the owner's own answer
    // (SlotTakes).
    ParamValue Value(ReferenceMaker* owner, const ParamDef& def, const nlohmann::json& v,
                     const std::string& where);
    // `listed` holds the nodes and materials already in `out`, each of which goes in once.
    void AddScalars(ReferenceMaker* owner, const ParamDef& def, const nlohmann::json& v,
                    const std::string& where, ParamList& out,
                    std::unordered_set<ReferenceTarget*>& listed);

    SceneNames names;
    std::filesystem::path folder;
    std::filesystem::path outputFolder;
    std::vector<std::unique_ptr<SingleRefMaker>> holders;
    std::vector<SettingsFileOutput> settingsFiles;
    std::vector<std::string> warnings;
    int nesting = 0;  // objects being built, outermost included
};

}  // namespace lintrahost
