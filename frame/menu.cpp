#include "frame/menu.h"

// TODO: the menu and its actions need the host's action and menu managers, which the
// stand-in host does not offer yet; until then there is nothing to build.
void BuildMenu() {}
