#pragma once
// INode, the interface of a node of the scene: a name, a place in the node tree, a
// material, an object reference, a transform, group membership and render switches. The
// host implements it (host/scene/scene_node.h); plug-ins only call it.

#include "host/base/matrix3.h"
#include "host/base/max_types.h"
#include "host/ref/reference_target.h"
#include "host/scene/asset_user.h"
#include "host/scene/object.h"

class Mtl;

inline constexpr SClass_ID BASENODE_CLASS_ID = 0x00000001;

class INode : public ReferenceTarget {
public:
    virtual const MCHAR* GetName() = 0;
    virtual void SetName(const MCHAR* s) = 0;

    // World transform of the node's pivot at time, narrowing valid when given.
    virtual Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) = 0;
    virtual void SetNodeTM(TimeValue t, Matrix3& tm) = 0;
    // Object to world after the world-space modifiers (the identity when there are some).
    virtual Matrix3 GetObjectTM(TimeValue time, Interval* valid = nullptr) = 0;
    virtual Matrix3 GetObjTMBeforeWSM(TimeValue time, Interval* valid = nullptr) = 0;
    virtual Matrix3 GetObjTMAfterWSM(TimeValue time, Interval* valid = nullptr) = 0;
    // The result of the node's pipeline at time. The state is the node's: it stays valid
    // until the node, its object or its transform changes.
    virtual const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden = TRUE) = 0;

    // Null for the scene root.
    virtual INode* GetParentNode() = 0;
    virtual void AttachChild(INode* node, int keepTM = 1) = 0;
    virtual void Detach(TimeValue t, int keepTM = 1) = 0;
    virtual int NumberOfChildren() = 0;
    // Null outside 0..NumberOfChildren()-1.
    virtual INode* GetChildNode(int i) = 0;
    virtual int IsRootNode() = 0;

    virtual void Hide(BOOL onOff) = 0;
    virtual int IsNodeHidden(BOOL forRenderer = FALSE) = 0;
    virtual int Selected() = 0;
    // 0x00BBGGRR.
    virtual DWORD GetWireColor() = 0;
    virtual void SetWireColor(DWORD newcol) = 0;

    // The base object, or the derived object when the node has modifiers.
    virtual Object* GetObjectRef() = 0;
    virtual void SetObjectRef(Object* o) = 0;
    // Null when the slot is empty or holds a target that is not a material.
    virtual Mtl* GetMtl() = 0;
    virtual void SetMtl(Mtl* matl) = 0;

    // Groups: a group head is a helper-like node whose children are its members.
    virtual BOOL IsGroupMember() = 0;
    virtual BOOL IsGroupHead() = 0;
    virtual BOOL IsOpenGroupMember() = 0;
    virtual BOOL IsOpenGroupHead() = 0;
    virtual void SetGroupMember(BOOL b) = 0;
    virtual void SetGroupHead(BOOL b) = 0;
    virtual void SetGroupHeadOpen(BOOL b) = 0;

    // The object channel of the G-buffer.
    virtual ULONG GetGBufID() = 0;
    virtual void SetGBufID(ULONG id) = 0;
    virtual int Renderable() = 0;
    virtual void SetRenderable(BOOL onOff) = 0;
    virtual BOOL GetPrimaryVisibility() = 0;    // to the camera
    virtual BOOL GetSecondaryVisibility() = 0;  // to reflections and refractions
    virtual void SetPrimaryVisibility(BOOL onOff) = 0;
    virtual void SetSecondaryVisibility(BOOL onOff) = 0;
    virtual BOOL ApplyAtmospherics() = 0;
    virtual void SetApplyAtmospherics(BOOL onOff) = 0;

    // The externally referenced scenes listed at this node: the scene root lists the
    // scene's own, and each scene's tree lists those that scene references in turn.
    virtual int GetXRefFileCount() = 0;
    virtual MaxSDK::AssetManagement::AssetUser GetXRefFile(int i) = 0;
    // The node the scene's nodes hang under.
    virtual INode* GetXRefTree(int i) = 0;
};
