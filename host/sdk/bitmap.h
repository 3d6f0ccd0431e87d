#pragma once
// Bitmaps and their pixel types.

#include "host/render/bitmap.h"
