#pragma once
// Everything the drawing module offers plug-in code, in one include.

#include "host/gdi/device_context.h"
#include "host/gdi/gdi_object.h"
#include "host/gdi/gdi_types.h"
#include "host/gdi/image_list.h"
#include "host/gdi/text_draw.h"
#include "host/gdi/window_paint.h"
