#pragma once
// The product menu in the host's main menu bar.

// Builds the "Lintra 4" menu and its actions; nothing in quiet mode.
void BuildMenu();
