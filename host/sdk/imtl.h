#pragma once
// Materials, texture maps, shade contexts and outputs, lights, UV generators, parameter dialogs and
// render-map contexts.

#include "host/render/render_maps_context.h"
#include "host/shade/light_desc.h"
#include "host/shade/mtl.h"
#include "host/shade/mtl_base.h"
#include "host/shade/mtl_list.h"
#include "host/shade/param_dlg.h"
#include "host/shade/shade_context.h"
#include "host/shade/shade_output.h"
#include "host/shade/texmap.h"
#include "host/shade/uv_gen.h"
