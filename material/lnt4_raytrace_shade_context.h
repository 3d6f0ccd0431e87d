#pragma once
// The shade context of a face the transparency tracer hit: the hit's geometry comes from the
// tracer's surface context, everything about the render (time, antialiasing, environment,
// output and its elements) from the shade context that started the chain of traces.

#include "engine/texmap_context_3d.h"
#include "host/shade/shade_context.h"

class RenderInstance;

// Points between the host's and the engine's types.
inline Point3 ToHostPoint(const Lnt4Lib::Point3& p) {
    return {p.x, p.y, p.z};
}
inline Lnt4Lib::Point3 ToEnginePoint(const Point3& p) {
    return {p.x, p.y, p.z};
}

class Lnt4RaytraceShadeContext final : public ShadeContext {
public:
    // Copies root's public state, then takes the hit's side, material id and light count.
    // The output starts empty, with root's element count. All three are borrowed.
    Lnt4RaytraceShadeContext(ShadeContext& root, Lnt4Lib::TexmapContext3D& hit,
                             RenderInstance* instance);

    ShadeContext& Root() { return root; }

    Class_ID ClassID() override { return Class_ID(0, 0); }
    BOOL InMtlEditor() override { return root.InMtlEditor(); }
    int Antialias() override { return root.Antialias(); }
    int ProjType() override { return root.ProjType(); }
    TimeValue CurTime() override { return root.CurTime(); }
    LightDesc* Light(int n) override;
    int NodeID() override { return hit.GetObjectIndex(); }
    INode* Node() override;
    Object* GetEvalObject() override { return nullptr; }
    Point3 BarycentricCoords() override;
    int FaceNumber() override { return hit.GetFaceIndex(); }

    Point3 Normal() override { return normalSet ? normal : OrigNormal(); }
    void SetNormal(Point3 p) override;
    Point3 OrigNormal() override;
    Point3 GNormal() override;
    float Curve() override { return hit.GetCurvature(); }
    Point3 V() override { return viewSet ? view : OrigView(); }
    void SetView(Point3 p) override;
    Point3 OrigView() override;
    Point3 ReflectVector() override;
    Point3 RefractVector(float ior) override;
    void SetIOR(float ior) override { root.SetIOR(ior); }
    float GetIOR() override { return root.GetIOR(); }
    Point3 CamPos() override { return root.CamPos(); }
    Point3 P() override;
    Point3 DP() override;
    void DP(Point3& dpdx, Point3& dpdy) override;
    Point3 PObj() override;
    Point3 DPObj() override;
    Box3 ObjectBox() override;
    Point3 PObjRelBox() override;
    Point3 DPObjRelBox() override;
    void ScreenUV(Point2& uv, Point2& duv) override;
    IPoint2 ScreenCoord() override;
    Point2 SurfacePtScreen() override;
    Point3 UVW(int channel = 0) override;
    Point3 DUVW(int channel = 0) override;
    void DPdUVW(Point3 dP[3], int channel = 0) override;
    int BumpBasisVectors(Point3 /*dP*/[2], int /*axis*/, int /*channel*/ = 0) override { return 0; }
    BOOL IsSuperSampleOn() override { return FALSE; }
    BOOL IsTextureSuperSampleOn() override { return FALSE; }
    int GetNSuperSample() override { return 0; }
    float GetSampleSizeScale() override { return 1.0f; }
    Point3 UVWNormal(int /*channel*/ = 0) override { return Point3(0.0f, 0.0f, 1.0f); }
    float RayDiam() override { return Length(DP()); }
    float RayConeAngle() override { return 0.0f; }
    AColor EvalEnvironMap(Texmap* map, Point3 viewDir) override {
        return root.EvalEnvironMap(map, viewDir);
    }
    void GetBGColor(Color& bgcol, Color& transp, BOOL fogBG = TRUE) override {
        root.GetBGColor(bgcol, transp, fogBG);
    }
    AColor EvalGlobalEnvironMap(Point3 /*dir*/) override { return AColor(0, 0, 0, 0); }
    float CamNearRange() override { return 0.0f; }
    float CamFarRange() override { return 0.0f; }
    Point3 PointTo(const Point3& p, RefFrame ito) override;
    Point3 VectorTo(const Point3& p, RefFrame ito) override;
    Point3 PointFrom(const Point3& p, RefFrame ifrom) override;
    Point3 VectorFrom(const Point3& p, RefFrame ifrom) override;
    FILE* DebugFile() override { return nullptr; }
    BOOL GetCache(Texmap* /*map*/, AColor& /*c*/) override { return FALSE; }
    BOOL GetCache(Texmap* /*map*/, float& /*f*/) override { return FALSE; }
    BOOL GetCache(Texmap* /*map*/, Point3& /*p*/) override { return FALSE; }
    void PutCache(Texmap* /*map*/, const AColor& /*c*/) override {}
    void PutCache(Texmap* /*map*/, const float /*f*/) override {}
    void PutCache(Texmap* /*map*/, const Point3& /*p*/) override {}
    void TossCache(Texmap* /*map*/) override {}

private:
    ShadeContext& root;
    Lnt4Lib::TexmapContext3D& hit;
    RenderInstance* instance;
    Point3 normal;
    bool normalSet = false;
    Point3 view;
    bool viewSet = false;
};
