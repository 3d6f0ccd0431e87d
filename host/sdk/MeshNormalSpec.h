#pragma once
// MeshNormalSpec, explicit normals of a mesh.

#include "host/scene/mesh_normals.h"
