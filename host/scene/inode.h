#pragma once
// A scene node: a name, a place in the node tree and a material slot (its reference 0).
// Children are kept by the scene, not as references.

#include <string>
#include <vector>

#include "host/base/max_types.h"
#include "host/ref/reference_target.h"

class Mtl;
class INode;

namespace host {
bool DeleteNode(INode* node);
}  // namespace host

inline constexpr SClass_ID BASENODE_CLASS_ID = 0x00000001;

class INode : public ReferenceTarget {
public:
    INode() = default;
    ~INode() override;

    const wchar_t* GetName() const { return name.c_str(); }
    // Renames and sends REFMSG_NODE_NAMECHANGE to the dependents when the name changed.
    void SetName(const wchar_t* newName);

    // Null for the scene root (and for a node detached from the tree).
    INode* GetParentNode() const { return parent; }
    bool IsRootNode() const;
    int NumberOfChildren() const { return static_cast<int>(children.size()); }
    // Null outside 0..NumberOfChildren()-1.
    INode* GetChildNode(int i) const;
    // Makes the node the last child of this one, moving it from its old parent. Attaching
    // null, this node, the root or one of this node's ancestors changes nothing.
    void AttachChild(INode* node, int keepTM = 1);
    // Moves this node under the scene root (the root itself stays put).
    void Detach(TimeValue t, int keepTM = 1);

    // Null when the slot is empty or holds a target that is not a material.
    Mtl* GetMtl() const;
    // Replaces the material reference (undoable while theHold is holding).
    void SetMtl(Mtl* m);

    Class_ID ClassID() override { return Class_ID(BASENODE_CLASS_ID, 0); }
    SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
    void GetClassName(std::wstring& s) override { s = L"Node"; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;

private:
    friend bool host::DeleteNode(INode* node);
    void Unlink();  // leaves the tree: no parent, not among any node's children

    std::wstring name;
    INode* parent = nullptr;
    std::vector<INode*> children;   // in order of attachment
    RefTargetHandle mtl = nullptr;  // reference 0
};
