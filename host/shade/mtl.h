#pragma once
// A material: shades surfaces for the renderer, answers the viewport's colours and may
// hold sub-materials. The defaults are the host's answers for a material that
// overrides nothing.

#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/shade/mtl_base.h"

class Sampler;
class ShadeContext;

// Built-in material classes.
inline constexpr Class_ID DMTL_CLASS_ID{2, 0};             // standard material
inline constexpr Class_ID MULTI_CLASS_ID{0x200, 0};        // multi/sub-object
inline constexpr Class_ID DOUBLESIDED_CLASS_ID{0x210, 0};  // double-sided

class Mtl : public MtlBase {
public:
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }

    // Viewport colours and values for material number mtlNum; every material answers them.
    virtual Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual float GetShininess(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual float GetShinStr(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) = 0;
    virtual float GetSelfIllum(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return 0.0f; }
    virtual BOOL GetSelfIllumColorOn(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) {
        return FALSE;
    }
    virtual Color GetSelfIllumColor(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE);
    virtual Sampler* GetPixelSampler(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) {
        return nullptr;
    }
    virtual float WireSize(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return 1.0f; }

    virtual void SetAmbient(Color c, TimeValue t) = 0;
    virtual void SetDiffuse(Color c, TimeValue t) = 0;
    virtual void SetSpecular(Color c, TimeValue t) = 0;
    virtual void SetShininess(float v, TimeValue t) = 0;

    // Fills sc.out for the shading point. Called on render threads concurrently.
    virtual void Shade(ShadeContext& sc) = 0;
    virtual BOOL SupportsShaders() { return FALSE; }
    virtual BOOL SupportsRenderElements() { return FALSE; }

    // The host's requirements: the base answer, the two-sided bit (bit 0) of any
    // sub-material and everything else the sub-materials require.
    ULONG Requirements(int subMtlNum) override;
    void MappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) override;

    virtual int NumSubMtls() { return 0; }
    virtual Mtl* GetSubMtl(int /*i*/) { return nullptr; }
    virtual void SetSubMtl(int /*i*/, Mtl* /*m*/) {}
    virtual MSTR GetSubMtlSlotName(int /*i*/) { return MSTR(); }
    // The track-view name of sub-material i: its slot name, else "Material #n" (1-based).
    MSTR GetSubMtlTVName(int i);
    // Which sub-material the viewport shows; -1 for the material itself.
    virtual int VPDisplaySubMtl() { return -1; }

    // Whether the material may be transparent over the interval; the host assumes so.
    virtual BOOL GetTransparencyHint(TimeValue /*t*/, Interval& /*valid*/) { return TRUE; }
    // Displacement at the shading point; none by default, for all time.
    virtual float EvalDisplacement(ShadeContext& /*sc*/) { return 0.0f; }
    virtual Interval DisplacementValidity(TimeValue /*t*/) { return FOREVER; }
    // Colour or value of a standard channel (host standard id) at the point; FALSE when
    // the material does not answer.
    virtual bool EvalColorStdChannel(ShadeContext& /*sc*/, int /*stdID*/, Color& /*outClr*/) {
        return false;
    }
    virtual bool EvalMonoStdChannel(ShadeContext& /*sc*/, int /*stdID*/, float& /*outVal*/) {
        return false;
    }
};
