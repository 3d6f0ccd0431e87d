#include "material/lnt4_raytrace_shade_context.h"

#include <mesh.h>
#include <render.h>

#include "material/forwarding_shade_context.h"

Lnt4RaytraceShadeContext::Lnt4RaytraceShadeContext(ShadeContext& root,
                                                   Lnt4Lib::TexmapContext3D& hit,
                                                   RenderInstance* instance)
    : Lnt4LibShadeContext(hit, root.CurTime()), root(root), hit(hit), instance(instance) {
    // The root's state, but a cache of this surface's own.
    CopyPublicShadeState(*this, root);
    // A new surface: nothing of the root's result belongs to it.
    out.Reset(root.out.NElementVals());
    backFace = hit.IsBackFace() ? TRUE : FALSE;
    const int face = hit.GetFaceIndex();
    mtlNum = instance && instance->mesh && face >= 0 && face < instance->mesh->getNumFaces()
                 ? static_cast<int>(instance->mesh->getFaceMtlIndex(face))
                 : 0;
    nLights = instance ? instance->NumLights() : 0;
}

LightDesc* Lnt4RaytraceShadeContext::Light(int n) {
    return instance ? instance->Light(n) : root.Light(n);
}

INode* Lnt4RaytraceShadeContext::Node() {
    return instance ? instance->GetINode() : nullptr;
}

Point3 Lnt4RaytraceShadeContext::OrigNormal() {
    const Point3 n = Lnt4LibShadeContext::OrigNormal();
    return backFace ? -n : n;
}
