#pragma once
// The host's node: INode over a material slot (reference 0), an object reference
// (reference 1: a base object or the node's derived object), a transform that may be
// animated by keys, group membership and render switches. Children are kept by the scene,
// not as references. Beside INode it offers what the host itself does to nodes (keys,
// the object offset, selection).

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/base/matrix3.h"
#include "host/base/max_types.h"
#include "host/base/tab.h"
#include "host/scene/inode.h"

namespace host {

class SceneNode;
bool DeleteNode(INode* node);
std::vector<TargetKeepAlive> TakeOutNodes(INode* top);

class SceneNode : public INode {
public:
    SceneNode() = default;
    ~SceneNode() override;

    const MCHAR* GetName() override { return name.c_str(); }
    // Renames and sends REFMSG_NODE_NAMECHANGE to the dependents when the name changed.
    void SetName(const MCHAR* s) override;

    INode* GetParentNode() override { return parent; }
    int IsRootNode() override;
    int NumberOfChildren() override { return children.Count(); }
    INode* GetChildNode(int i) override;
    // Makes the node the last child of this one, moving it from its old parent. Attaching
    // null, this node, the root or one of this node's ancestors changes nothing. With
    // keepTM the child keeps its world transform at time 0; otherwise it keeps its
    // transform relative to its parent.
    void AttachChild(INode* node, int keepTM = 1) override;
    // Moves this node under the scene root (the root itself stays put).
    void Detach(TimeValue t, int keepTM = 1) override;

    Mtl* GetMtl() override;
    // Replaces the material reference (undoable while theHold is holding).
    void SetMtl(Mtl* matl) override;
    Object* GetObjectRef() override { return object; }
    // Replaces the reference (the old object goes when unreferenced).
    void SetObjectRef(Object* o) override;
    const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden = TRUE) override;

    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) override;
    // A static node stays static; an animated one gets the key at t.
    void SetNodeTM(TimeValue t, Matrix3& tm) override;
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
    Matrix3 GetObjTMBeforeWSM(TimeValue time, Interval* valid = nullptr) override;
    Matrix3 GetObjTMAfterWSM(TimeValue time, Interval* valid = nullptr) override;
    Matrix3 GetObjectTM(TimeValue time, Interval* valid = nullptr) override {
        return GetObjTMAfterWSM(time, valid);
    }

    BOOL IsGroupHead() override { return groupHead ? TRUE : FALSE; }
    BOOL IsGroupMember() override { return groupMember ? TRUE : FALSE; }
    BOOL IsOpenGroupHead() override { return groupHead && groupOpen ? TRUE : FALSE; }
    BOOL IsOpenGroupMember() override;
    void SetGroupHead(BOOL b) override { groupHead = b != FALSE; }
    void SetGroupMember(BOOL b) override { groupMember = b != FALSE; }
    void SetGroupHeadOpen(BOOL b) override { groupOpen = b != FALSE; }

    int Renderable() override { return renderable ? 1 : 0; }
    void SetRenderable(BOOL onOff) override { renderable = onOff != FALSE; }
    BOOL GetPrimaryVisibility() override { return primaryVisible ? TRUE : FALSE; }
    void SetPrimaryVisibility(BOOL onOff) override { primaryVisible = onOff != FALSE; }
    BOOL GetSecondaryVisibility() override { return secondaryVisible ? TRUE : FALSE; }
    void SetSecondaryVisibility(BOOL onOff) override { secondaryVisible = onOff != FALSE; }
    BOOL ApplyAtmospherics() override { return applyAtmospherics ? TRUE : FALSE; }
    void SetApplyAtmospherics(BOOL onOff) override { applyAtmospherics = onOff != FALSE; }
    // The node's own hide switch, for the renderer as for the viewports.
    int IsNodeHidden(BOOL /*forRenderer*/ = FALSE) override { return hidden ? 1 : 0; }
    void Hide(BOOL onOff) override { hidden = onOff != FALSE; }
    ULONG GetGBufID() override { return gbufID; }
    void SetGBufID(ULONG id) override { gbufID = id; }
    DWORD GetWireColor() override { return wireColor; }
    void SetWireColor(DWORD newcol) override { wireColor = newcol; }
    int Selected() override { return selected ? 1 : 0; }
    void SetSelected(bool on) { selected = on; }

    int GetXRefFileCount() override;
    // An empty asset outside 0..GetXRefFileCount()-1.
    MaxSDK::AssetManagement::AssetUser GetXRefFile(int i) override;
    // Null outside 0..GetXRefFileCount()-1.
    INode* GetXRefTree(int i) override;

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
    void RemoveChild(SceneNode* child);
    struct TMKey {
        TimeValue t = 0;
        Matrix3 local;  // relative to the parent
    };
    Matrix3 LocalTM(TimeValue t, Interval& valid) const;
    void SetLocalKey(TimeValue t, const Matrix3& local, bool animate);
    void TransformChanged();
    bool HasWSModifiers() const;

    std::wstring name;
    SceneNode* parent = nullptr;
    // In order of attachment. A child remembers its slot in its parent's table, so leaving
    // it, in whatever order many children go, costs O(log n) (host/base/tab.h); the
    // slots are renumbered once after the table moved them.
    Tab<SceneNode*> children;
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
    // The state EvalWorldState last answered, one per calling thread: each evaluation
    // overwrites only its own thread's, so render threads that evaluate the node at once
    // each keep theirs until their next call.
    std::mutex worldStatesMutex;
    std::map<std::thread::id, ObjectState> worldStates;
};

// World transforms computed from a node's local transform and its parent's since the
// process started: what a deep tree costs, for tests and measurements.
std::uint64_t WorldTransformEvaluations();

}  // namespace host
