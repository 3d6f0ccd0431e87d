#include "lintra-host/plugin_objects.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/pb2/function_publishing.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/render_effect.h"
#include "host/render/render_element.h"
#include "host/scene/helper_object.h"
#include "host/scene/inode.h"
#include "host/scene/mesh.h"
#include "host/scene/mesh_select_modifier.h"
#include "host/scene/modifier.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/poly_object.h"
#include "host/scene/scene.h"
#include "host/scene/tri_object.h"
#include "host/shade/mtl.h"
#include "lintra-host/param_by_name.h"

namespace lintrahost {
namespace {

using nlohmann::json;

const json* ListAt(const json& description, std::string_view key) {
    auto it = description.find(key);
    if (it == description.end()) return nullptr;
    if (!it->is_array()) FailAt(std::string(key), "must be an array of objects");
    return &*it;
}

constexpr std::string_view SwitchPointsKey = "switchPoints";
constexpr std::string_view TargetsKey = "targets";
constexpr std::wstring_view SetSwitchPointsFunction = L"setSWPoints";

// The published interface of the object's class that answers the function, or null.
FPInterface* PublishedWith(ReferenceTarget* object, std::wstring_view function) {
    ClassDesc* cd = ClassDirectory::Instance().FindClass(object->SuperClassID(), object->ClassID());
    for (int i = 0; cd && i < cd->NumInterfaces(); ++i) {
        FPInterface* published = cd->GetInterfaceAt(i);
        FPInterfaceDesc* desc = published ? published->GetDesc() : nullptr;
        if (desc && desc->FindFn(std::wstring(function).c_str()) != FP_NO_FUNCTION)
            return dynamic_cast<FPInterface*>(object->GetInterface(desc->ID));
    }
    return nullptr;
}

bool IsCamera(INode* node) {
    const ObjectState os = node->EvalWorldState(0);
    return os.obj && os.obj->SuperClassID() == CAMERA_CLASS_ID;
}

// The switch points' and the object modifier's classes, by the parameters a description
// and the camera modifier set on them.
std::string SwitchPointClass() {
    ClassDesc* cd =
        FindClassWithParams(REF_TARGET_CLASS_ID, L"basic", {L"rangeType", L"fovInitial"});
    return cd ? host::ToUtf8(cd->InternalName()) : std::string();
}
std::string ObjectModifierClass() {
    ClassDesc* cd = FindClassWithParams(WSM_CLASS_ID, L"basic", {L"cameraNode"});
    return cd ? host::ToUtf8(cd->InternalName()) : std::string();
}

// Classes whose work does not reach the rendered frame yet. Placed, they would render as if
// they were not there (or black), so a description that places one is refused.
struct UnfinishedClass {
    std::string_view name;
    std::string_view cannot;
};
constexpr std::array<UnfinishedClass, 0> UnfinishedClasses{};

void RefuseUnfinished(const json& j, const std::string& where) {
    const std::string asked = j["class"].get<std::string>();
    for (const UnfinishedClass& unfinished : UnfinishedClasses)
        if (asked == unfinished.name) FailAt(where, asked + " " + std::string(unfinished.cannot));
}

// A material the module keeps out of the material browser (IsPartClass) is a part of
// another material (a toon material's advanced settings or line functions): it shades nothing
// of its own, so it may replace only a part in its owner's slot, never a surface's material.
void CheckPartPlace(const std::string& asked, const std::vector<INode*>& nodes,
                    const std::vector<std::pair<Mtl*, int>>& slots, const std::string& where) {
    const bool onlyChosenSlots =
        nodes.empty() && std::all_of(slots.begin(), slots.end(), [&](const auto& slot) {
            Mtl* held = slot.first->GetSubMtl(slot.second);
            return held && IsPartClass(held);
        });
    if (!onlyChosenSlots)
        FailAt(where, asked +
                          " is a part of another material: it goes only in place of a "
                          "material in a slot that takes it");
}

// The class as it was asked for, for messages.
std::string AskedClass(const json& j) {
    return j["class"].get<std::string>();
}

[[noreturn]] void WrongPlace(const json& j, ReferenceTarget* object, const std::string& where,
                             const char* wanted) {
    FailAt(where,
           AskedClass(j) + " is " + SuperclassText(object->SuperClassID()) + ", not " + wanted);
}

// Every slot that holds a material with the name: nodes' materials and multi-material slots.
void FindMtlSlots(std::wstring_view name, std::vector<INode*>& nodes,
                  std::vector<std::pair<Mtl*, int>>& subs) {
    std::unordered_set<Mtl*> seen;
    std::function<void(Mtl*)> visit = [&](Mtl* m) {
        if (!m || !seen.insert(m).second) return;
        for (int i = 0; i < m->NumSubMtls(); ++i) {
            Mtl* sub = m->GetSubMtl(i);
            if (sub && name == sub->GetName().data()) subs.emplace_back(m, i);
            visit(sub);
        }
    };
    host::WalkNodes(host::SceneRoot(), [&](INode* node) {
        Mtl* m = node->GetMtl();
        if (m && name == m->GetName().data()) nodes.push_back(node);
        visit(m);
    });
}

// Whether the maker is the target or lies below it, through the dependencies the scene holds
// (references that are real dependencies, as the host's loop test follows them) and those
// `added` will add.
bool DependsOn(ReferenceTarget* target, ReferenceMaker* maker,
               const std::unordered_map<ReferenceMaker*, std::vector<ReferenceTarget*>>& added) {
    std::vector<ReferenceMaker*> stack{target};
    std::unordered_set<ReferenceMaker*> seen{target};
    const auto visit = [&](ReferenceTarget* r) {
        if (r && seen.insert(r).second) stack.push_back(r);
    };
    while (!stack.empty()) {
        ReferenceMaker* at = stack.back();
        stack.pop_back();
        if (at == maker) return true;
        for (int i = 0; i < at->NumRefs(); ++i)
            if (ReferenceTarget* r = at->GetReference(i); r && at->IsRealDependency(r)) visit(r);
        if (auto it = added.find(at); it != added.end())
            for (ReferenceTarget* r : it->second)
                visit(r);
    }
    return false;
}

}  // namespace

PluginObjects::PluginObjects(const json& description, const std::filesystem::path& folder,
                             const std::filesystem::path& outputFolder)
    : builder(folder, outputFolder) {
    if (!description.is_object()) FailAt("scene", "must be an object");
    if (const json* list = ListAt(description, "effects")) {
        listsEffects = true;
        ReadEffects(*list);
    }
    if (const json* list = ListAt(description, "materials")) ReadMaterials(*list);
    if (const json* list = ListAt(description, "renderElements")) ReadElements(*list, outputFolder);
    if (const json* list = ListAt(description, "modifiers")) ReadModifiers(*list);
    if (const json* list = ListAt(description, "helpers")) ReadHelpers(*list);
    RefuseReferenceLoops();
}

PluginObjects::~PluginObjects() = default;

std::vector<std::string> PluginObjects::Warnings() const {
    std::vector<std::string> all = builder.Warnings();
    all.insert(all.end(), warnings.begin(), warnings.end());
    return all;
}

void PluginObjects::ReadEffects(const json& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = Entry("effects", i);
        ReferenceTarget* object = builder.Build(list[i], where, {}, [&](ReferenceTarget* made) {
            if (made->SuperClassID() != RENDER_EFFECT_CLASS_ID)
                WrongPlace(list[i], made, where, "a render effect");
        });
        auto* effect = dynamic_cast<Effect*>(object);
        if (!effect) FailAt(where, AskedClass(list[i]) + " cannot be a render effect yet");
        RefuseUnfinished(list[i], where);
        effects.push_back(effect);
    }
}

