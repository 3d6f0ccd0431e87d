#pragma once
// The renderer's view of one shading point, handed to materials and maps. What only the
// maker of a context can know (the point, its frames, its lights) is pure; the rest has a
// defined default, so wrappers can forward or override any of it. The public state is a
// plain copyable value. host::DefaultShadeContext answers the pure queries for the
// stand-in's own contexts.

#include <cstdio>

#include "host/base/box3.h"
#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/base/point2.h"
#include "host/base/win_types.h"
#include "host/shade/ipoint2.h"
#include "host/shade/shade_output.h"

class BaseInterface;
class INode;
class IRenderElement;
class LightDesc;
class Object;
class RenderGlobalContext;  // host/render
class Texmap;

// Coordinate frames of the conversion queries. Camera space is the shading space.
enum RefFrame { REF_CAMERA = 0, REF_WORLD = 1, REF_OBJECT = 2 };

// Values of ShadeContext::mode.
inline constexpr ULONG SCMODE_NORMAL = 0;
inline constexpr ULONG SCMODE_SHADOW = 1;

// Projection kinds of ProjType.
inline constexpr int PROJ_PERSPECTIVE = 0;
inline constexpr int PROJ_PARALLEL = 1;

class ShadeContext {
public:
    ULONG mode = SCMODE_NORMAL;
    BOOL doMaps = TRUE;
    BOOL filterMaps = TRUE;
    BOOL shadow = TRUE;
    BOOL backFace = FALSE;
    int mtlNum = 0;
    Color ambientLight;
    int nLights = 0;
    int rayLevel = 0;
    int xshadeID = 0;
    LightDesc* atmosSkipLight = nullptr;
    RenderGlobalContext* globContext = nullptr;
    ShadeOutput out;

    ShadeContext() = default;
    // The copy keeps the map cache too, so it answers GetCache as the original does.
    ShadeContext(const ShadeContext&) = default;
    ShadeContext& operator=(const ShadeContext&) = default;
    virtual ~ShadeContext() = default;

    virtual void ResetOutput(int n = -1) { out.Reset(n); }

    virtual BaseInterface* GetInterface(Interface_ID /*id*/) { return nullptr; }
    virtual Class_ID ClassID() { return Class_ID(0, 0); }
    virtual BOOL InMtlEditor() = 0;
    virtual int Antialias() { return 0; }
    virtual int ProjType() { return PROJ_PERSPECTIVE; }
    virtual LightDesc* Light(int n) = 0;
    virtual TimeValue CurTime() = 0;
    // Index of the render instance being shaded; -1 when none.
    virtual int NodeID() { return -1; }
    virtual INode* Node() { return nullptr; }
    virtual Object* GetEvalObject() { return nullptr; }
    virtual Point3 BarycentricCoords() { return Point3(0.0f, 0.0f, 0.0f); }
    virtual int FaceNumber() = 0;

    // Geometry, camera space.
    virtual Point3 Normal() = 0;
    virtual void SetNormal(Point3 /*p*/) {}
    virtual Point3 OrigNormal() { return Normal(); }
    virtual Point3 GNormal() = 0;
    virtual float Curve() { return 0.0f; }
    virtual Point3 V() = 0;
    virtual void SetView(Point3 p) = 0;
    virtual Point3 OrigView() { return V(); }
    virtual Point3 ReflectVector() = 0;
    virtual Point3 RefractVector(float ior) = 0;
    virtual void SetIOR(float /*ior*/) {}
    virtual float GetIOR() { return 1.0f; }
    virtual Point3 CamPos() = 0;
    virtual Point3 P() = 0;
    virtual Point3 DP() = 0;
    virtual void DP(Point3& dpdx, Point3& dpdy);
    virtual Point3 PObj() = 0;
    virtual Point3 DPObj() = 0;
    virtual Box3 ObjectBox() = 0;
    virtual Point3 PObjRelBox() = 0;
    virtual Point3 DPObjRelBox() = 0;
    virtual void ScreenUV(Point2& uv, Point2& duv) = 0;
    virtual IPoint2 ScreenCoord() = 0;
    virtual Point2 SurfacePtScreen();
    virtual Point3 UVW(int channel = 0) = 0;
    virtual Point3 DUVW(int channel = 0) = 0;
    virtual void DPdUVW(Point3 dP[3], int channel = 0) = 0;
    // Answers 0 when the basis is not known.
    virtual int BumpBasisVectors(Point3 dP[2], int axis, int channel = 0);
    virtual BOOL IsSuperSampleOn() { return FALSE; }
    virtual BOOL IsTextureSuperSampleOn() { return FALSE; }
    virtual int GetNSuperSample() { return 0; }
    virtual float GetSampleSizeScale() { return 1.0f; }
    virtual Point3 UVWNormal(int /*channel*/ = 0) { return Point3(0.0f, 0.0f, 1.0f); }
    virtual float RayDiam();
    virtual float RayConeAngle() { return 0.0f; }

