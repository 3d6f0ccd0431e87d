#pragma once
// Shaders: the lighting model a material delegates to. The material fills the shader's
// channels into illumination parameters (GetIllumParams), and the shader lights them
// (Illum) and combines the components. The defaults are the host's answers for a
// shader that overrides nothing.

#include <string>

#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/render/render_effect.h"
#include "host/shade/illum_params.h"

class IMtlParams;
class ShadeContext;
class ShaderParamDlg;
class StdMat2;

// Channel types (ChannelType).
inline constexpr int CLR_CHANNEL = 1;
inline constexpr int MONO_CHANNEL = 2;
inline constexpr int BUMP_CHANNEL = 3;
inline constexpr int REFL_CHANNEL = 4;
inline constexpr int REFR_CHANNEL = 5;
inline constexpr int DISP_CHANNEL = 6;
inline constexpr int SLEV_CHANNEL = 7;
inline constexpr int ELIMINATE_CHANNEL = 8;

class BaseShader : public SpecialFX {
public:
    SClass_ID SuperClassID() override { return SHADER_CLASS_ID; }

    // MTLREQ_ bits the shader needs.
    virtual ULONG GetRequirements(int /*subMtlNum*/) { return 0; }
    // Which standard parameters the shader has (a mask of the host's STD_PARAM bits).
    virtual ULONG SupportStdParams() { return 0; }

    virtual ShaderParamDlg* CreateParamDialog(HWND /*hOldRollup*/, HWND /*hwMtlEdit*/,
                                              IMtlParams* /*imp*/, StdMat2* /*theMtl*/,
                                              int /*rollupOpen*/, int /*n*/ = 0) {
        return nullptr;
    }
    virtual int NParamDlgs() { return 1; }
    virtual ShaderParamDlg* GetParamDlg(int /*n*/ = 0) { return nullptr; }
    virtual void SetParamDlg(ShaderParamDlg* /*newDlg*/, int /*n*/ = 0) {}

    // Channel colours for the shading point.
    virtual void GetIllumParams(ShadeContext& /*sc*/, IllumParams& /*ip*/) {}
    // Lights the point into ip's outputs.
    virtual void Illum(ShadeContext& /*sc*/, IllumParams& /*ip*/) {}
    // The host's default: the sum of the illumination outputs into finalC.
    virtual void CombineComponents(ShadeContext& sc, IllumParams& ip);
    // How the shader tints a reflection map's colour; unchanged by default.
    virtual void AffectReflMap(ShadeContext& /*sc*/, IllumParams& /*ip*/, Color& /*rClr*/) {}

    virtual int nTexChannelsSupported() { return 0; }
    virtual std::wstring GetTexChannelName(int /*nTex*/) { return std::wstring(); }
    virtual std::wstring GetTexChannelInternalName(int /*nTex*/) { return std::wstring(); }
    virtual int ChannelType(int /*nTex*/) { return CLR_CHANNEL; }
    // The shader's channel for a host standard id (ID_AM ...), or -1.
    virtual int StdIDToChannel(int /*stdID*/) { return -1; }

    virtual void Reset() {}
    virtual int NUserIllumOut() { return 0; }
    virtual const wchar_t** UserIllumNameArray() { return nullptr; }
};

class Shader : public BaseShader {
public:
    virtual void CopyStdParams(Shader* /*from*/) {}

    virtual void SetLockDS(BOOL /*lock*/) {}
    virtual void SetLockAD(BOOL /*lock*/) {}
    virtual void SetLockADTex(BOOL /*lock*/) {}
    virtual BOOL GetLockDS() { return FALSE; }
    virtual BOOL GetLockAD() { return FALSE; }
    virtual BOOL GetLockADTex() { return FALSE; }

    virtual void SetSelfIllum(float /*v*/, TimeValue /*t*/) {}
    virtual void SetSelfIllumClrOn(BOOL /*on*/) {}
    virtual void SetSelfIllumClr(Color /*c*/, TimeValue /*t*/) {}
    virtual void SetAmbientClr(Color /*c*/, TimeValue /*t*/) {}
    virtual void SetDiffuseClr(Color /*c*/, TimeValue /*t*/) {}
    virtual void SetSpecularClr(Color /*c*/, TimeValue /*t*/) {}
    virtual void SetGlossiness(float /*v*/, TimeValue /*t*/) {}
    virtual void SetSpecularLevel(float /*v*/, TimeValue /*t*/) {}
    virtual void SetSoftenLevel(float /*v*/, TimeValue /*t*/) {}
    virtual BOOL IsSelfIllumClrOn() { return FALSE; }

    // Values for a material number and side (what the renderer's viewport asks).
    virtual Color GetAmbientClr(int /*mtlNum*/, BOOL /*backFace*/) { return Color(); }
    virtual Color GetDiffuseClr(int /*mtlNum*/, BOOL /*backFace*/) { return Color(); }
    virtual Color GetSpecularClr(int /*mtlNum*/, BOOL /*backFace*/) { return Color(); }
    virtual Color GetSelfIllumClr(int /*mtlNum*/, BOOL /*backFace*/) { return Color(); }
    virtual float GetSelfIllum(int /*mtlNum*/, BOOL /*backFace*/) { return 0.0f; }
    virtual float GetGlossiness(int /*mtlNum*/, BOOL /*backFace*/) { return 0.0f; }
    virtual float GetSpecularLevel(int /*mtlNum*/, BOOL /*backFace*/) { return 0.0f; }
    virtual float GetSoftenLevel(int /*mtlNum*/, BOOL /*backFace*/) { return 0.0f; }
    // The same at a time (what the user interface asks).
    virtual Color GetAmbientClr(TimeValue /*t*/) { return Color(); }
    virtual Color GetDiffuseClr(TimeValue /*t*/) { return Color(); }
    virtual Color GetSpecularClr(TimeValue /*t*/) { return Color(); }
    virtual Color GetSelfIllumClr(TimeValue /*t*/) { return Color(); }
    virtual float GetSelfIllum(TimeValue /*t*/) { return 0.0f; }
    virtual float GetGlossiness(TimeValue /*t*/) { return 0.0f; }
    virtual float GetSpecularLevel(TimeValue /*t*/) { return 0.0f; }
    virtual float GetSoftenLevel(TimeValue /*t*/) { return 0.0f; }

    // The highlight graph of the material editor: intensity at x (and y) for a level.
    virtual float EvalHiliteCurve(float /*x*/) { return 0.0f; }
    virtual float EvalHiliteCurve2(float /*x*/, float /*y*/, int /*level*/ = 0) { return 0.0f; }

    // The host's default reflection and transmission shading: the map colour scaled by
    // the reflection amount (and by the attenuation for transmission) into the
    // reflection or transmission output.
    virtual void ShadeReflection(ShadeContext& sc, IllumParams& ip, Color& mapClr);
    virtual void ShadeTransmission(ShadeContext& sc, IllumParams& ip, Color& mapClr,
                                   float attenuation);
};
