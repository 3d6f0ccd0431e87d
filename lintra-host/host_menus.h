#pragma once
// What the host's menu bar and action manager hold of a plug-in, as `info` prints it.

#include <string>

#include "host/base/win_types.h"

// The main menu bar's items, each with its submenus indented below it: separators as
// "----", an action's states in parentheses when they differ from the usual (checked,
// disabled). Then the action tables whose texts come from `module`: id, name and, per
// command, its id, text and category.
std::string DescribeHostMenus(HINSTANCE module);
