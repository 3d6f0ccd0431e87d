#pragma once
// PolyObject, the editable poly.

#include "host/scene/poly_object.h"