void PluginObjects::ReadMaterials(const json& list) {
    // Which entry puts a material there: one material per node and per slot.
    std::map<INode*, std::size_t> mtlOfNode;
    std::map<std::pair<Mtl*, int>, std::size_t> mtlOfSlot;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = Entry("materials", i);
        ReferenceTarget* object =
            builder.Build(list[i], where, {"nodes", "replace"}, [&](ReferenceTarget* made) {
                if (made->SuperClassID() != MATERIAL_CLASS_ID)
                    WrongPlace(list[i], made, where, "a material");
            });
        auto* mtl = dynamic_cast<Mtl*>(object);
        if (!mtl) FailAt(where, AskedClass(list[i]) + " cannot be a material yet");
        RefuseUnfinished(list[i], where);
        MtlPlacement placement;
        placement.mtl = mtl;
        const bool byNodes = list[i].contains("nodes");
        if (byNodes == list[i].contains("replace"))
            FailAt(where, "needs either \"nodes\" or \"replace\"");
        placement.where = Member(where, byNodes ? "nodes" : "replace");
        if (byNodes) {
            placement.nodes = NodeList(list[i], where);
        } else {
            const json& name = list[i]["replace"];
            const std::string at = Member(where, "replace");
            if (!name.is_string()) FailAt(at, "must name a material of the scene");
            const std::wstring wanted = host::FromUtf8(name.get<std::string>());
            FindMtlSlots(wanted, placement.nodes, placement.slots);
            if (placement.nodes.empty() && placement.slots.empty())
                FailAt(
                    at,
                    "the scene has no material named \"" + EchoText(name.get<std::string>()) + "\"",
                    true);
            for (const auto& [parent, sub] : placement.slots) {
                const ParamDef* def = FindSubMtlParam(parent, sub);
                if (def && !SlotTakes(parent, *def, mtl))
                    FailAt(at, AskedClass(list[i]) + " is not one the slot of \"" +
                                   EchoText(name.get<std::string>()) + "\" in \"" +
                                   EchoText(host::ToUtf8(parent->GetName().data())) + "\" takes");
            }
        }
        for (INode* node : placement.nodes)
            if (auto [taken, isNew] = mtlOfNode.emplace(node, i); !isNew)
                FailAt(Member(where, byNodes ? "nodes" : "replace"),
                       "\"" + EchoText(host::ToUtf8(node->GetName())) + "\" already takes " +
                           Entry("materials", taken->second));
        for (const auto& slot : placement.slots)
            if (auto [taken, isNew] = mtlOfSlot.emplace(slot, i); !isNew)
                FailAt(Member(where, "replace"),
                       "that material is already replaced by " + Entry("materials", taken->second));
        if (IsPartClass(mtl))
            CheckPartPlace(AskedClass(list[i]), placement.nodes, placement.slots, where);
        mtls.push_back(std::move(placement));
    }
}

