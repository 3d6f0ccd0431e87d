#pragma once
// A host shade context whose every answer comes from an engine texture-map context, so
// host maps can be evaluated at brush points and surface points of the engine. It lives
// on the stack of one evaluation.

#include <imtl.h>

namespace Lnt4Lib {
class TexmapContext;
}

class Lnt4LibShadeContext : public ShadeContext {
public:
    Lnt4LibShadeContext(Lnt4Lib::TexmapContext& context, TimeValue time);

    BOOL InMtlEditor() override { return FALSE; }
    int ProjType() override;
    LightDesc* Light(int /*n*/) override { return nullptr; }
    TimeValue CurTime() override { return time; }
    Point3 BarycentricCoords() override;
    int FaceNumber() override;
    Point3 Normal() override { return hasNormal ? normal : OrigNormal(); }
    void SetNormal(Point3 p) override { normal = p, hasNormal = true; }
    Point3 OrigNormal() override;
    Point3 GNormal() override;
    float Curve() override;
    Point3 V() override { return hasView ? view : OrigView(); }
    void SetView(Point3 p) override { view = p, hasView = true; }
    Point3 OrigView() override;
    Point3 ReflectVector() override;
    Point3 RefractVector(float ior) override;
    void SetIOR(float value) override { ior = value; }
    float GetIOR() override { return ior; }
    Point3 CamPos() override;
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
    int BumpBasisVectors(Point3 dP[2], int axis, int channel = 0) override;
    float RayDiam() override;
    AColor EvalEnvironMap(Texmap* map, Point3 view) override;
    AColor EvalGlobalEnvironMap(Point3 dir) override;
    void GetBGColor(Color& bgcol, Color& transp, BOOL fogBG = TRUE) override;
    Point3 PointTo(const Point3& p, RefFrame ito) override;
    Point3 VectorTo(const Point3& p, RefFrame ito) override;
    Point3 PointFrom(const Point3& p, RefFrame ifrom) override;
    Point3 VectorFrom(const Point3& p, RefFrame ifrom) override;
    BOOL GetCache(Texmap* map, AColor& c) override;
    BOOL GetCache(Texmap* map, float& f) override;
    BOOL GetCache(Texmap* map, Point3& p) override;
    void PutCache(Texmap* map, const AColor& c) override;
    void PutCache(Texmap* map, const float f) override;
    void PutCache(Texmap* map, const Point3& p) override;
    void TossCache(Texmap* map) override;

private:
    Lnt4Lib::TexmapContext& context;
    TimeValue time;
    float ior = 1.0f;
    Point3 normal;
    bool hasNormal = false;
    Point3 view;
    bool hasView = false;
};
