#pragma once
// A texture map: colour, value and normal perturbation at a shading point, its
// coordinates and slot type. Evaluation runs on render threads and engine workers
// concurrently; implementations keep per-point state in the shade context's cache.

#include "host/base/geom.h"
#include "host/base/matrix3.h"
#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/shade/mtl_base.h"

class ShadeContext;
class UVGen;
class XYZGen;

// Sources of texture coordinates (GetUVWSource).
inline constexpr int UVWSRC_EXPLICIT = 0;
inline constexpr int UVWSRC_OBJXYZ = 1;
inline constexpr int UVWSRC_EXPLICIT2 = 2;
inline constexpr int UVWSRC_WORLDXYZ = 3;

// Tiling flags (GetTextureTiling).
inline constexpr int U_WRAP = 1 << 0;
inline constexpr int V_WRAP = 1 << 1;
inline constexpr int U_MIRROR = 1 << 2;
inline constexpr int V_MIRROR = 1 << 3;

// Built-in map classes.
inline constexpr Class_ID CHECKER_CLASS_ID{0x200, 0x10};
inline constexpr Class_ID ACUBIC_CLASS_ID{0x260, 0};  // automatic reflect/refract

// The luminance the host uses for a colour's mono value.
inline float Intens(const AColor& c) {
    return (c.r + c.g + c.b) / 3.0f;
}

class Texmap : public MtlBase {
public:
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }

    virtual AColor EvalColor(ShadeContext& sc) = 0;
    // The mean of the colour's channels by default.
    virtual float EvalMono(ShadeContext& sc) { return Intens(EvalColor(sc)); }
    // Normal perturbation for bump mapping, camera space.
    virtual Point3 EvalNormalPerturb(ShadeContext& sc) = 0;
    // TRUE when the map takes care of the view direction itself (reflection maps).
    virtual BOOL HandleOwnViewPerturb() { return FALSE; }
    // Whether the map's own output settings say something at this point.
    virtual bool IsLocalOutputMeaningful(ShadeContext& /*sc*/) { return false; }

    // Texture-space transform; identity by default.
    virtual void GetUVTransform(Matrix3& uvtrans);
    virtual int GetTextureTiling() { return U_WRAP | V_WRAP; }
    virtual int GetUVWSource() { return UVWSRC_EXPLICIT; }
    virtual int GetMapChannel() { return 1; }
    virtual void InitSlotType(int sType) { defaultSlotType = sType; }
    int MapSlotType(int /*i*/) override { return defaultSlotType; }
    virtual UVGen* GetTheUVGen() { return nullptr; }
    virtual XYZGen* GetTheXYZGen() { return nullptr; }

    int defaultSlotType = MAPSLOT_TEXTURE;
};
