#pragma once
// AdjEdgeList, the edges of a mesh with their faces.

#include "host/scene/adj_edge_list.h"
