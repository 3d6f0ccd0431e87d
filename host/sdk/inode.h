#pragma once
// INode, a node of the scene.

#include "host/scene/inode.h"
