#pragma once
// IDerivedObject, a node's modifier stack.

#include "host/scene/derived_object.h"
#include "host/scene/modifier_stack.h"
