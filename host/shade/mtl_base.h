#pragma once
// The part every material and texture map shares: name, material flags, the G-buffer
// id (material effects channel), requirements and the shading-time hooks.

#include "host/base/bit_array.h"
#include "host/base/max_types.h"
#include "host/base/str_class.h"
#include "host/base/win_types.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/reference_target.h"
#include "host/shade/isub_map.h"

class ParamDlg;
class IMtlParams;
class RenderMapsContext;  // host/render
class ShadeContext;
class ILoad;
class ISave;

// Superclass ids of the shading classes the host's list does not carry.
inline constexpr SClass_ID UVGEN_CLASS_ID = 0x0C20;
inline constexpr SClass_ID XYZGEN_CLASS_ID = 0x0C30;
inline constexpr SClass_ID TEXOUTPUT_CLASS_ID = 0x0C40;

// Material flags (TestMtlFlag and friends).
inline constexpr ULONG MTL_IN_SCENE = 1u << 0;
inline constexpr ULONG MTL_BEING_EDITED = 1u << 1;
inline constexpr ULONG MTL_SUB_BEING_EDITED = 1u << 2;
inline constexpr ULONG MTL_TEX_DISPLAY_ENABLED = 1u << 17;
inline constexpr ULONG MTL_HW_MAT_ENABLED = 1u << 30;

// Requirement bits of Requirements.
inline constexpr ULONG MTLREQ_2SIDE = 1u << 0;
inline constexpr ULONG MTLREQ_WIRE = 1u << 1;
inline constexpr ULONG MTLREQ_WIRE_ABS = 1u << 2;
inline constexpr ULONG MTLREQ_TRANSP = 1u << 3;
inline constexpr ULONG MTLREQ_UV = 1u << 4;
inline constexpr ULONG MTLREQ_FACEMAP = 1u << 5;
inline constexpr ULONG MTLREQ_XYZ = 1u << 6;
inline constexpr ULONG MTLREQ_OXYZ = 1u << 7;
inline constexpr ULONG MTLREQ_BUMPUV = 1u << 8;
inline constexpr ULONG MTLREQ_BGCOL = 1u << 9;
inline constexpr ULONG MTLREQ_PHONG = 1u << 10;
inline constexpr ULONG MTLREQ_AUTOREFLECT = 1u << 11;
inline constexpr ULONG MTLREQ_AUTOMIRROR = 1u << 12;
inline constexpr ULONG MTLREQ_NOATMOS = 1u << 13;
inline constexpr ULONG MTLREQ_ADDITIVE_TRANSP = 1u << 14;
inline constexpr ULONG MTLREQ_VIEW_DEP = 1u << 15;
inline constexpr ULONG MTLREQ_UV2 = 1u << 16;
inline constexpr ULONG MTLREQ_BUMPUV2 = 1u << 17;

class MtlBase : public ReferenceTarget, public ISubMap {
public:
    MtlBase() = default;
    // Copies the host part only: name, flags and G-buffer id. The references and the
    // class's own data are the class's business.
    MtlBase& operator=(const MtlBase& m);

    MSTR& GetName() { return name; }
    void SetName(MSTR s) { name = s; }
    // "name ( class name )", or the name alone for a class without a name.
    virtual MSTR GetFullName();
    // Whether this material picks a sub-material by material id.
    virtual BOOL IsMultiMtl() { return FALSE; }

    void SetMtlFlag(ULONG mask, BOOL val = TRUE);
    void ClearMtlFlag(ULONG mask) { mtlFlags &= ~mask; }
    BOOL TestMtlFlag(ULONG mask) const { return (mtlFlags & mask) != 0 ? TRUE : FALSE; }
    ULONG GetMtlFlags() const { return mtlFlags; }

    // Material effects channel, 0..15.
    ULONG GetGBufID() { return gbufID; }
    void SetGBufID(ULONG id) { gbufID = id; }

    // What the object must supply for shading (MTLREQ_ bits); the host's default asks
    // the local requirements and those of every switched-on sub-map.
    virtual ULONG Requirements(int subMtlNum);
    virtual ULONG LocalRequirements(int /*subMtlNum*/) { return 0; }
    // Marks the map channels (and bump channels) the object must supply; the default
    // asks the local mappings and every switched-on sub-map.
    virtual void MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq);
    virtual void LocalMappingsRequired(int /*subMtlNum*/, BitArray& /*mapreq*/,
                                       BitArray& /*bumpreq*/) {}

    // Every material and map answers these itself: the host has no default for them.
    virtual void Update(TimeValue t, Interval& valid) = 0;
    virtual void Reset() = 0;
    virtual Interval Validity(TimeValue t) = 0;
    // The material editor's rollouts (nullptr for none).
    virtual ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) = 0;
    // Points a dialog made for another object at this one; FALSE when it cannot.
    virtual BOOL SetDlgThing(ParamDlg* /*dlg*/) { return FALSE; }

    // Automatic maps (reflections, refractions) render what they need before the
    // frame. Answers 1 on success, 0 to abort the render.
    virtual int BuildMaps(TimeValue /*t*/, RenderMapsContext& /*rmc*/) { return 1; }
    // Loads bitmap files the object needs; answers 1 when all are there.
    virtual int LoadMapFiles(TimeValue /*t*/) { return 1; }

    // The host part of the stored data (name, stored flags, G-buffer id); a class saves it
    // inside its own chunk (or as the whole of its data) and hands that chunk to Load.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    ReferenceTarget* GetRefTarget() override { return this; }

    // For the host's own classes whose values are one block of plain bytes: the host part
    // in chunk 0x1000, the values in chunk 0x1001. Loading needs both, the values exactly
    // `bytes` long, and changes `values` only when all is read.
    IOResult SaveHostPartAndValues(ISave* isave, const void* values, ULONG bytes);
    IOResult LoadHostPartAndValues(ILoad* iload, void* values, ULONG bytes);

private:
    MSTR name;
    ULONG mtlFlags = 0;
    ULONG gbufID = 0;
};
