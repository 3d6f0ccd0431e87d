#pragma once
// A light as the shading sees it during a render: the renderer hands every shade
// context one light description per light that reaches the instance.

#include "host/base/geom.h"
#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/pb2/function_publishing.h"

class INode;
class ShadeContext;

// The illumination-components interface a light may offer; absent on the host's own
// lights.
inline constexpr Interface_ID LIGHT_ILLUM_COMPONENTS_INTERFACE_ID{0xDAE00001, 0};

// Per-light illumination components, filled by a light that offers the interface above.
struct IlluminateComponents {
    Point3 L;         // direction to the light, camera space
    float NL = 0.0f;  // N·L
    float geometricAttenuation = 1.0f;
    float rawColorAttenuation = 1.0f;
    float distanceAttenuation = 1.0f;
    float shapeAttenuation = 1.0f;
    float attenuation = 1.0f;
    float ambientAttenuation = 0.0f;
    float diffuseCoef = 0.0f;
    Color rawColor;
    Color filteredColor;
    Color lightDiffuseColor;
    Color lightSpecularColor;
    Color lightAmbientColor;
    Color shadowColor;
    Color shadowAttenuation;
    Color userIllumColor;
    Color shapeColor;
    Color finalColor;
    Color finalColorNS;  // without shadows
    Color finalAttenuation;
    Color diffuseColor;
    Color diffuseColorNS;
    Color specularColor;
    Color specularColorNS;
    Color ambientColor;
};

// The interface itself: one call fills the record for the shading point.
class IIlluminationComponents : public BaseInterface {
public:
    Interface_ID GetID() override { return LIGHT_ILLUM_COMPONENTS_INTERFACE_ID; }
    // FALSE when no light reaches the point (the record is then undefined).
    virtual BOOL GetIlluminationComponents(ShadeContext& sc, Point3& normal,
                                           IlluminateComponents& illumComp) = 0;
};

class LightDesc {
public:
    BOOL affectDiffuse = TRUE;
    BOOL affectSpecular = TRUE;
    BOOL ambientOnly = FALSE;
    DWORD extra = 0;

    LightDesc() = default;
    LightDesc(const LightDesc&) = default;
    LightDesc& operator=(const LightDesc&) = default;
    virtual ~LightDesc() = default;

    // Light arriving at sc's shading point for the given normal (camera space).
    // Answers FALSE when none arrives; otherwise fills the colour, the direction to
    // the light, N·L and the diffuse coefficient. The host's default answers FALSE.
    virtual BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir,
                            float& dot_nl, float& diffuseCoef);
    // Camera space; (0, 0, 0) for a light without a position.
    virtual Point3 LightPosition() { return Point3(0.0f, 0.0f, 0.0f); }
    virtual INT_PTR Execute(int /*cmd*/, UINT_PTR /*arg1*/ = 0, UINT_PTR /*arg2*/ = 0,
                            UINT_PTR /*arg3*/ = 0) {
        return 0;
    }
    // The host's lights offer no interfaces (the components interface is absent).
    virtual BaseInterface* GetInterface(Interface_ID /*id*/) { return nullptr; }
};

// A light that belongs to a scene node; the renderer's lights are of this kind.
class ObjLightDesc : public LightDesc {
public:
    explicit ObjLightDesc(INode* node = nullptr) : inode(node) {}
    INode* inode;  // borrowed from the scene
};
