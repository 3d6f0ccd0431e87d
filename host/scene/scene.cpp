#include "host/scene/scene.h"

#include <cwchar>
#include <map>
#include <vector>

#include "host/notify/event_user.h"
#include "host/notify/notify.h"

namespace {

struct SceneState {
    host::SceneNode* root = nullptr;
    INode* renderCamera = nullptr;
    // The scene's hold on every node it made (the root included).
    std::map<INode*, host::TargetKeepAlive> held;
};

// Never destroyed: at exit nodes may reference objects of unloaded plug-ins.
SceneState& Scene() {
    static SceneState* scene = [] {
        auto* s = new SceneState();
        s->root = new host::SceneNode();  // kept by the scene for the life of the process
        s->held.emplace(s->root, host::TargetKeepAlive(s->root));
        return s;
    }();
    return *scene;
}

// Children before their parent, siblings in child order. A loop with its own stack, so a
// hierarchy many thousands of levels deep does not exhaust the call stack.
void CollectPostOrder(INode* root, std::vector<INode*>& out) {
    struct Visit {
        INode* node;
        int nextChild;
    };
    std::vector<Visit> stack{{root, 0}};
    while (!stack.empty()) {
        Visit& top = stack.back();
        if (top.nextChild < top.node->NumberOfChildren()) {
            INode* child = top.node->GetChildNode(top.nextChild++);
            stack.push_back({child, 0});
        } else {
            out.push_back(top.node);
            stack.pop_back();
        }
    }
}

INode* FindIn(INode* node, const wchar_t* name) {
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        if (std::wcscmp(child->GetName(), name) == 0) return child;
        if (INode* found = FindIn(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

namespace host {

void WalkNodes(INode* node, const std::function<void(INode*)>& visit) {
    if (!node) return;
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        if (!child) continue;
        visit(child);
        WalkNodes(child, visit);
    }
}

SceneNode* SceneRoot() {
    return Scene().root;
}

SceneNode* CreateNode(const wchar_t* name, INode* parent) {
    SceneState& s = Scene();
    if (parent == nullptr) parent = s.root;
    if (s.held.count(parent) == 0) return nullptr;
    auto* node = new SceneNode();  // the scene's hold keeps it; DeleteNode lets it go
    s.held.emplace(node, TargetKeepAlive(node));
    node->SetName(name);
    parent->AttachChild(node);
    return node;
}

bool DeleteNode(INode* node) {
    SceneState& s = Scene();
    if (node == nullptr || node == s.root) return false;
    auto it = s.held.find(node);
    if (it == s.held.end()) return false;
    BroadcastNotification(NOTIFY_SCENE_PRE_DELETED_NODE, node);
    if (s.renderCamera == node) s.renderCamera = nullptr;
    INode* parent = node->GetParentNode() != nullptr ? node->GetParentNode() : s.root;
    while (node->NumberOfChildren() > 0)
        parent->AttachChild(node->GetChildNode(0));
    // Only the scene's own nodes are held.
    static_cast<SceneNode*>(node)->Unlink();
    node->DeleteAllRefs();
    node->DeleteMe();
    s.held.erase(it);  // deletes the node unless an undo record keeps it
    BroadcastDeleteEvent();
    return true;
}

SceneNode* FindNodeByName(const wchar_t* name) {
    if (name == nullptr) return nullptr;
    return dynamic_cast<SceneNode*>(FindIn(Scene().root, name));
}

void ResetScene() {
    std::vector<INode*> order;
    CollectPostOrder(Scene().root, order);
    order.pop_back();  // the root stays
    for (INode* node : order)
        DeleteNode(node);
    Scene().renderCamera = nullptr;
}

std::vector<TargetKeepAlive> TakeOutNodes(INode* top) {
    SceneState& s = Scene();
    if (top == nullptr || top == s.root || s.held.count(top) == 0) return {};
    std::vector<INode*> order;
    CollectPostOrder(top, order);
    std::vector<TargetKeepAlive> holds;
    holds.reserve(order.size());
    for (INode* node : order) {
        holds.emplace_back(node);
        s.held.erase(node);
        if (s.renderCamera == node) s.renderCamera = nullptr;
    }
    static_cast<SceneNode*>(top)->Unlink();
    return holds;
}

void PutBackNodes(INode* top, INode* parent, std::vector<TargetKeepAlive> holds) {
    SceneState& s = Scene();
    if (top == nullptr || top->GetParentNode() != nullptr) return;
    if (!IsInScene(parent)) parent = s.root;
    std::vector<INode*> order;
    CollectPostOrder(top, order);
    for (INode* node : order)
        s.held.emplace(node, TargetKeepAlive(node));
    parent->AttachChild(top, 0);  // the local transforms stand as they were
    holds.clear();
}

bool IsInScene(INode* node) {
    INode* root = Scene().root;
    for (INode* n = node; n != nullptr; n = n->GetParentNode())
        if (n == root) return true;
    return false;
}

INode* RenderCameraNode() {
    return Scene().renderCamera;
}

void SetRenderCameraNode(INode* node) {
    SceneState& s = Scene();
    s.renderCamera = node != nullptr && s.held.count(node) != 0 ? node : nullptr;
}

}  // namespace host