void PluginObjects::ReadElements(const json& list, const std::filesystem::path& folder) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = Entry("renderElements", i);
        ReferenceTarget* object =
            builder.Build(list[i], where, {"output"}, [&](ReferenceTarget* made) {
                if (made->SuperClassID() != RENDER_ELEMENT_CLASS_ID)
                    WrongPlace(list[i], made, where, "a render element");
            });
        if (!object->GetInterface(IREND_ELEM_INTERFACE))
            FailAt(where, AskedClass(list[i]) + " cannot be a render element yet");
        const std::string at = Member(where, "output");
        auto output = list[i].find("output");
        if (output == list[i].end() || !output->is_string() || output->get<std::string>().empty())
            FailAt(at, "must name the PNG file the element's image is written to");
        std::filesystem::path png = output->get<std::string>();
        if (png.is_relative()) png = folder / png;
        png = png.lexically_normal();
        for (const ElementPlacement& other : elements)
            if (other.png == png) FailAt(at, "another element writes the same file");
        elements.push_back({object, png});
    }
}

void PluginObjects::ReadModifiers(const json& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = Entry("modifiers", i);
        ReferenceTarget* object = builder.Build(
            list[i], where, {"nodes", SwitchPointsKey, TargetsKey}, [&](ReferenceTarget* made) {
                const SClass_ID superclass = made->SuperClassID();
                if (superclass != OSM_CLASS_ID && superclass != WSM_CLASS_ID)
                    WrongPlace(list[i], made, where, "a modifier");
            });
        auto* modifier = dynamic_cast<Modifier*>(object);
        if (!modifier) FailAt(where, AskedClass(list[i]) + " cannot modify objects yet");
        if (!list[i].contains("nodes")) FailAt(where, "needs \"nodes\"");
        ModifierPlacement placement{modifier, NodeList(list[i], where), Member(where, "nodes")};
        for (INode* node : placement.nodes)
            if (!node->GetObjectRef())
                FailAt(Member(where, "nodes"),
                       "\"" + host::ToUtf8(node->GetName()) + "\" has no object to modify");
        if (object->ClassID() == MESH_SELECT_CLASS_ID) NoteIndicesOutsideMeshes(placement, where);
        modifiers.push_back(std::move(placement));
        if (list[i].contains(SwitchPointsKey) || list[i].contains(TargetsKey))
            ReadPerspective(list[i], where);
    }
}

