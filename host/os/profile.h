#pragma once
// The system's ini ("private profile") functions on real files. The path is a Windows
// path (see file_system.h). Files are UTF-8; lines may end in CR LF or LF and are
// written with CR LF. Nothing is cached between calls: every read sees the file on disk.
//
// Section and key names compare case-insensitively, and the first match in the file
// wins. Blanks around names and values are dropped on read. A missing file reads as
// empty. So does anything else at the path that cannot be read as an ini file (a folder,
// a FIFO or device, an unreadable file or one over host::ProfileFileMaxBytes), setting the
// last error to ERROR_ACCESS_DENIED; writes to it fail with that error.

#include <cstdint>
#include <string_view>

#include "host/base/win_types.h"

// Sets section/key to value, creating the file and the section as needed. Other lines
// keep their text and order; a new key goes after the last line of its section, a new
// section at the end of the file.
// - value null: deletes the key; key null: deletes the section with all its lines;
// - section, key and value all null: flushes the (absent) cache and answers TRUE.
// Answers FALSE when the file cannot be written, when the section is null otherwise,
// or when the text has no UTF-8 form (an unpaired surrogate).
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path);

// Copies the value of section/key into buffer (size characters with the terminator),
// or `defaultValue` (trailing blanks dropped; null reads as "") when the key is missing.
// Answers the number of characters copied; a value cut to fit answers size - 1.
// With a null key the buffer receives the section's key names, with a null section the
// section names, each list as by the two functions below.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                               DWORD size, LPCWSTR path);

// The section names in file order, each ending in NUL, the list ending in a second NUL.
// Answers the characters copied without the final NUL. When the buffer is too small the
// list is cut, ends in two NULs, and the answer is size - 2.
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR path);

// The section's lines as "key=value" (blanks around key and value dropped; a line
// without "=" as its trimmed text), in the same list form and with the same answers as
// GetPrivateProfileSectionNamesW.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR path);

namespace host {

// Ini files read from disk by the functions above since the process started.
std::uint64_t ProfileFileReads();

// Makes every later read of an ini file with this name (any folder, any case), including
// the read before a write, throw std::bad_alloc, as running out of memory inside the read
// would. An empty name switches it off.
void SetProfileReadThrowsFor(std::wstring_view fileName);

}  // namespace host
