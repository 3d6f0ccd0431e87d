#include "lintra-host/line_setup.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/single_ref_maker.h"
#include "host/render/render_effect.h"
#include "host/scene/inode.h"
#include "host/scene/object.h"
#include "host/scene/scene.h"
#include "host/shade/mtl.h"
#include "lintra-host/param_by_name.h"

namespace lintrahost {
namespace {

constexpr const wchar_t* LineEffectClass = L"Lintra4_Line";
constexpr const wchar_t* LinesetClass = L"Lintra4_Lineset";

// The nodes the render draws, in the render's order.
std::vector<INode*> RenderableNodes() {
    std::vector<INode*> nodes;
    host::WalkNodes(host::SceneRoot(), [&](INode* node) {
        if (!node->Renderable() || node->IsNodeHidden() || !node->GetObjectRef()) return;
        ObjectState os = node->EvalWorldState(0);
        if (os.obj && os.obj->SuperClassID() == GEOMOBJECT_CLASS_ID && os.obj->IsRenderable())
            nodes.push_back(node);
    });
    return nodes;
}

void CollectMtls(Mtl* m, std::vector<Mtl*>& list) {
    if (!m || std::find(list.begin(), list.end(), m) != list.end()) return;
    list.push_back(m);
    for (int i = 0; i < m->NumSubMtls(); ++i)
        CollectMtls(m->GetSubMtl(i), list);
}

// Every node with one of the names (all of them when names repeat), in scene order.
bool NodesNamed(const std::vector<std::wstring>& names, std::vector<ReferenceTarget*>& out,
                std::string& error) {
    for (const std::wstring& name : names) {
        bool found = false;
        host::WalkNodes(host::SceneRoot(), [&](INode* node) {
            if (name != node->GetName()) return;
            found = true;
            if (std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
        });
        if (!found) {
            error = "--lineset: the scene has no object named \"" + host::ToUtf8(name) + "\"";
            return false;
        }
    }
    return true;
}

// Materials (sub-materials included) on the scene's nodes with one of the names.
bool MtlsNamed(const std::vector<std::wstring>& names, std::vector<ReferenceTarget*>& out,
               std::string& error) {
    std::vector<Mtl*> all;
    host::WalkNodes(host::SceneRoot(), [&](INode* node) { CollectMtls(node->GetMtl(), all); });
    for (const std::wstring& name : names) {
        bool found = false;
        for (Mtl* m : all) {
            if (m->GetName() != name) continue;
            found = true;
            if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
        }
        if (!found) {
            error = "--lineset: the scene has no material named \"" + host::ToUtf8(name) + "\"";
            return false;
        }
    }
    return true;
}

ClassDesc* FindClass(const wchar_t* internalName, SClass_ID superClass) {
    ClassDirectory& directory = ClassDirectory::Instance();
    for (int i = 0; i < directory.Count(); ++i) {
        ClassDesc* cd = directory.At(i);
        const wchar_t* name = cd ? cd->InternalName() : nullptr;
        if (name && cd->SuperClassID() == superClass && std::wstring_view(name) == internalName)
            return cd;
    }
    return nullptr;
}

// A new object of the class, held by `holder` until something else references it.
template <class T>
T* Create(const wchar_t* internalName, SClass_ID superClass, SingleRefMaker& holder,
          std::string& error) {
    ClassDesc* cd = FindClass(internalName, superClass);
    auto* object = cd ? static_cast<T*>(cd->Create(FALSE)) : nullptr;
    if (!object) {
        error = "the plug-in offers no " + host::ToUtf8(internalName) + " class";
        return nullptr;
    }
    holder.SetRef(object);
    return object;
}

bool SetEdgeKinds(ReferenceTarget* lineset, const wchar_t* block, const wchar_t* suffix,
                  const std::vector<std::wstring>& on, std::string& error) {
    for (const EdgeKindName& kind : EdgeKindNames()) {
        const bool enabled = std::find(on.begin(), on.end(), kind.param) != on.end();
        if (!SetParamByName(lineset, block, std::wstring(kind.param) + suffix, enabled ? 1 : 0,
                            error))
            return false;
    }
    return true;
}

}  // namespace

LineSetupResult AddLineEffect(const LineSetup& setup, std::string& error) {
    LinesetRequest everything;
    everything.everyObject = true;
    const std::vector<LinesetRequest> requests =
        setup.linesets.empty() ? std::vector<LinesetRequest>{everything} : setup.linesets;
    // Names first: an unknown one is the user's mistake, not the module's.
    std::vector<std::vector<ReferenceTarget*>> objects(requests.size());
    std::vector<std::vector<ReferenceTarget*>> mtls(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].everyObject)
            for (INode* node : RenderableNodes())
                objects[i].push_back(node);
        if (!NodesNamed(requests[i].objects, objects[i], error) ||
            !MtlsNamed(requests[i].mtls, mtls[i], error))
            return LineSetupResult::UnknownName;
    }

    auto failed = [&](const std::string& what) {
        error = what + ": " + error;
        return LineSetupResult::Failed;
    };
    SingleRefMaker effectHolder;
    auto* effect = Create<Effect>(LineEffectClass, RENDER_EFFECT_CLASS_ID, effectHolder, error);
    if (!effect) return LineSetupResult::Failed;
    std::vector<ReferenceTarget*> linesets;
    std::vector<std::unique_ptr<SingleRefMaker>> linesetHolders;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const LinesetRequest& request = requests[i];
        linesetHolders.push_back(std::make_unique<SingleRefMaker>());
        auto* lineset = Create<ReferenceTarget>(LinesetClass, REF_TARGET_CLASS_ID,
                                                *linesetHolders.back(), error);
        if (!lineset) return LineSetupResult::Failed;
        if ((!request.name.empty() &&
             !SetParamByName(lineset, L"main", L"name", request.name, error)) ||
            !SetParamByName(lineset, L"main", L"objects", objects[i], error) ||
            !SetParamByName(lineset, L"main", L"mtls", mtls[i], error) ||
            (request.visible &&
             !SetEdgeKinds(lineset, L"edgeVisible", L"Visible", *request.visible, error)) ||
            (request.hidden &&
             !SetEdgeKinds(lineset, L"edgeHidden", L"Hidden", *request.hidden, error)))
            return failed("line set");
        linesets.push_back(lineset);
    }
    if (!SetParamByName(effect, L"main", L"linesets", linesets, error) ||
        (setup.lineSizeType &&
         !SetParamByName(effect, L"main", L"lineSizeType", *setup.lineSizeType, error)) ||
        (setup.multithread &&
         !SetParamByName(effect, L"main", L"multithread", *setup.multithread ? 1 : 0, error)))
        return failed("line effect");
    GetCOREInterface()->AddEffect(effect);
    return LineSetupResult::Added;
}

}  // namespace lintrahost
