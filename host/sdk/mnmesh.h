#pragma once
// MNMesh, the polygon mesh.

#include "host/scene/mn_mesh.h"
