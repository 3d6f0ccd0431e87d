#pragma once
// Mesh and its faces, with the explicit normals a mesh can carry (MeshNormalSpec), which the
// host's mesh header brings in with it.

#include "host/scene/mesh.h"
#include "host/scene/mesh_normals.h"