// A mesh select modifier's index beyond a node's mesh selects nothing there; a description
// that gives one most likely counted otherwise (faces count the triangles of the fanned
// polygons), so it is said.
void PluginObjects::NoteIndicesOutsideMeshes(const ModifierPlacement& placement,
                                             const std::string& where) {
    IParamBlock2* block = placement.modifier->GetParamBlock(0);
    if (!block) return;
    struct IndexList {
        int id;
        const char* name;
        const char* what;
    };
    constexpr IndexList Lists[] = {{meshselect_vertices, "vertices", "vertices"},
                                   {meshselect_edges, "edges", "edges"},
                                   {meshselect_faces, "faces", "triangles"}};
    for (INode* node : placement.nodes) {
        ObjectState os = node->EvalWorldState(0);
        int counts[3] = {-1, -1, -1};
        if (auto* tri = dynamic_cast<TriObject*>(os.obj)) {
            counts[0] = tri->GetMesh().getNumVerts();
            counts[1] = 3 * tri->GetMesh().getNumFaces();
            counts[2] = tri->GetMesh().getNumFaces();
        } else if (auto* poly = dynamic_cast<PolyObject*>(os.obj)) {
            counts[0] = poly->GetMesh().VNum();
            counts[1] = poly->GetMesh().ENum();
            counts[2] = poly->GetMesh().FNum();
        }
        for (int k = 0; k < 3; ++k) {
            if (counts[k] < 0) continue;
            const IndexList& list = Lists[k];
            for (int e = 0; e < block->Count(list.id); ++e) {
                const int index = block->GetInt(list.id, 0, e);
                if (index >= 0 && index < counts[k]) continue;
                warnings.push_back(Entry(Member(Member(where, "main"), list.name), e) + ": " +
                                   std::to_string(index) + " is not one of the " +
                                   std::to_string(counts[k]) + " " + list.what + " of \"" +
                                   EchoText(host::ToUtf8(node->GetName())) +
                                   "\"; it selects nothing there");
            }
        }
    }
}

