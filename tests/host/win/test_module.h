#pragma once
// The module image compiled by lnt4_rescomp from data/ (dialogs and menus) for these tests
// (see CMakeLists.txt).

#include "host/base/win_types.h"

HINSTANCE WinTestModuleImage();
