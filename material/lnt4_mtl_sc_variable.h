#pragma once
// A shade context that stands in front of the renderer's while the toon material's Basic
// Material is shaded with a Shade amount below 1: its lights arrive scaled by the amount
// and its ambient light is pulled towards white, so at amount 0 the Basic Material shows
// its flat colour and near 1 it is shaded almost normally.

#include <cstddef>
#include <new>
#include <vector>

#include "host/shade/light_desc.h"
#include "host/shade/shade_context.h"

class Mtl;

// Light i of the wrapped context with its colour scaled by the amount. It only borrows
// the renderer's light, which must never be deleted through it.
class Lnt4LightDesc : public LightDesc {
public:
    Lnt4LightDesc() = default;
    Lnt4LightDesc(LightDesc* wrapped, float amount);

    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dot_nl,
                    float& diffuseCoef) override;
    Point3 LightPosition() override;
    INT_PTR Execute(int cmd, UINT_PTR arg1 = 0, UINT_PTR arg2 = 0, UINT_PTR arg3 = 0) override;
    BaseInterface* GetInterface(Interface_ID id) override;

private:
    LightDesc* wrapped = nullptr;  // may be null when the context had no light there
    float amount = 1.0f;
};

class Lnt4MtlSC_Variable : public ShadeContext {
public:
    // Copies sc's public state and output and wraps each of its lights; amount in [0, 1).
    Lnt4MtlSC_Variable(ShadeContext& sc, float amount);
    Lnt4MtlSC_Variable(const Lnt4MtlSC_Variable&) = delete;
    Lnt4MtlSC_Variable& operator=(const Lnt4MtlSC_Variable&) = delete;

    // The proxy's own answers.
    LightDesc* Light(int n) override;
    Class_ID ClassID() override { return Class_ID(0, 0); }
    void SetGBufferID(int gbid) override { out.gbufId = gbid; }

