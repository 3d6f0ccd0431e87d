#pragma once
// Win32 virtual memory: regions of pages reserved, committed, decommitted and released, over
// the system's anonymous mappings. Reserved pages are mapped without access; committed ones
// with the protection asked, zero-filled on first touch. Large pages are the system's
// transparent huge pages, asked for over the whole region.

#include "host/base/win_types.h"

constexpr DWORD MEM_COMMIT = 0x00001000;
constexpr DWORD MEM_RESERVE = 0x00002000;
constexpr DWORD MEM_DECOMMIT = 0x00004000;
constexpr DWORD MEM_RELEASE = 0x00008000;
constexpr DWORD MEM_LARGE_PAGES = 0x20000000;
constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

// The large page's size: 2 MiB.
SIZE_T GetLargePageMinimum();

// With address null: reserves a new region of `size` bytes (whole 4 KiB pages) at a multiple
// of the 64 KiB allocation granularity, and commits it too with MEM_COMMIT (MEM_COMMIT alone
// does both). MEM_LARGE_PAGES asks for large pages: it needs MEM_RESERVE | MEM_COMMIT and a
// size in whole large pages, and the region then starts on a large page. With an address:
// MEM_RESERVE reserves there (rounded down to the granularity) if nothing is mapped there,
// and MEM_COMMIT alone commits the pages of [address, address + size) inside one reserved
// region. Protections: PAGE_NOACCESS, PAGE_READONLY, PAGE_READWRITE. Answers the region's (or
// the committed range's) first byte, or null with the last error ERROR_INVALID_PARAMETER
// (flags, protection, size), ERROR_INVALID_ADDRESS (no such region, or taken) or
// ERROR_NOT_ENOUGH_MEMORY.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);

// MEM_RELEASE: releases the whole region that starts at address (size must be 0).
// MEM_DECOMMIT: decommits the pages of [address, address + size) inside one region, or with
// size 0 the whole region starting at address; their contents are lost. FALSE with the last
// error ERROR_INVALID_PARAMETER or ERROR_INVALID_ADDRESS otherwise, and nothing changes.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
