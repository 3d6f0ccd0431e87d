#pragma once
// IXRefObject8, an object from an external scene.

#include "host/scene/xref_object.h"
