#include "host/shade/scene_light_desc.h"

#include "host/base/matrix3.h"
#include "host/shade/shade_context.h"

namespace host {

SceneLightDesc::SceneLightDesc(const SceneLight& l, const ShadowTester* s, INode* node)
    : ObjLightDesc(node ? node : l.node), light(l), shadows(s) {
    affectDiffuse = light.affectDiffuse ? TRUE : FALSE;
    affectSpecular = light.affectSpecular ? TRUE : FALSE;
    ambientOnly = light.ambientOnly ? TRUE : FALSE;
}

BOOL SceneLightDesc::Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir,
                                float& dot_nl, float& diffuseCoef) {
    if (ambientOnly) {
        color = light.color;
        dir = Point3(0.0f, 0.0f, 0.0f);
        dot_nl = 1.0f;
        diffuseCoef = 1.0f;
        return TRUE;
    }
    const Point3 p = sc.P();
    float distance = 0.0f;
    if (light.kind == LightKind::Directional) {
        dir = Normalize(-light.direction);
        distance = 1.0e30f;
    } else {
        Point3 toLight = light.position - p;
        distance = Length(toLight);
        if (distance <= 0.0f) return FALSE;
        dir = toLight / distance;
    }
    dot_nl = DotProd(normal, dir);
    if (dot_nl <= 0.0f) return FALSE;
    color = light.color;
    diffuseCoef = affectDiffuse ? dot_nl : 0.0f;
    if (sc.shadow && light.castShadows && shadows != nullptr)
        color *= shadows->Transmission(sc, p, dir, distance);
    return TRUE;
}

Point3 SceneLightDesc::LightPosition() {
    return light.kind == LightKind::Omni ? light.position : Point3(0.0f, 0.0f, 0.0f);
}

}  // namespace host
