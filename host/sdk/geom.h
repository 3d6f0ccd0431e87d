#pragma once
// Geometry basics: Point3, Color, AColor and their functions.

#include "host/base/geom.h"
