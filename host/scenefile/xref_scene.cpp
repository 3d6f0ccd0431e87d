#include "host/scenefile/xref_scene.h"

#include <cwchar>
#include <iterator>
#include <optional>
#include <utility>

#include "host/base/strings.h"
#include "host/notify/notify.h"
#include "host/os/file_system.h"
#include "host/os/regular_file.h"
#include "host/ref/hold.h"
#include "host/ref/reference_target.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/scenefile/scene_file.h"

namespace {

std::vector<host::XRefSceneRecord> xrefScenes;

// Takes the record of a deleted tree out of the list that holds it; the scenes it
// referenced stay external, in its place.
bool EraseTree(std::vector<host::XRefSceneRecord>& list, INode* tree) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->tree == tree) {
            std::vector<host::XRefSceneRecord> nested = std::move(it->nested);
            it = list.erase(it);
            list.insert(it, std::make_move_iterator(nested.begin()),
                        std::make_move_iterator(nested.end()));
            return true;
        }
        if (EraseTree(it->nested, tree)) return true;
    }
    return false;
}

host::XRefSceneRecord* FindRecord(std::vector<host::XRefSceneRecord>& list, INode* tree) {
    for (host::XRefSceneRecord& r : list) {
        if (r.tree == tree) return &r;
        if (host::XRefSceneRecord* found = FindRecord(r.nested, tree)) return found;
    }
    return nullptr;
}

bool ListsTree(const std::vector<host::XRefSceneRecord>& list, INode* node) {
    for (const host::XRefSceneRecord& r : list)
        if (r.tree == node || ListsTree(r.nested, node)) return true;
    return false;
}

bool listening = false;

void OnNodeDeleted(void* param, NotifyInfo* info);

