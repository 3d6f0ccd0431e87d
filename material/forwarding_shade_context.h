#pragma once
// A shade context that stands in front of another on the same render thread and answers
// every query as that context does. Wrappers derive from it and change only what they are
// for; the wrapped context must outlive the wrapper.

#include <imtl.h>

// Copies the public state and output of one shade context into another. The map cache is
// each context's own: a whole copy would carry the other point's cached map values.
inline void CopyPublicShadeState(ShadeContext& to, const ShadeContext& from) {
    to.mode = from.mode;
    to.doMaps = from.doMaps;
    to.filterMaps = from.filterMaps;
    to.shadow = from.shadow;
    to.backFace = from.backFace;
    to.mtlNum = from.mtlNum;
    to.ambientLight = from.ambientLight;
    to.nLights = from.nLights;
    to.rayLevel = from.rayLevel;
    to.xshadeID = from.xshadeID;
    to.atmosSkipLight = from.atmosSkipLight;
    to.globContext = from.globContext;
    to.out = from.out;
}

class ForwardingShadeContext : public ShadeContext {
public:
    // Starts from a copy of the wrapped context's public state and output. The map cache
    // is the wrapped context's, so the wrapper's own stays empty.
    explicit ForwardingShadeContext(ShadeContext& wrapped) : wrapped(wrapped) {
        CopyPublicShadeState(*this, wrapped);
    }
    ForwardingShadeContext(const ForwardingShadeContext&) = delete;
    ForwardingShadeContext& operator=(const ForwardingShadeContext&) = delete;

    // The wrapper's own answers, as the host's defaults give them: the G-buffer id goes into
    // the wrapper's output only.
    Class_ID ClassID() override { return Class_ID(0, 0); }
    void SetGBufferID(int gbid) override { out.gbufId = gbid; }

