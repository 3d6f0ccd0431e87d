#pragma once
// Objects of the scene and the state the modifier pipeline hands along: the object, its
// per-channel validity and the transform that places it in world space.

#include <vector>

#include "host/base/box3.h"
#include "host/base/matrix3.h"
#include "host/base/max_types.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/reference_target.h"

class INode;
class Mesh;
class Object;
class ViewExp;              // viewports (host/scene/viewport.h)
class IPoint2;              // viewport points (not simulated)
class CreateMouseCallBack;  // interactive creation (host/scene/create_mouse_callback.h)

// Pipeline channels: numbers index the validity table, bits make the masks modifiers
// report through ChannelsUsed and ChannelsChanged.
inline constexpr int TOPO_CHAN_NUM = 0;
inline constexpr int GEOM_CHAN_NUM = 1;
inline constexpr int TEXMAP_CHAN_NUM = 2;
inline constexpr int MTL_CHAN_NUM = 3;
inline constexpr int SELECT_CHAN_NUM = 4;
inline constexpr int SUBSEL_TYPE_CHAN_NUM = 5;
inline constexpr int DISP_ATTRIB_CHAN_NUM = 6;
inline constexpr int NUM_OBJ_CHANS = 7;

using ChannelMask = ULONG;
inline constexpr ChannelMask TOPO_CHANNEL = 1 << TOPO_CHAN_NUM;
inline constexpr ChannelMask GEOM_CHANNEL = 1 << GEOM_CHAN_NUM;
inline constexpr ChannelMask TEXMAP_CHANNEL = 1 << TEXMAP_CHAN_NUM;
inline constexpr ChannelMask MTL_CHANNEL = 1 << MTL_CHAN_NUM;
inline constexpr ChannelMask SELECT_CHANNEL = 1 << SELECT_CHAN_NUM;
inline constexpr ChannelMask SUBSEL_TYPE_CHANNEL = 1 << SUBSEL_TYPE_CHAN_NUM;
inline constexpr ChannelMask DISP_ATTRIB_CHANNEL = 1 << DISP_ATTRIB_CHAN_NUM;  // 64
inline constexpr ChannelMask ALL_CHANNELS = (1 << NUM_OBJ_CHANS) - 1;

// The derived object's superclass (the other superclass ids live with the plug-in layer).
inline constexpr SClass_ID GEN_DERIVOB_CLASS_ID = 0x0005;

// Class ids of the host's object classes.
inline constexpr Class_ID defObjectClassID(0x0000000A, 0);  // any object
inline constexpr Class_ID mapObjectClassID(0x0000000B, 0);  // any object with map channels
inline constexpr Class_ID triObjectClassID(0x00000009, 0);
inline constexpr Class_ID polyObjectClassID(0x5D21369A, 0x4ECD0B6B);
inline constexpr Class_ID patchObjectClassID(0x00001030, 0);
inline constexpr Class_ID derivObjClassID(0x00000002, 0);

// Object flag: the object belongs to the pipeline's cache (or is a base object) and must
// be copied before it is changed. A modifier that puts a new object into the object state
// clears it, handing that object to the pipeline.
inline constexpr DWORD OBJECT_LOCKED = 0x08000000;

class ObjectState {
public:
    ObjectState() = default;
    explicit ObjectState(Object* o) : obj(o) {}

    Object* obj = nullptr;

    // The object-to-world transform, or null when the object is already in world space.
    const Matrix3* GetTM() const { return hasTM ? &tm : nullptr; }
    void SetTM(const Matrix3* m, const Interval& valid);
    Interval tmValid() const { return tmValidity; }
    // The object's validity over every channel, narrowed by the transform's.
    Interval Validity(TimeValue t) const;

private:
    bool hasTM = false;
    Matrix3 tm;
    Interval tmValidity = FOREVER;
};

class Object : public ReferenceTarget {
public:
    Object();

    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }

    // The state of this object at t. The default is the object itself.
    virtual ObjectState Eval(TimeValue t);
    // How long the object's own parameters stay the same around t.
    virtual Interval ObjectValidity(TimeValue /*t*/) { return FOREVER; }
    // Whether the object is, or can make, an object of that class.
    virtual int CanConvertToType(Class_ID obtype);
    // The object as that class: this object when it already is one, otherwise a new object
    // (unlocked, owned by the caller), or null when it cannot convert.
    virtual Object* ConvertToType(TimeValue t, Class_ID obtype);
    // Whether the object is of that class or derives from it.
    virtual BOOL IsSubClassOf(Class_ID classID) { return classID == ClassID() ? TRUE : FALSE; }
    virtual int IsRenderable() { return FALSE; }
    virtual BOOL IsShapeObject() { return FALSE; }
    // The object at the bottom of a modifier stack: this object unless it is a derived one.
    virtual Object* FindBaseObject() { return this; }
    // A copy the pipeline may change, or null when the class cannot copy itself (the
    // pipeline then converts to a triangle object, or hands the object on as it is).
    virtual Object* MakeShallowCopy(ChannelMask /*channels*/) { return nullptr; }

    // Viewport services; by default an object draws nothing and is never hit.
    virtual int HitTest(TimeValue /*t*/, INode* /*node*/, int /*type*/, int /*crossing*/,
                        int /*flags*/, IPoint2* /*p*/, ViewExp* /*vpt*/) {
        return 0;
    }
    virtual void SetExtendedDisplay(int /*flags*/) {}
    virtual int Display(TimeValue /*t*/, INode* /*node*/, ViewExp* /*vpt*/, int /*flags*/) {
        return 0;
    }
    virtual void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* vpt, Box3& box);
    virtual void GetLocalBoundBox(TimeValue /*t*/, INode* /*node*/, ViewExp* /*vpt*/, Box3& box) {
        box.Init();
    }
    virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
    virtual const MCHAR* GetObjectName() { return L""; }

    // Channel validity (channel numbers 0..NUM_OBJ_CHANS-1; others are ignored).
    Interval ChannelValidity(TimeValue t, int nchan) const;
    void SetChannelValidity(int nchan, const Interval& valid);
    // Narrows the channel's validity.
    void UpdateValidity(int nchan, const Interval& valid);
    void SetAllChannelValidity(const Interval& valid);

    void LockObject() { objectFlags |= OBJECT_LOCKED; }
    void UnlockObject() { objectFlags &= ~OBJECT_LOCKED; }
    BOOL IsObjectLocked() const { return (objectFlags & OBJECT_LOCKED) != 0 ? TRUE : FALSE; }
    DWORD GetObjectFlags() const { return objectFlags; }

private:
    Interval channelValid[NUM_OBJ_CHANS];
    DWORD objectFlags = 0;
};

// Renderable geometry.
class GeomObject : public Object {
public:
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    int IsRenderable() override { return TRUE; }
    // The mesh to render at t, through a conversion to a triangle object. needDelete is
    // set when the caller owns the answer (delete it with delete); null when the object
    // cannot convert.
    virtual Mesh* GetRenderMesh(TimeValue t, INode* node, BOOL& needDelete);
};

// A line shape: never rendered.
class ShapeObject : public Object {
public:
    SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x00000040, 0x1); }
    BOOL IsShapeObject() override { return TRUE; }
    void GetClassName(MSTR& s) override { s = L"Line"; }
    ReferenceTarget* Clone(RemapDir& remap) override;

    std::vector<Point3> points;  // the polyline in object space
};