    // The map evaluated as an environment in the direction view: the view is set for
    // the call and put back afterwards. A null map gives transparent black.
    virtual AColor EvalEnvironMap(Texmap* map, Point3 view);
    // The render's environment map in direction dir; transparent black without one.
    virtual AColor EvalGlobalEnvironMap(Point3 dir);
    virtual void GetBGColor(Color& bgcol, Color& transp, BOOL fogBG = TRUE) = 0;
    virtual float CamNearRange() { return 0.0f; }
    virtual float CamFarRange() { return 0.0f; }

    // Conversions from camera space into a frame and back.
    virtual Point3 PointTo(const Point3& p, RefFrame ito) = 0;
    virtual Point3 VectorTo(const Point3& p, RefFrame ito) = 0;
    virtual Point3 PointFrom(const Point3& p, RefFrame ifrom) = 0;
    virtual Point3 VectorFrom(const Point3& p, RefFrame ifrom) = 0;
    virtual Point3 VectorToNoScale(const Point3& p, RefFrame ito) { return VectorTo(p, ito); }
    virtual Point3 VectorFromNoScale(const Point3& p, RefFrame ifrom) {
        return VectorFrom(p, ifrom);
    }

    virtual void SetGBufferID(int gbid) { out.gbufId = gbid; }
    virtual FILE* DebugFile() { return nullptr; }

    // The per-context map cache: a map may keep its value for this shading point so a
    // second evaluation of the same map at the same point is free. A context belongs to
    // one render thread, so the cache needs no lock.
    virtual BOOL GetCache(Texmap* map, AColor& c);
    virtual BOOL GetCache(Texmap* map, float& f);
    virtual BOOL GetCache(Texmap* map, Point3& p);
    virtual void PutCache(Texmap* map, const AColor& c);
    virtual void PutCache(Texmap* map, const float f);
    virtual void PutCache(Texmap* map, const Point3& p);
    virtual void TossCache(Texmap* map);
    virtual INT_PTR Execute(int /*cmd*/, UINT_PTR /*arg1*/ = 0, UINT_PTR /*arg2*/ = 0,
                            UINT_PTR /*arg3*/ = 0) {
        return 0;
    }

    // The render's elements, through the render global context; none without one.
    virtual int NRenderElements();
    virtual IRenderElement* GetRenderElement(int n);

    // Sum over the lights of colour × diffuse coefficient for the current normal.
    virtual Color DiffuseIllum();

    // Empties the map cache; the renderer calls it when it moves to a new point.
    void ClearCache() { cache.Clear(); }

private:
    enum class CacheKind : int { Color = 0, Mono = 1, Perturb = 2 };
    // Plain, so that slots not in use need no clearing: emptying the cache is two stores
    // for every shading point.
    struct CacheEntry {
        Texmap* map;  // null in a tossed slot
        CacheKind kind;
        float value[4];  // colour r, g, b, a; mono in [0]; vectors in [0..2]
    };
    static constexpr int CacheSize = 8;
    // Slots [0, used) have been written since the last clear; the rest are never read.
    class MapCache {
    public:
        MapCache() {}  // slots are left unset: none is in use
        MapCache(const MapCache& o);
        MapCache& operator=(const MapCache& o);
        CacheEntry* Find(Texmap* map, CacheKind kind);
        void Store(Texmap* map, CacheKind kind, const AColor& v);
        void Toss(Texmap* map);
        void Clear() { used = next = 0; }

    private:
        CacheEntry slots[CacheSize];
        int used = 0;
        int next = 0;  // round-robin slot for the next new entry
    };
    MapCache cache;
};
