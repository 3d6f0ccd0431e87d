#pragma once
// The material type the node's material slot holds.
// TODO: the shading module grows this into the full material hierarchy; the node only
// needs it to be a reference target.

#include "host/ref/reference_target.h"

class Mtl : public ReferenceTarget {};
