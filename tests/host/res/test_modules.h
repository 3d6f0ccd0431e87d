#pragma once
// Module images compiled by lnt4_rescomp for these tests (see CMakeLists.txt).

#include "host/base/win_types.h"

HINSTANCE TestModuleImage();       // data/strings*.txt, dialogs.*.txt, menus.en.txt, images.txt
HINSTANCE OtherModuleImage();      // data/other.en.txt
HINSTANCE PluginResourcesImage();  // the plug-in's own resources/*.txt
