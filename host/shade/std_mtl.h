#pragma once
// The host's standard material: ambient, diffuse, specular and self-illumination
// colours lit by the shade context's lights and ambient light, with a Blinn highlight,
// opacity and a diffuse map slot. With no direct light and a white ambient light it
// gives its flat diffuse colour, since the ambient colour follows the diffuse colour
// while the two are locked.

#include <atomic>
#include <string>

#include "host/base/geom.h"
#include "host/shade/std_mat_interfaces.h"

class IllumParams;

namespace host {

class StandardMtl : public StdMat {
public:
    // Sub-map slots.
    static constexpr int DiffuseMapSlot = 0;
    static constexpr int BumpMapSlot = 1;

    StandardMtl();
    ~StandardMtl() override;

    Class_ID ClassID() override { return DMTL_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Standard"; }

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    int NumSubTexmaps() override { return 2; }
    Texmap* GetSubTexmap(int i) override;
    void SetSubTexmap(int i, Texmap* m) override;
    MSTR GetSubTexmapSlotName(int i) override;
    int SubTexmapOn(int i) override;

    Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) override;
    Color GetDiffuse(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return diffuse; }
    Color GetSpecular(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return specular; }
    float GetShininess(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return shininess; }
    float GetShinStr(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return shinStr; }
    float GetXParency(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override {
        return 1.0f - opacity;
    }
    float GetSelfIllum(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override { return selfIllum; }
    BOOL GetSelfIllumColorOn(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override {
        return selfIllumColorOn;
    }
    Color GetSelfIllumColor(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) override {
        return selfIllumColor;
    }

    void SetAmbient(Color c, TimeValue t) override;
    void SetDiffuse(Color c, TimeValue t) override;
    void SetSpecular(Color c, TimeValue t) override;
    // Glossiness, 0..1.
    void SetShininess(float v, TimeValue t) override;
    // Specular level, 0..1 and above.
    void SetShinStr(float v, TimeValue t) override;
    // Opacity, 0..1.
    void SetOpacity(float v, TimeValue t) override;
    // Self-illumination amount 0..1, or a self-illumination colour when colourOn.
    void SetSelfIllum(float v, TimeValue t) override;
    void SetSelfIllumColorOn(BOOL on);
    void SetSelfIllumColor(Color c, TimeValue t);
    // While locked (the default) the ambient colour is the diffuse colour.
    void LockAmbDiffTex(BOOL onOff) override;
    BOOL GetAmbDiffTexLock() const { return lockAD; }
    void SetTwoSided(BOOL on) override { twoSided = on; }
    BOOL GetTwoSided() override { return twoSided; }
    // Map numbers are the sub-map slots; others are ignored (amount 0, disabled).
    void EnableMap(int id, BOOL on) override;
    BOOL MapEnabled(int id) override;
    // How much of the map covers the slot's own value, 0..1; shading uses the diffuse one.
    void SetTexmapAmt(int id, float amount, TimeValue t) override;
    float GetTexmapAmt(int id, TimeValue t) override;

    void Update(TimeValue t, Interval& valid) override;
    void Reset() override;
    Interval Validity(TimeValue /*t*/) override { return FOREVER; }
    // No rollouts of its own in the material editor.
    ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) override { return nullptr; }
    ULONG LocalRequirements(int subMtlNum) override;

    // Per channel: (ambient light + ambient-only lights) × ambient colour + Σ lights
    // (colour × diffuse coefficient) × diffuse colour, both scaled by
    // (1 - self-illumination), plus self-illumination × diffuse (or plus the
    // self-illumination colour); then the highlight Σ lights (colour × (N·H)^exponent)
    // × specular colour × level, with exponent 2^(glossiness × 10). The colour is
    // premultiplied by the opacity; transparency is 1 - opacity. A shadow-mode call
    // gives only the transparency. Then every enabled render element of the render gets
    // PostIllum with the lighting outputs (ambient, diffuse, self-illumination and
    // specular, each as it enters the colour, before the opacity).
    void Shade(ShadeContext& sc) override;
    // The highlight exponent for a glossiness value.
    static float GlossExponent(float glossiness);

private:
    Color ambient{0.588f, 0.588f, 0.588f};
    Color diffuse{0.588f, 0.588f, 0.588f};
    Color specular{0.9f, 0.9f, 0.9f};
    float shininess = 0.1f;  // glossiness 0..1
    float shinStr = 0.0f;    // specular level
    float opacity = 1.0f;
    float selfIllum = 0.0f;
    BOOL selfIllumColorOn = FALSE;
    Color selfIllumColor;
    BOOL lockAD = TRUE;
    BOOL twoSided = FALSE;
    float mapAmount[2] = {1.0f, 1.0f};
    Texmap* maps[2] = {nullptr, nullptr};
    BOOL mapOn[2] = {TRUE, TRUE};
};

}  // namespace host

// Hands a material's lighting to every enabled render element of sc's render, in
// element order (what non-toon materials do after their shading).
void PostIllumElements(ShadeContext& sc, IllumParams& ip);

namespace host {
// NewDefaultStdMat as the host's own class, for the host's callers that set what only it has.
StandardMtl* NewStandardMtl();
// Names a material as the host names new ones: "Material #n" (maps "Map #n"), n
// counting up through the session (Interface::AssignNewName).
void AssignNewName(MtlBase* m);
// Restarts the numbering of AssignNewName (tests).
void ResetNewNameCounters();
}  // namespace host