    LightDesc* Light(int n) override { return wrapped.Light(n); }
    BaseInterface* GetInterface(Interface_ID id) override { return wrapped.GetInterface(id); }
    BOOL InMtlEditor() override { return wrapped.InMtlEditor(); }
    int Antialias() override { return wrapped.Antialias(); }
    int ProjType() override { return wrapped.ProjType(); }
    TimeValue CurTime() override { return wrapped.CurTime(); }
    int NodeID() override { return wrapped.NodeID(); }
    INode* Node() override { return wrapped.Node(); }
    Object* GetEvalObject() override { return wrapped.GetEvalObject(); }
    Point3 BarycentricCoords() override { return wrapped.BarycentricCoords(); }
    int FaceNumber() override { return wrapped.FaceNumber(); }
    Point3 Normal() override { return wrapped.Normal(); }
    void SetNormal(Point3 p) override { wrapped.SetNormal(p); }
    Point3 OrigNormal() override { return wrapped.OrigNormal(); }
    Point3 GNormal() override { return wrapped.GNormal(); }
    float Curve() override { return wrapped.Curve(); }
    Point3 V() override { return wrapped.V(); }
    void SetView(Point3 p) override { wrapped.SetView(p); }
    Point3 OrigView() override { return wrapped.OrigView(); }
    Point3 ReflectVector() override { return wrapped.ReflectVector(); }
    Point3 RefractVector(float ior) override { return wrapped.RefractVector(ior); }
    void SetIOR(float ior) override { wrapped.SetIOR(ior); }
    float GetIOR() override { return wrapped.GetIOR(); }
    Point3 CamPos() override { return wrapped.CamPos(); }
    Point3 P() override { return wrapped.P(); }
    Point3 DP() override { return wrapped.DP(); }
    void DP(Point3& dpdx, Point3& dpdy) override { wrapped.DP(dpdx, dpdy); }
    Point3 PObj() override { return wrapped.PObj(); }
    Point3 DPObj() override { return wrapped.DPObj(); }
    Box3 ObjectBox() override { return wrapped.ObjectBox(); }
    Point3 PObjRelBox() override { return wrapped.PObjRelBox(); }
    Point3 DPObjRelBox() override { return wrapped.DPObjRelBox(); }
    void ScreenUV(Point2& uv, Point2& duv) override { wrapped.ScreenUV(uv, duv); }
    IPoint2 ScreenCoord() override { return wrapped.ScreenCoord(); }
    Point2 SurfacePtScreen() override { return wrapped.SurfacePtScreen(); }
    Point3 UVW(int channel = 0) override { return wrapped.UVW(channel); }
    Point3 DUVW(int channel = 0) override { return wrapped.DUVW(channel); }
    void DPdUVW(Point3 dP[3], int channel = 0) override { wrapped.DPdUVW(dP, channel); }
    int BumpBasisVectors(Point3 dP[2], int axis, int channel = 0) override {
        return wrapped.BumpBasisVectors(dP, axis, channel);
    }
    BOOL IsSuperSampleOn() override { return wrapped.IsSuperSampleOn(); }
    BOOL IsTextureSuperSampleOn() override { return wrapped.IsTextureSuperSampleOn(); }
    int GetNSuperSample() override { return wrapped.GetNSuperSample(); }
    float GetSampleSizeScale() override { return wrapped.GetSampleSizeScale(); }
    Point3 UVWNormal(int channel = 0) override { return wrapped.UVWNormal(channel); }
    float RayDiam() override { return wrapped.RayDiam(); }
    float RayConeAngle() override { return wrapped.RayConeAngle(); }
    AColor EvalEnvironMap(Texmap* map, Point3 view) override {
        return wrapped.EvalEnvironMap(map, view);
    }
    AColor EvalGlobalEnvironMap(Point3 dir) override { return wrapped.EvalGlobalEnvironMap(dir); }
    void GetBGColor(Color& bgcol, Color& transp, BOOL fogBG = TRUE) override {
        wrapped.GetBGColor(bgcol, transp, fogBG);
    }
    float CamNearRange() override { return wrapped.CamNearRange(); }
    float CamFarRange() override { return wrapped.CamFarRange(); }
    Point3 PointTo(const Point3& p, RefFrame ito) override { return wrapped.PointTo(p, ito); }
    Point3 VectorTo(const Point3& p, RefFrame ito) override { return wrapped.VectorTo(p, ito); }
    Point3 PointFrom(const Point3& p, RefFrame ifrom) override {
        return wrapped.PointFrom(p, ifrom);
    }
    Point3 VectorFrom(const Point3& p, RefFrame ifrom) override {
        return wrapped.VectorFrom(p, ifrom);
    }
    Point3 VectorToNoScale(const Point3& p, RefFrame ito) override {
        return wrapped.VectorToNoScale(p, ito);
    }
    Point3 VectorFromNoScale(const Point3& p, RefFrame ifrom) override {
        return wrapped.VectorFromNoScale(p, ifrom);
    }
    FILE* DebugFile() override { return wrapped.DebugFile(); }
    BOOL GetCache(Texmap* map, AColor& c) override { return wrapped.GetCache(map, c); }
    BOOL GetCache(Texmap* map, float& f) override { return wrapped.GetCache(map, f); }
    BOOL GetCache(Texmap* map, Point3& p) override { return wrapped.GetCache(map, p); }
    void PutCache(Texmap* map, const AColor& c) override { wrapped.PutCache(map, c); }
    void PutCache(Texmap* map, const float f) override { wrapped.PutCache(map, f); }
    void PutCache(Texmap* map, const Point3& p) override { wrapped.PutCache(map, p); }
    void TossCache(Texmap* map) override { wrapped.TossCache(map); }
    INT_PTR Execute(int cmd, UINT_PTR arg1 = 0, UINT_PTR arg2 = 0, UINT_PTR arg3 = 0) override {
        return wrapped.Execute(cmd, arg1, arg2, arg3);
    }
    int NRenderElements() override { return wrapped.NRenderElements(); }
    IRenderElement* GetRenderElement(int n) override { return wrapped.GetRenderElement(n); }
    // ResetOutput and DiffuseIllum keep the base behaviour: the output is the wrapper's own.

protected:
    ShadeContext& wrapped;
};