// The list learns of deleted trees only while it holds one, so an empty list leaves no
// registration behind (a plug-in's unload is checked for those).
void ListenForDeletedTrees() {
    if (listening) return;
    RegisterNotification(OnNodeDeleted, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
    listening = true;
}

void OnNodeDeleted(void* /*param*/, NotifyInfo* info) {
    auto* node = static_cast<INode*>(info ? info->callParam : nullptr);
    if (node) EraseTree(xrefScenes, node);
    if (xrefScenes.empty() && listening) {
        UnRegisterNotification(OnNodeDeleted, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
        listening = false;
    }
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

// Reads one chain of referenced files depth first. The files on the way down are kept by
// identity, so a file reached again through another spelling or a link still closes a loop;
// a file referenced from several places is read once.
class ChainReader {
public:
    explicit ChainReader(const std::filesystem::path* openedFrom) {
        if (!openedFrom) return;
        if (auto identity = host::IdentityOf(*openedFrom)) {
            onChain.push_back({*identity, openedFrom->string()});
            opened = 1;
        }
    }

    bool Read(const XRefFileRecord& file, host::XRefSceneChain& out, std::string& error) {
        const std::filesystem::path path = host::TextPath(file.fileName);
        if (++scenes > host::MaxXRefScenesPerFile) {
            error = path.string() + ": more than " + std::to_string(host::MaxXRefScenesPerFile) +
                    " external scenes arrive through one referenced file";
            return Referenced(error);
        }
        const std::optional<host::FileIdentity> identity = host::IdentityOf(path);
        if (identity) {
            for (std::size_t k = 0; k < onChain.size(); ++k)
                if (onChain[k].identity == *identity) return RefuseLoop(path, error);
        }
        const Seen* seen = identity ? Find(*identity) : nullptr;
        if (!seen) {
            auto bytes = std::make_shared<std::vector<std::uint8_t>>();
            std::vector<XRefFileRecord> references;
            if (!host::ReadSceneFileBytes(path, *bytes, error)) return Referenced(error);
            if (!host::ReadSceneXRefFiles(*bytes, references, error)) {
                error = path.string() + ": " + error;
                return Referenced(error);
            }
            read.push_back(
                {identity.value_or(host::FileIdentity{}), std::move(bytes), std::move(references)});
            seen = &read.back();
        }
        out.file = file;
        out.bytes = seen->bytes;
        const std::vector<XRefFileRecord> references = seen->references;
        onChain.push_back({identity.value_or(host::FileIdentity{}), path.string()});
        out.nested.resize(references.size());
        for (std::size_t i = 0; i < references.size(); ++i)
            if (!Read(references[i], out.nested[i], error)) return false;
        onChain.pop_back();
        return true;
    }

private:
    struct OnChain {
        host::FileIdentity identity;
        std::string shown;
    };
    struct Seen {
        host::FileIdentity identity;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        std::vector<XRefFileRecord> references;
    };

    const Seen* Find(const host::FileIdentity& identity) const {
        for (const Seen& s : read)
            if (s.identity == identity) return &s;
        return nullptr;
    }

    // A nested file's failure names the file that references it.
    bool Referenced(std::string& error) const {
        if (onChain.size() > opened) error += " (referenced by " + onChain.back().shown + ")";
        return false;
    }

    bool RefuseLoop(const std::filesystem::path& path, std::string& error) const {
        error = "external scene files reference each other in a loop: ";
        for (const OnChain& file : onChain)
            error += file.shown + " -> ";
        error += path.string();
        return false;
    }

    std::vector<OnChain> onChain;  // the referencing files above the one being read
    std::size_t opened = 0;        // 1 when the first entry is the file being opened
    std::vector<Seen> read;
    std::size_t scenes = 0;
};

// Brings one scene of a chain in, then the scenes it references; `made` collects the trees.
INode* AddScene(const host::XRefSceneChain& scene, INode* referencing, std::vector<INode*>& made,
                std::string& error) {
    const std::filesystem::path path = host::TextPath(scene.file.fileName);
    auto* tree = host::CreateNode(host::PathText(path.filename()).c_str());
    if (!host::AddSceneFileNodes(*scene.bytes, tree, error)) {
        DeleteTree(tree);
        error = path.string() + ": " + error;
        return nullptr;
    }
    made.push_back(tree);
    // A handler of an earlier arrival may have deleted the referencing tree.
    host::XRefSceneRecord* parent = referencing ? FindRecord(xrefScenes, referencing) : nullptr;
    (parent ? parent->nested : xrefScenes).push_back({scene.file, tree, {}});
    BroadcastNotification(NOTIFY_EXTERNAL_MERGED);
    for (const host::XRefSceneChain& nested : scene.nested)
        if (!AddScene(nested, tree, made, error)) return nullptr;
    return tree;
}

}  // namespace

namespace host {

bool ReadXRefSceneChain(const XRefFileRecord& file, const std::filesystem::path* openedFrom,
                        XRefSceneChain& chain, std::string& error) {
    return ChainReader(openedFrom).Read(file, chain, error);
}

INode* AddXRefSceneChain(const XRefSceneChain& chain, std::string& error) {
    ListenForDeletedTrees();
    std::vector<INode*> made;
    INode* tree = AddScene(chain, nullptr, made, error);
    if (!tree)
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (IsInScene(*it)) DeleteTree(*it);
    return tree;
}

INode* XRefSceneFile(const std::filesystem::path& path, const std::wstring& assetId,
                     std::string& error) {
    XRefSceneChain chain;
    if (!ReadXRefSceneChain({PathText(path), assetId}, nullptr, chain, error)) return nullptr;
    return AddXRefSceneChain(chain, error);
}

std::vector<XRefSceneRecord> XRefScenes() {
    return xrefScenes;
}

const std::vector<XRefSceneRecord>* XRefScenesListedAt(INode* node) {
    if (node == nullptr) return nullptr;
    if (node == SceneRoot()) return &xrefScenes;
    const XRefSceneRecord* record = FindRecord(xrefScenes, node);
    return record ? &record->nested : nullptr;
}

bool IsNodeInXRefScene(INode* node) {
    for (INode* n = node; n; n = n->GetParentNode())
        if (ListsTree(xrefScenes, n)) return true;
    return false;
}

INode* XRefObjectFromFile(const std::filesystem::path& path, const std::wstring& nodeName,
                          const std::wstring& assetId, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadSceneFileBytes(path, bytes, error)) return nullptr;
    auto* scratch = CreateNode(L"");
    if (!AddSceneFileNodes(bytes, scratch, error)) {
        DeleteTree(scratch);
        error = path.string() + ": " + error;
        return nullptr;
    }
    INode* source = FindUnder(scratch, nodeName);
    Object* obj = source ? source->GetObjectRef() : nullptr;
    if (!obj) {
        DeleteTree(scratch);
        error = path.string() + ": no object named \"" + ToUtf8(nodeName) + "\"";
        return nullptr;
    }
    auto* wrapper = new host::XRefObject();  // the node's reference owns it
    {
        SuspendAll suspend(TRUE, TRUE);
        wrapper->SetSourceObject(obj);
    }
    wrapper->SetFile({PathText(path), assetId});
    SceneNode* node = CreateNode(nodeName.c_str());
    node->SetObjectRef(wrapper);
    node->SetNodeTM(0, source->GetNodeTM(0));
    DeleteTree(scratch);
    BroadcastNotification(NOTIFY_EXTERNAL_MERGED_NODE, node);
    return node;
}

}  // namespace host
