#pragma once
// Objects of the geometry pipeline: Object, Modifier, ModContext, HelperObject, CameraObject and
// the creation mouse callback.

#include "host/scene/camera_object.h"
#include "host/scene/create_mouse_callback.h"
#include "host/scene/helper_object.h"
#include "host/scene/modifier.h"
#include "host/scene/object.h"
