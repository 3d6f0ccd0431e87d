#pragma once
// Omni and directional lights: a colour, an intensity multiplier and an on switch. Their
// position and direction come from their node: lights shine down the node's -Z axis.

#include "host/base/geom.h"
#include "host/scene/object.h"

inline constexpr Class_ID OMNI_LIGHT_CLASS_ID(0x00001011, 0);
inline constexpr Class_ID DIR_LIGHT_CLASS_ID(0x00001013, 0);

enum class LightKind : int { Omni = 0, Directional = 1 };

class LightObject : public Object {
public:
    explicit LightObject(LightKind kind = LightKind::Omni) : kind(kind) {}

    SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
    Class_ID ClassID() override;
    void GetClassName(MSTR& s) override;
    const MCHAR* GetObjectName() override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    LightKind Kind() const { return kind; }
    Point3 GetRGBColor(TimeValue /*t*/) const { return color; }
    void SetRGBColor(const Point3& c) { color = c; }
    float GetIntensity(TimeValue /*t*/) const { return intensity; }
    void SetIntensity(float f) { intensity = f; }
    BOOL GetUseLight() const { return on ? TRUE : FALSE; }
    void SetUseLight(bool use) { on = use; }
    BOOL GetShadow() const { return shadow ? TRUE : FALSE; }
    void SetShadow(bool cast) { shadow = cast; }

private:
    LightKind kind;
    Point3 color{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    bool on = true;
    bool shadow = false;
};

namespace host {
// The light's world position (the node's translation) and direction of travel (the
// node's -Z axis, unit length) at t.
Point3 LightPosition(INode* node, TimeValue t);
Point3 LightDirection(INode* node, TimeValue t);
}  // namespace host
