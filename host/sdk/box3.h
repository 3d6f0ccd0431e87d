#pragma once
// Box3.

#include "host/base/box3.h"
