#pragma once
// The menu manager, menus and menu items.

#include "host/core/menu_manager.h"
