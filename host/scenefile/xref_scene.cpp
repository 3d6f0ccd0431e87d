#include "host/scenefile/xref_scene.h"

#include <cwchar>

#include "host/notify/notify.h"
#include "host/ref/hold.h"
#include "host/ref/reference_target.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/scenefile/scene_file.h"

namespace {

std::vector<host::XRefSceneRecord> xrefScenes;

// A scene whose tree node leaves the scene leaves the list with it.
void OnNodeDeleted(void* /*param*/, NotifyInfo* info) {
    auto* node = static_cast<INode*>(info ? info->callParam : nullptr);
    std::erase_if(xrefScenes, [&](const host::XRefSceneRecord& r) { return r.tree == node; });
}

void ListenForDeletedTrees() {
    static const bool registered = [] {
        RegisterNotification(OnNodeDeleted, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
        return true;
    }();
    (void)registered;
}

INode* FindUnder(INode* node, const std::wstring& name) {
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        if (name == child->GetName()) return child;
        if (INode* found = FindUnder(child, name)) return found;
    }
    return nullptr;
}

void DeleteTree(INode* node) {
    while (node->NumberOfChildren() > 0)
        DeleteTree(node->GetChildNode(node->NumberOfChildren() - 1));
    host::DeleteNode(node);
}

}  // namespace

namespace host {

INode* XRefSceneFile(const std::filesystem::path& path, const std::wstring& assetId,
                     std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadSceneFileBytes(path, bytes, error)) return nullptr;
    ListenForDeletedTrees();
    INode* tree = CreateNode(path.filename().wstring().c_str());
    if (!AddSceneFileNodes(bytes, tree, error)) {
        DeleteNode(tree);
        error = path.string() + ": " + error;
        return nullptr;
    }
    xrefScenes.push_back({{path.wstring(), assetId}, tree, {}});
    BroadcastNotification(NOTIFY_EXTERNAL_MERGED);
    return tree;
}

std::vector<XRefSceneRecord> XRefScenes() {
    return xrefScenes;
}

bool IsNodeInXRefScene(INode* node) {
    for (INode* n = node; n; n = n->GetParentNode())
        for (const XRefSceneRecord& r : xrefScenes)
            if (r.tree == n) return true;
    return false;
}

INode* XRefObjectFromFile(const std::filesystem::path& path, const std::wstring& nodeName,
                          const std::wstring& assetId, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadSceneFileBytes(path, bytes, error)) return nullptr;
    INode* scratch = CreateNode(L"");
    if (!AddSceneFileNodes(bytes, scratch, error)) {
        DeleteTree(scratch);
        error = path.string() + ": " + error;
        return nullptr;
    }
    INode* source = FindUnder(scratch, nodeName);
    Object* obj = source ? source->GetObjectRef() : nullptr;
    if (!obj) {
        DeleteTree(scratch);
        error = path.string() + ": no object named \"" +
                std::string(nodeName.begin(), nodeName.end()) + "\"";
        return nullptr;
    }
    auto* wrapper = new XRefObject();  // the node's reference owns it
    {
        SuspendAll suspend;
        wrapper->SetSourceObject(obj);
    }
    wrapper->SetFile({path.wstring(), assetId});
    INode* node = CreateNode(nodeName.c_str());
    node->SetObjectRef(wrapper);
    node->SetNodeTM(0, source->GetNodeTM(0));
    DeleteTree(scratch);
    BroadcastNotification(NOTIFY_EXTERNAL_MERGED_NODE, node);
    return node;
}

}  // namespace host
