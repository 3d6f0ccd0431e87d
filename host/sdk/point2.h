#pragma once
// Point2.

#include "host/base/point2.h"
