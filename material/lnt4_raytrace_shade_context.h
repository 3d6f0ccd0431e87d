#pragma once
// The shade context of a face the transparency tracer hit: the hit's geometry comes from the
// tracer's surface context, everything about the render (time, antialiasing, lights of the
// hit's instance, environment, output and its elements) from the shade context that
// started the chain of traces.

#include "engine/texmap_context_3d.h"
#include "frame/lnt4_lib_shade_context.h"

class RenderInstance;

class Lnt4RaytraceShadeContext final : public Lnt4LibShadeContext {
public:
    // Copies root's public state, then takes the hit's side, material id and light count.
    // The output starts empty, with root's element count. All three are borrowed.
    Lnt4RaytraceShadeContext(ShadeContext& root, Lnt4Lib::TexmapContext3D& hit,
                             RenderInstance* instance);

    ShadeContext& Root() { return root; }

    BOOL InMtlEditor() override { return root.InMtlEditor(); }
    int Antialias() override { return root.Antialias(); }
    int ProjType() override { return root.ProjType(); }
    TimeValue CurTime() override { return root.CurTime(); }
    LightDesc* Light(int n) override;
    int NodeID() override { return hit.GetObjectIndex(); }
    INode* Node() override;
    // Seen from behind, the surface faces the other way.
    Point3 OrigNormal() override;
    void SetIOR(float ior) override { root.SetIOR(ior); }
    float GetIOR() override { return root.GetIOR(); }
    Point3 CamPos() override { return root.CamPos(); }
    AColor EvalEnvironMap(Texmap* map, Point3 viewDir) override {
        return root.EvalEnvironMap(map, viewDir);
    }
    void GetBGColor(Color& bgcol, Color& transp, BOOL fogBG = TRUE) override {
        root.GetBGColor(bgcol, transp, fogBG);
    }

private:
    ShadeContext& root;
    Lnt4Lib::TexmapContext3D& hit;
    RenderInstance* instance;
};
