#pragma once
// Fills one engine render object from a host render instance: vertices, faces with their
// flags, corner normals, map channels, selected-edge marks, transforms, box and
// visibility.

#include <cstdint>

#include "host/base/matrix3.h"

class RenderInstance;
namespace Lnt4Lib {
class RenderObject;
}

// Which node visibility decides whether the object is drawn.
constexpr std::int32_t VisibilityCamera = 0;
constexpr std::int32_t VisibilityReflection = 1;  // any value other than 0

// reference: the frame's own object of the same node when a reflection map's scene is
// built (its transforms replace the instance's), else null. transform carries the frame
// camera's space into the map camera's (identity for the frame). False when the instance
// has no mesh or its material gives no material id.
bool BuildUVMesh(Lnt4Lib::RenderObject& object, RenderInstance& instance,
                 const Lnt4Lib::RenderObject* reference, const Matrix3& transform,
                 std::int32_t visibility);
