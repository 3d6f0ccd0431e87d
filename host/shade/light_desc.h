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
inline constexpr Interface_ID IID_IIlluminationComponents{0xDAE00001, 0};

// A light's illumination at a shading point split into its components, filled by a light
// that offers the interface above. The attenuations are factors in 0 to 1; the colours are
// what arrives at the point, each with the attenuations its comment names. "NS" fields are
// the same light as if nothing shadowed the point, so where nothing does they equal their
// shadowed twins.
class IlluminateComponents {
public:
    Point3 L;                     // unit direction from the point to the light, camera space
    float NL = 0.0f;              // N·L, both normalised
    float geometricAtten = 0.0f;  // the contrast applied to N·L (Illuminate's diffCoef)
    float shapeAtten = 1.0f;      // falloff of the light's cone or rectangle; 1 inside
    float distanceAtten = 1.0f;   // falloff with distance; 1 without
    float shadowAtten = 1.0f;     // share of the light no shadow blocks: 1 = unshadowed, 0 = all
    float finalAtten = 1.0f;      // shapeAtten × distanceAtten × shadowAtten
    Color rawColor;               // the light's colour × its multiplier, nothing attenuated
    Color filteredColor;          // rawColor filtered by a projector map
    Color lightDiffuseColor;      // the colour the light gives the diffuse component
    // What the light adds where it is blocked: its shadow colour × (1 - shadowAtten) ×
    // shapeAtten × distanceAtten; black where nothing shadows the point.
    Color shadowColor;
    Color finalColor;    // filteredColor × finalAtten + shadowColor
    Color finalColorNS;  // filteredColor × shapeAtten × distanceAtten
    // Illumination of the three components: ambient (ambient-only lights), diffuse and
    // specular. The diffuse is filteredColor × finalAtten × geometricAtten + shadowColor, so
    // the shadow colour is in it whole.
    Color ambientColor;
    Color diffuseColor;
    Color specularColor;
    Color diffuseColorNS;   // finalColorNS × geometricAtten
    Color specularColorNS;  // specularColor as if nothing shadowed the point
};

// The interface itself: one call fills the record for the shading point.
class IIlluminationComponents : public BaseInterface {
public:
    Interface_ID GetID() override { return IID_IIlluminationComponents; }
    // FALSE when no light reaches the point (the record is then undefined).
    virtual BOOL Illuminate(ShadeContext& sc, Point3& normal, IlluminateComponents& illumComp) = 0;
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
    virtual INT_PTR Execute(int /*cmd*/, ULONG_PTR /*arg1*/ = 0, ULONG_PTR /*arg2*/ = 0,
                            ULONG_PTR /*arg3*/ = 0) {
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
