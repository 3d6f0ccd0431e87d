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

// A light's illumination split into its components, filled by a light that offers the
// interface above. Colours are the light's arrival at the point; the "NS" ones are the
// same light as if nothing shadowed it.
class IlluminateComponents {
public:
    Point3 L;                     // direction to the light, camera space
    float NL = 0.0f;              // N·L, both normalised
    float geometricAtten = 0.0f;  // the contrast applied to N·L (Illuminate's diffCoef)
    float shapeAtten = 1.0f;      // cone or rectangle falloff
    float distanceAtten = 1.0f;   // falloff with distance
    float shadowAtten = 1.0f;     // 1 = unshadowed, 0 = all in shadow
    float finalAtten = 1.0f;      // shape × distance × shadow
    Color rawColor;               // the light's colour before any attenuation
    Color filteredColor;          // rawColor filtered by a projector map
    Color lightDiffuseColor;      // the light's colour as it reaches the diffuse
    Color shadowColor;            // what the light adds inside its shadow (the shadow colour)
    Color finalColor;             // everything applied, shadows included
    Color finalColorNS;           // finalColor without shadows
    Color ambientColor;           // ambient, diffuse and specular illumination
    Color diffuseColor;
    Color specularColor;
    Color diffuseColorNS;  // diffuse and specular illumination without shadows
    Color specularColorNS;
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
