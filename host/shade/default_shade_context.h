#pragma once
// The stand-in's base for its own shade contexts (the renderer's, a test's): answers every
// query a context's maker must answer with a point at the camera-space origin facing the
// camera (normal +Z, view -Z), no lights, identity frames. A context overrides what it
// knows.

#include "host/shade/shade_context.h"

namespace host {

class DefaultShadeContext : public ShadeContext {
public:
    BOOL InMtlEditor() override { return FALSE; }
    LightDesc* Light(int /*n*/) override { return nullptr; }
    TimeValue CurTime() override { return 0; }
    int FaceNumber() override { return 0; }
    Point3 Normal() override { return Point3(0.0f, 0.0f, 1.0f); }
    Point3 GNormal() override { return Normal(); }
    Point3 V() override { return Point3(0.0f, 0.0f, -1.0f); }
    void SetView(Point3 /*p*/) override {}
    // V mirrored about the normal.
    Point3 ReflectVector() override;
    // V bent through the surface by Snell's law for the ratio ior (outside / inside;
    // inverted on back faces); the reflection vector under total internal reflection.
    Point3 RefractVector(float ior) override;
    Point3 CamPos() override { return Point3(0.0f, 0.0f, 0.0f); }
    Point3 P() override { return Point3(0.0f, 0.0f, 0.0f); }
    Point3 DP() override { return Point3(0.0f, 0.0f, 0.0f); }
    using ShadeContext::DP;
    Point3 PObj() override { return PointTo(P(), REF_OBJECT); }
    Point3 DPObj() override { return VectorTo(DP(), REF_OBJECT); }
    // A box of ±1 around the object's origin, so PObjRelBox is PObj.
    Box3 ObjectBox() override;
    Point3 PObjRelBox() override;
    Point3 DPObjRelBox() override;
    void ScreenUV(Point2& uv, Point2& duv) override;
    IPoint2 ScreenCoord() override { return IPoint2(0, 0); }
    Point3 UVW(int /*channel*/ = 0) override { return Point3(0.0f, 0.0f, 0.0f); }
    Point3 DUVW(int /*channel*/ = 0) override { return Point3(0.0f, 0.0f, 0.0f); }
    void DPdUVW(Point3 dP[3], int channel = 0) override;
    // The background along the view: the environment map, else black; never transparent.
    void GetBGColor(Color& bgcol, Color& transp, BOOL fogBG = TRUE) override;
    Point3 PointTo(const Point3& p, RefFrame /*ito*/) override { return p; }
    Point3 VectorTo(const Point3& p, RefFrame /*ito*/) override { return p; }
    Point3 PointFrom(const Point3& p, RefFrame /*ifrom*/) override { return p; }
    Point3 VectorFrom(const Point3& p, RefFrame /*ifrom*/) override { return p; }
};

}  // namespace host
