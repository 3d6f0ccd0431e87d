#pragma once
// Superclass ids of the host. They are stored in scene files next to class ids, so the
// values never change.

#include "host/base/max_types.h"
// REF_MAKER_CLASS_ID and REF_TARGET_CLASS_ID live with the reference layer, BASENODE_CLASS_ID
// with the node.
#include "host/ref/ref_types.h"

constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x0010;
constexpr SClass_ID CAMERA_CLASS_ID = 0x0020;
constexpr SClass_ID LIGHT_CLASS_ID = 0x0030;
constexpr SClass_ID SHAPE_CLASS_ID = 0x0040;
constexpr SClass_ID HELPER_CLASS_ID = 0x0050;
constexpr SClass_ID XREF_OBJECT_CLASS_ID = 0x0060;
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x0082;
constexpr SClass_ID OSM_CLASS_ID = 0x0810;
constexpr SClass_ID WSM_CLASS_ID = 0x0820;
constexpr SClass_ID MATERIAL_CLASS_ID = 0x0C00;
constexpr SClass_ID TEXMAP_CLASS_ID = 0x0C10;
constexpr SClass_ID UTILITY_CLASS_ID = 0x1020;
constexpr SClass_ID RENDER_EFFECT_CLASS_ID = 0x1090;
constexpr SClass_ID SHADER_CLASS_ID = 0x10B0;
constexpr SClass_ID RENDER_ELEMENT_CLASS_ID = 0x1150;
constexpr SClass_ID CUST_ATTRIB_CLASS_ID = 0x1160;