// A perspective camera modifier's switch points, set through its scripting interface, and
// the objects it deforms, each given an object modifier bound to it as its rollout binds
// them.
void PluginObjects::ReadPerspective(const json& entry, const std::string& where) {
    const ModifierPlacement camera = modifiers.back();
    FPInterface* mixin = PublishedWith(camera.modifier, SetSwitchPointsFunction);
    const FunctionID setter =
        mixin ? mixin->FindFn(std::wstring(SetSwitchPointsFunction).c_str()) : FP_NO_FUNCTION;
    if (setter == FP_NO_FUNCTION)
        FailAt(where, AskedClass(entry) + " takes no \"" + std::string(SwitchPointsKey) +
                          "\" or \"" + std::string(TargetsKey) + "\"");
    if (camera.nodes.size() != 1) FailAt(Member(where, "nodes"), "must name one camera");
    INode* cameraNode = camera.nodes[0];
    if (!IsCamera(cameraNode))
        FailAt(Member(where, "nodes"),
               "\"" + host::ToUtf8(cameraNode->GetName()) + "\" is not a camera");
    if (auto it = entry.find(SwitchPointsKey); it != entry.end()) {
        const std::string at = Member(where, SwitchPointsKey);
        if (!it->is_array() || it->empty()) FailAt(at, "must be an array of switch points");
        Tab<ReferenceTarget*> points;
        const std::string switchPoint = SwitchPointClass();
        for (std::size_t k = 0; k < it->size(); ++k) {
            json point = (*it)[k];
            if (point.is_object() && !point.contains("class")) point["class"] = switchPoint;
            ReferenceTarget* made = builder.Build(point, Entry(at, k));
            if (AskedClass(point) != switchPoint)
                FailAt(Entry(at, k), AskedClass(point) + " is not a switch point");
            points.Append(1, &made);
        }
        FPParams params(1, TYPE_REFTARG_TAB, &points);
        FPValue result;
        if (mixin->Invoke(setter, 0, result, &params) != FPS_OK)
            FailAt(at, "the switch points were refused");
    }
    if (auto it = entry.find(TargetsKey); it != entry.end()) {
        const std::string at = Member(where, TargetsKey);
        const std::string objectModifier = ObjectModifierClass();
        for (INode* target : NodeList(entry, where, TargetsKey)) {
            if (target == cameraNode) FailAt(at, "the camera cannot deform itself");
            if (!target->GetObjectRef())
                FailAt(at, "\"" + host::ToUtf8(target->GetName()) + "\" has no object to modify");
            ReferenceTarget* objMod = builder.Build(json{{"class", objectModifier}}, at);
            std::string error;
            if (objMod->ReplaceReference(1, camera.modifier) != REF_SUCCEED ||
                !SetParamByName(objMod, L"basic", L"cameraNode",
                                static_cast<ReferenceTarget*>(cameraNode), error))
                FailAt(at, "cannot bind " + objectModifier + ": " + error);
            modifiers.push_back({dynamic_cast<Modifier*>(objMod), {target}, at});
        }
    }
}

// Placing adds references the scene does not hold yet: a node's to its material and to its
// modifiers, a multi-material's to the material in its slot. The host refuses one that
// would close a loop of dependencies (a normal copy from its own object, two normal copies
// each from the other's object) and leaves the object out without a word, so such a place
// is refused here, in the order Place adds them, each with the references added before it.
// Lists held by indirect-reference containers (a toon material's line functions naming the
// object it goes on) are no dependencies, so they make no loop.
void PluginObjects::RefuseReferenceLoops() const {
    std::unordered_map<ReferenceMaker*, std::vector<ReferenceTarget*>> added;
    const auto refuse = [&](ReferenceMaker* maker, ReferenceTarget* target,
                            const std::string& where, const std::string& place, const char* what) {
        if (DependsOn(target, maker, added))
            FailAt(where, place + " cannot take it: the " + what +
                              " refers back to it (a reference loop)");
        added[maker].push_back(target);
    };
    const auto quoted = [](const auto& name) {
        return "\"" + EchoText(host::ToUtf8(std::wstring_view(name))) + "\"";
    };
    for (const MtlPlacement& placement : mtls) {
        for (INode* node : placement.nodes)
            refuse(node, placement.mtl, placement.where, quoted(node->GetName()), "material");
        // A slot is found by the name of the material in it, so it holds one.
        for (const auto& [parent, sub] : placement.slots)
            refuse(parent, placement.mtl, placement.where,
                   "the slot of " + quoted(parent->GetSubMtl(sub)->GetName()) + " in " +
                       quoted(parent->GetName()),
                   "material");
    }
    for (const ModifierPlacement& placement : modifiers)
        for (INode* node : placement.nodes)
            refuse(node, placement.modifier, placement.where, quoted(node->GetName()), "modifier");
}

