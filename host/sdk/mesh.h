#pragma once
// Mesh and its faces.

#include "host/scene/mesh.h"
