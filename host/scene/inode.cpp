#include "host/scene/inode.h"

#include <algorithm>

#include "host/scene/mtl.h"
#include "host/scene/scene.h"

INode::~INode() {
    // The scene unlinks nodes before deleting them; this covers a node deleted directly.
    Unlink();
    for (INode* child : children)
        child->parent = nullptr;
}

void INode::Unlink() {
    if (parent == nullptr) return;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
}

void INode::SetName(const wchar_t* newName) {
    std::wstring text = newName != nullptr ? newName : L"";
    if (text == name) return;
    name = std::move(text);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

bool INode::IsRootNode() const {
    return this == host::SceneRoot();
}

INode* INode::GetChildNode(int i) const {
    return i >= 0 && i < NumberOfChildren() ? children[static_cast<std::size_t>(i)] : nullptr;
}

void INode::AttachChild(INode* node, int /*keepTM*/) {
    if (node == nullptr || node->IsRootNode()) return;
    for (const INode* a = this; a != nullptr; a = a->parent)
        if (a == node) return;  // would make a loop in the tree
    if (node->parent != nullptr) {
        auto& siblings = node->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    }
    children.push_back(node);
    node->parent = this;
}

void INode::Detach(TimeValue /*t*/, int keepTM) {
    if (!IsRootNode()) host::SceneRoot()->AttachChild(this, keepTM);
}

Mtl* INode::GetMtl() const {
    return dynamic_cast<Mtl*>(mtl);
}

void INode::SetMtl(Mtl* m) {
    ReplaceReference(0, m);
}

RefTargetHandle INode::GetReference(int i) {
    return i == 0 ? mtl : nullptr;
}

void INode::SetReference(int i, RefTargetHandle rtarg) {
    if (i == 0) mtl = rtarg;
}
