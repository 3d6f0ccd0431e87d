#pragma once
// Bases of the plug-in's materials and maps that the renderer never shades: objects that
// hold settings (a line material, the toon material's advanced settings, brushes and
// reductions) and live in material and map slots only to be edited and saved there. They
// give the renderer and the viewport the answers of an empty object.

#include <imtl.h>

// A material that is never shaded: black in viewports, asking for nothing.
class UnshadedMtl : public Mtl {
public:
    ULONG Requirements(int /*subMtlNum*/) override { return 0; }
    Color GetAmbient(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return {}; }
    Color GetDiffuse(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return {}; }
    Color GetSpecular(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return {}; }
    Color GetSelfIllumColor(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return {}; }
    float GetShininess(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    float GetShinStr(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    float GetXParency(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return 0.0f; }
    void SetAmbient(Color /*c*/, TimeValue /*t*/) override {}
    void SetDiffuse(Color /*c*/, TimeValue /*t*/) override {}
    void SetSpecular(Color /*c*/, TimeValue /*t*/) override {}
    void SetShininess(float /*v*/, TimeValue /*t*/) override {}
    void Shade(ShadeContext& /*sc*/) override {}
};

// A map that is never evaluated for a picture: transparent black, mono 0, no bump, and no
// rollouts in the material editor (its editor is the plug-in's floating one).
class UnshadedTexmap : public Texmap {
public:
    AColor EvalColor(ShadeContext& /*sc*/) override { return AColor(0.0f, 0.0f, 0.0f, 0.0f); }
    Point3 EvalNormalPerturb(ShadeContext& /*sc*/) override { return Point3(0.0f, 0.0f, 0.0f); }
    ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) override { return nullptr; }
};
