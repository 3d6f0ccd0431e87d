#pragma once
// A scene node: a name, a place in the node tree, a material slot (reference 0), an object
// reference (reference 1: a base object or the node's derived object), a transform that
// may be animated by keys, group membership and render switches. Children are kept by the
// scene, not as references.

#include <cstdint>
#include <string>
#include <vector>

#include "host/base/matrix3.h"
#include "host/base/max_types.h"
#include "host/base/tab.h"
#include "host/ref/reference_target.h"
#include "host/scene/object.h"

class Mtl;
class INode;

namespace host {
bool DeleteNode(INode* node);
std::vector<TargetKeepAlive> TakeOutNodes(INode* top);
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
    int NumberOfChildren() const { return children.Count(); }
    // Null outside 0..NumberOfChildren()-1.
    INode* GetChildNode(int i) const;
    // Makes the node the last child of this one, moving it from its old parent. Attaching
    // null, this node, the root or one of this node's ancestors changes nothing. With
    // keepTM the child keeps its world transform at time 0; otherwise it keeps its
    // transform relative to its parent.
    void AttachChild(INode* node, int keepTM = 1);
    // Moves this node under the scene root (the root itself stays put).
    void Detach(TimeValue t, int keepTM = 1);

    // Null when the slot is empty or holds a target that is not a material.
    Mtl* GetMtl() const;
    // Replaces the material reference (undoable while theHold is holding).
    void SetMtl(Mtl* m);

    // The object reference: the base object, or the derived object when the node has
    // modifiers. Setting it replaces the reference (the old object goes when unreferenced).
    Object* GetObjectRef() const { return object; }
    void SetObjectRef(Object* obj);
    // The node's object after its modifiers and transform at t.
    ObjectState EvalWorldState(TimeValue t);

    // World transform of the node's pivot at t, narrowing valid when given.
    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr);
    // Sets the world transform: a static node stays static; an animated one gets the key at t.
    void SetNodeTM(TimeValue t, const Matrix3& tm);
    // Adds (or replaces) a key of the world transform at t; a static transform becomes the
    // first key. Between keys the rows are interpolated linearly, outside them the nearest
    // key holds.
    void AddNodeTMKey(TimeValue t, const Matrix3& tm);
    // The offset of the object from the pivot (identity by default).
    void SetObjOffsetTM(const Matrix3& offset);
    Matrix3 GetObjOffsetTM() const { return objectOffset; }
    // Object to world: offset x node transform. After world-space modifiers the geometry is
    // in world space, so GetObjTMAfterWSM (and GetObjectTM) answer the identity for a node
    // that has world-space modifiers.
    Matrix3 GetObjTMBeforeWSM(TimeValue t, Interval* valid = nullptr);
    Matrix3 GetObjTMAfterWSM(TimeValue t, Interval* valid = nullptr);
    Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr) {
        return GetObjTMAfterWSM(t, valid);
    }

    // Groups: a group head is a helper-like node whose children are its members.
    BOOL IsGroupHead() const { return groupHead ? TRUE : FALSE; }
    BOOL IsGroupMember() const { return groupMember ? TRUE : FALSE; }
    BOOL IsOpenGroupHead() const { return groupHead && groupOpen ? TRUE : FALSE; }
    BOOL IsOpenGroupMember() const;
    void SetGroupHead(bool on) { groupHead = on; }
    void SetGroupMember(bool on) { groupMember = on; }
    void SetGroupHeadOpen(bool open) { groupOpen = open; }

    // Render switches.
    BOOL Renderable() const { return renderable ? TRUE : FALSE; }
    void SetRenderable(bool on) { renderable = on; }
    BOOL GetPrimaryVisibility() const { return primaryVisible ? TRUE : FALSE; }  // to camera
    void SetPrimaryVisibility(bool on) { primaryVisible = on; }
    // To reflections and refractions.
    BOOL GetSecondaryVisibility() const { return secondaryVisible ? TRUE : FALSE; }
    void SetSecondaryVisibility(bool on) { secondaryVisible = on; }
    BOOL ApplyAtmospherics() const { return applyAtmospherics ? TRUE : FALSE; }
    void SetApplyAtmospherics(bool on) { applyAtmospherics = on; }
    BOOL IsNodeHidden() const { return hidden ? TRUE : FALSE; }
    void Hide(bool on) { hidden = on; }
    // The object channel of the G-buffer.
    ULONG GetGBufID() const { return gbufID; }
    void SetGBufID(ULONG id) { gbufID = id; }
    // 0x00BBGGRR.
    DWORD GetWireColor() const { return wireColor; }
    void SetWireColor(DWORD c) { wireColor = c; }
    int Selected() const { return selected ? 1 : 0; }
    void SetSelected(bool on) { selected = on; }

    Class_ID ClassID() override { return Class_ID(BASENODE_CLASS_ID, 0); }
    SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Node"; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;

private:
    friend bool host::DeleteNode(INode* node);
    friend std::vector<host::TargetKeepAlive> host::TakeOutNodes(INode* top);
    void Unlink();  // leaves the tree: no parent, not among any node's children
    void RemoveChild(INode* child);
    struct TMKey {
        TimeValue t = 0;
        Matrix3 local;  // relative to the parent
    };
    Matrix3 LocalTM(TimeValue t, Interval& valid) const;
    void SetLocalKey(TimeValue t, const Matrix3& local, bool animate);
    void TransformChanged();
    bool HasWSModifiers() const;

    std::wstring name;
    INode* parent = nullptr;
    // In order of attachment. A child remembers its slot in its parent's table, so leaving
    // it, in whatever order many children go, costs O(log n) (host/base/tab.h); the
    // slots are renumbered once after the table moved them.
    Tab<INode*> children;
    int slotInParent = -1;
    std::uint64_t childSlotsGeneration = 0;  // of `children`, when its slots were recorded
    RefTargetHandle mtl = nullptr;           // reference 0
    Object* object = nullptr;                // reference 1
    std::vector<TMKey> keys;                 // by time; empty = identity, one = static
    // The world transform, kept while it cannot change with time (this node and every
    // parent static), so a deep tree answers GetNodeTM without walking its parents.
    // Refreshed top-down by TransformChanged, read without writing, so readers on render
    // threads see a settled value.
    Matrix3 world;
    bool worldKept = true;  // a new node: no parent, no keys
    Matrix3 objectOffset;
    bool groupHead = false;
    bool groupMember = false;
    bool groupOpen = false;
    bool renderable = true;
    bool primaryVisible = true;
    bool secondaryVisible = true;
    bool applyAtmospherics = true;
    bool hidden = false;
    bool selected = false;
    ULONG gbufID = 0;
    DWORD wireColor = 0x00808080;
};

namespace host {
// World transforms computed from a node's local transform and its parent's since the
// process started: what a deep tree costs, for tests and measurements.
std::uint64_t WorldTransformEvaluations();
}  // namespace host
