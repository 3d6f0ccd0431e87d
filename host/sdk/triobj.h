#pragma once
// TriObject, the editable mesh.

#include "host/scene/tri_object.h"
