#pragma once
// Rendering: RenderGlobalContext, RenderInstance, ViewParams, render effects, atmospherics and
// CheckAbortCallback.

#include "host/render/check_abort_callback.h"
#include "host/render/render_effect.h"
#include "host/render/render_global_context.h"
#include "host/render/render_instance.h"
#include "host/render/view_params.h"
#include "host/shade/atmospheric.h"