    // Everything else is the wrapped context's.
    BaseInterface* GetInterface(Interface_ID id) override { return sc.GetInterface(id); }
    BOOL InMtlEditor() override { return sc.InMtlEditor(); }
    int Antialias() override { return sc.Antialias(); }
    int ProjType() override { return sc.ProjType(); }
    TimeValue CurTime() override { return sc.CurTime(); }
    int NodeID() override { return sc.NodeID(); }
    INode* Node() override { return sc.Node(); }
    Object* GetEvalObject() override { return sc.GetEvalObject(); }
    Point3 BarycentricCoords() override { return sc.BarycentricCoords(); }
    int FaceNumber() override { return sc.FaceNumber(); }
    Point3 Normal() override { return sc.Normal(); }
    void SetNormal(Point3 p) override { sc.SetNormal(p); }
    Point3 OrigNormal() override { return sc.OrigNormal(); }
    Point3 GNormal() override { return sc.GNormal(); }
    float Curve() override { return sc.Curve(); }
    Point3 V() override { return sc.V(); }
    void SetView(Point3 p) override { sc.SetView(p); }
    Point3 OrigView() override { return sc.OrigView(); }
    Point3 ReflectVector() override { return sc.ReflectVector(); }
    Point3 RefractVector(float ior) override { return sc.RefractVector(ior); }
    void SetIOR(float ior) override { sc.SetIOR(ior); }
    float GetIOR() override { return sc.GetIOR(); }
    Point3 CamPos() override { return sc.CamPos(); }
    Point3 P() override { return sc.P(); }
    Point3 DP() override { return sc.DP(); }
    void DP(Point3& dpdx, Point3& dpdy) override { sc.DP(dpdx, dpdy); }
    Point3 PObj() override { return sc.PObj(); }
    Point3 DPObj() override { return sc.DPObj(); }
    Box3 ObjectBox() override { return sc.ObjectBox(); }
    Point3 PObjRelBox() override { return sc.PObjRelBox(); }
    Point3 DPObjRelBox() override { return sc.DPObjRelBox(); }
    void ScreenUV(Point2& uv, Point2& duv) override { sc.ScreenUV(uv, duv); }
    IPoint2 ScreenCoord() override { return sc.ScreenCoord(); }
    Point2 SurfacePtScreen() override { return sc.SurfacePtScreen(); }
    Point3 UVW(int channel = 0) override { return sc.UVW(channel); }
    Point3 DUVW(int channel = 0) override { return sc.DUVW(channel); }
    void DPdUVW(Point3 dP[3], int channel = 0) override { sc.DPdUVW(dP, channel); }
    int BumpBasisVectors(Point3 dP[2], int axis, int channel = 0) override {
        return sc.BumpBasisVectors(dP, axis, channel);
    }
    BOOL IsSuperSampleOn() override { return sc.IsSuperSampleOn(); }
    BOOL IsTextureSuperSampleOn() override { return sc.IsTextureSuperSampleOn(); }
    int GetNSuperSample() override { return sc.GetNSuperSample(); }
    float GetSampleSizeScale() override { return sc.GetSampleSizeScale(); }
    Point3 UVWNormal(int channel = 0) override { return sc.UVWNormal(channel); }
    float RayDiam() override { return sc.RayDiam(); }
    float RayConeAngle() override { return sc.RayConeAngle(); }
    AColor EvalEnvironMap(Texmap* map, Point3 view) override {
        return sc.EvalEnvironMap(map, view);
    }
    AColor EvalGlobalEnvironMap(Point3 dir) override { return sc.EvalGlobalEnvironMap(dir); }
    void GetBGColor(Color& bgcol, Color& transp, BOOL fogBG = TRUE) override {
        sc.GetBGColor(bgcol, transp, fogBG);
    }
    float CamNearRange() override { return sc.CamNearRange(); }
    float CamFarRange() override { return sc.CamFarRange(); }
    Point3 PointTo(const Point3& p, RefFrame ito) override { return sc.PointTo(p, ito); }
    Point3 VectorTo(const Point3& p, RefFrame ito) override { return sc.VectorTo(p, ito); }
    Point3 PointFrom(const Point3& p, RefFrame ifrom) override { return sc.PointFrom(p, ifrom); }
    Point3 VectorFrom(const Point3& p, RefFrame ifrom) override { return sc.VectorFrom(p, ifrom); }
    Point3 VectorToNoScale(const Point3& p, RefFrame ito) override {
        return sc.VectorToNoScale(p, ito);
    }
    Point3 VectorFromNoScale(const Point3& p, RefFrame ifrom) override {
        return sc.VectorFromNoScale(p, ifrom);
    }
    FILE* DebugFile() override { return sc.DebugFile(); }
    BOOL GetCache(Texmap* map, AColor& c) override { return sc.GetCache(map, c); }
    BOOL GetCache(Texmap* map, float& f) override { return sc.GetCache(map, f); }
    BOOL GetCache(Texmap* map, Point3& p) override { return sc.GetCache(map, p); }
    void PutCache(Texmap* map, const AColor& c) override { sc.PutCache(map, c); }
    void PutCache(Texmap* map, const float f) override { sc.PutCache(map, f); }
    void PutCache(Texmap* map, const Point3& p) override { sc.PutCache(map, p); }
    void TossCache(Texmap* map) override { sc.TossCache(map); }
    INT_PTR Execute(int cmd, UINT_PTR arg1 = 0, UINT_PTR arg2 = 0, UINT_PTR arg3 = 0) override {
        return sc.Execute(cmd, arg1, arg2, arg3);
    }
    int NRenderElements() override { return sc.NRenderElements(); }
    IRenderElement* GetRenderElement(int n) override { return sc.GetRenderElement(n); }
    // ResetOutput and DiffuseIllum keep the base behaviour: the output is the proxy's
    // own, and the diffuse light must come through the scaled lights.

    ~Lnt4MtlSC_Variable() override;

private:
    static constexpr int InlineLights = 8;  // most scenes; more spill into a vector

    Lnt4LightDesc* InlineLight(int i) {
        return std::launder(reinterpret_cast<Lnt4LightDesc*>(inlineStorage)) + i;
    }

    ShadeContext& sc;
    // Only the context's own lights are built here: a proxy is made for every sample,
    // and building all the slots cost more than wrapping the one or two lights used.
    alignas(Lnt4LightDesc) std::byte inlineStorage[InlineLights * sizeof(Lnt4LightDesc)];
    int inlineCount = 0;
    std::vector<Lnt4LightDesc> moreLights;
};

// Shades m through a proxy of sc with amount s and copies the proxy's output back into
// sc.out.
void ShadeWithVariable(Mtl& m, ShadeContext& sc, float s);
