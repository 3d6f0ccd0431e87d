#pragma once
// The host's text class: MSTR.

#include "host/base/str_class.h"
