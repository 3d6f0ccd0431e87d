#pragma once
// Point4.

#include "host/render/point4.h"
