#pragma once
// The program's heap. A render fills hundreds of megabytes of fresh memory from many
// threads, and on virtual machines every 4 KiB page's first touch is a fault costing
// several microseconds, with heaps that grow a page run at a time serialising the threads
// on the address space. The C library's own settings put its heaps on large pages, grow
// them a large page at a time and keep big blocks in them; they are read once at start-up,
// so the program starts itself again with them unless the user chose otherwise.

#include <optional>
#include <string>

namespace lintrahost {

// The heap settings the program runs with, added to the `current` value of the C
// library's settings variable (null when unset); nullopt when that value already decides
// about large pages, so a user's choice stands.
std::optional<std::string> HeapSettings(const char* current);

// Starts the program again with HeapSettings when they change anything, unless a sanitizer
// build or a preloaded library brings its own heap. Returns only when it does not: nothing
// to change, or the restart failed (the program then runs as it is).
void RestartWithHeapSettings(char** argv);

}  // namespace lintrahost