void PluginObjects::ReadHelpers(const json& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = Entry("helpers", i);
        ReferenceTarget* object =
            builder.Build(list[i], where, {"name"}, [&](ReferenceTarget* made) {
                if (made->SuperClassID() != HELPER_CLASS_ID)
                    WrongPlace(list[i], made, where, "a helper");
            });
        auto* helper = dynamic_cast<HelperObject*>(object);
        if (!helper) FailAt(where, AskedClass(list[i]) + " cannot be a helper yet");
        HelperPlacement placement{helper, {}};
        if (const auto name = list[i].find("name"); name != list[i].end()) {
            if (!name->is_string() || name->get<std::string>().empty())
                FailAt(Member(where, "name"), "must be a node name");
            placement.name = host::FromUtf8(name->get<std::string>());
        } else {
            MSTR nodeName;
            helper->InitNodeName(nodeName);
            placement.name = nodeName.data();
        }
        helpers.push_back(std::move(placement));
    }
}

// The nodes of the object's "nodes" list, each name once (every node of a repeated name).
std::vector<INode*> PluginObjects::NodeList(const json& object, const std::string& where,
                                            std::string_view key) {
    const std::string at = Member(where, key);
    const json& list = object[std::string(key)];
    if (!list.is_array() || list.empty()) FailAt(at, "must be an array of node names");
    std::vector<INode*> nodes;
    std::unordered_set<INode*> listed;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) FailAt(Entry(at, i), "must be a node name");
        const std::string name = list[i].get<std::string>();
        const std::wstring wanted = host::FromUtf8(name);
        const std::vector<INode*> named = wanted == EveryRenderable ? builder.Names().Renderable()
                                                                    : builder.Names().Nodes(wanted);
        if (named.empty())
            FailAt(Entry(at, i),
                   wanted == EveryRenderable
                       ? std::string("the scene has no renderable object")
                       : "the scene has no object named \"" + EchoText(name) + "\"",
                   true);
        for (INode* node : named) {
            if (!listed.insert(node).second)
                FailAt(Entry(at, i),
                       "names \"" + EchoText(host::ToUtf8(node->GetName())) + "\" twice");
            nodes.push_back(node);
        }
    }
    return nodes;
}

std::vector<ElementOutput> PluginObjects::Place(bool withEffects) {
    for (Effect* effect : effects)
        if (withEffects) GetCOREInterface()->AddEffect(effect);
    for (const MtlPlacement& placement : mtls) {
        for (INode* node : placement.nodes)
            node->SetMtl(placement.mtl);
        for (const auto& [parent, sub] : placement.slots)
            parent->SetSubMtl(sub, placement.mtl);
    }
    std::vector<ElementOutput> outputs;
    IRenderElementMgr* manager = host::RenderElementManager();
    for (const ElementPlacement& placement : elements) {
        outputs.push_back({manager->NumRenderElements(), placement.png});
        manager->AddRenderElement(placement.element);
    }
    // Each goes on top of the stack, so the first listed applies first.
    for (const ModifierPlacement& placement : modifiers)
        for (INode* node : placement.nodes)
            host::AddModifier(node, placement.modifier, 0);
    for (const HelperPlacement& placement : helpers)
        host::CreateNode(placement.name.c_str())->SetObjectRef(placement.helper);
    effects.clear();
    mtls.clear();
    elements.clear();
    modifiers.clear();
    helpers.clear();
    return outputs;
}

std::string CameraModifierOffACamera() {
    std::string fault;
    host::WalkNodes(host::SceneRoot(), [&](INode* node) {
        if (!fault.empty() || IsCamera(node)) return;
        for (int i = 0; i < host::NumModifiers(node); ++i)
            if (Modifier* m = host::GetModifier(node, i);
                m && PublishedWith(m, SetSwitchPointsFunction)) {
                fault = "\"" + host::ToUtf8(node->GetName()) +
                        "\" carries a perspective camera modifier but is not a camera";
                return;
            }
    });
    return fault;
}

}  // namespace lintrahost
