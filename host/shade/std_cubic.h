#pragma once
// The automatic reflect/refract map: before each frame it renders the scene in the six
// axis directions from the pivot of every object that carries it (through the render's
// map-building context), and looks the reflected or refracted view vector up in that
// object's six images while shading. Map building runs before the render threads start;
// shading only reads the images.

#include <array>
#include <map>
#include <memory>
#include <string>

#include "host/base/geom.h"
#include "host/shade/std_mat_interfaces.h"

class Bitmap;

namespace host {

class ReflectRefractMap : public StdCubic {
public:
    ReflectRefractMap();
    ~ReflectRefractMap() override;

    Class_ID ClassID() override { return ACUBIC_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Reflect/Refract"; }
    ReferenceTarget* Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    // Each face is a render of its own, so its edge is at most a picture's side.
    static constexpr int MaxSize = 16384;
    // Edge length of each cube face in pixels (at least 1).
    void SetSize(int n, TimeValue t) override;
    int GetSize(TimeValue /*t*/) override { return size; }
    // Render every nth frame only (nth at least 1); otherwise every frame.
    void SetDoNth(BOOL onOff) override { doNth = onOff; }
    BOOL GetDoNth() override { return doNth; }
    void SetNth(int n) override { nth = n < 1 ? 1 : n; }
    int GetNth() override { return nth; }
    // The blur settings are only kept (not saved): the faces are looked up unblurred.
    void SetApplyBlur(BOOL onOff) override { applyBlur = onOff; }
    BOOL GetApplyBlur() override { return applyBlur; }
    void SetBlur(float b, TimeValue /*t*/) override { blur = b; }
    float GetBlur(TimeValue /*t*/) override { return blur; }
    void SetBlurOffset(float b, TimeValue /*t*/) override { blurOffset = b; }
    float GetBlurOffset(TimeValue /*t*/) override { return blurOffset; }
    // The faces are rendered in floating point either way.
    void UseHighDynamicRange(BOOL /*onOff*/) override {}
    // Refraction instead of reflection; refracted vectors use the shade context's ior.
    void SetRefract(BOOL on) { refract = on; }
    BOOL GetRefract() const { return refract; }
    void SetOutputLevel(float v) { outputLevel = v; }

    ULONG LocalRequirements(int subMtlNum) override;
    BOOL HandleOwnViewPerturb() override { return TRUE; }
    void Update(TimeValue t, Interval& valid) override;
    void Reset() override {}
    Interval Validity(TimeValue /*t*/) override { return FOREVER; }
    // No rollouts of its own in the material editor.
    ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) override { return nullptr; }
    // Renders the six faces for rmc's node through rmc: one square view per axis
    // direction, 90 degrees wide, from the node's pivot. Answers 0 when a render
    // failed or was aborted.
    int BuildMaps(TimeValue t, RenderMapsContext& rmc) override;
    // The face image of the shaded node that the reflected (or refracted) view vector
    // points at, in world space, at the nearest pixel; transparent black when the
    // node's maps were not built.
    AColor EvalColor(ShadeContext& sc) override;
    Point3 EvalNormalPerturb(ShadeContext& /*sc*/) override { return Point3(0.0f, 0.0f, 0.0f); }

    // Face i (0..5: +x, -x, +y, -y, +z, -z in world space) of the node with that
    // render id; null when not built.
    Bitmap* FaceBitmap(int nodeRenderID, int i);
    // The world-space view direction at the centre of face i, and its up vector.
    static Point3 FaceDirection(int i);
    static Point3 FaceUp(int i);

private:
    struct Cube {
        TimeValue builtAt = 0;
        std::array<std::unique_ptr<Bitmap>, 6> faces;
    };
    // Every-nth-frame keeps a cube until n frames have passed.
    bool NeedsBuild(const Cube& cube, TimeValue t) const;

    int size = 100;
    BOOL doNth = FALSE;
    int nth = 1;
    BOOL refract = FALSE;
    float outputLevel = 1.0f;
    BOOL applyBlur = TRUE;
    float blur = 1.0f;
    float blurOffset = 0.0f;
    std::map<int, Cube> cubes;  // by node render id
};

}  // namespace host
