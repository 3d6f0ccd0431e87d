#pragma once
// The engine's big blocks from the system's own large pages.

#include "engine/large_page_block.h"

// Blocks of whole large pages from VirtualAlloc with MEM_LARGE_PAGES where the system grants
// them (the account may lack the right to lock pages, or the size not be whole pages of the
// system's), else plain committed pages; freed with VirtualFree.
const Lnt4Lib::LargePageSource* SystemLargePageSource();
