#pragma once
// Large arrays that one pass fills page by page: a fault per 4 KiB page costs more than
// the filling, so such blocks ask the system for large pages before their first touch.

#include <cstddef>

namespace host {

// Asks for large pages over the whole pages inside [p, p + bytes). Only a hint: without
// it, or where the system says no, the pages stay small and nothing else changes.
void AdviseLargePages(void* p, std::size_t bytes);

}  // namespace host
