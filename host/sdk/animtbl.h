#pragma once
// Animatable, the root of every scene class.

#include "host/ref/animatable.h"
