#pragma once
// The system registry as an in-memory, read-only tree that tests seed. Key paths are
// separated by backslashes and compare case-insensitively, as do value names. String
// data is stored in wchar_t units (sizeof(wchar_t) bytes each), as seeded: a string need
// not end in a terminator.

#include <span>
#include <string_view>

#include "host/base/win_types.h"

// Root keys. They are tags, never dereferenced, and need no closing.
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;

// Opens root\subKey (root may be a root key or an open key; a null or empty subKey opens
// root again). Answers ERROR_SUCCESS, or ERROR_FILE_NOT_FOUND with *result null when the
// key does not exist. Every access is granted.
LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Reads a value (null or empty name: the key's default value). type and data may be
// null; with data null, *sizeBytes receives the size. A buffer smaller than the value
// answers ERROR_MORE_DATA with the size needed and nothing copied. The bytes are copied
// as stored: no terminator is added.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD sizeBytes);
LSTATUS RegCloseKey(HKEY key);

namespace host {

// Stores a value, creating the key and its parents. Empty name: the default value.
void SeedRegistryValue(HKEY root, std::wstring_view subKey, std::wstring_view name, DWORD type,
                       std::span<const BYTE> bytes);
// A REG_SZ value (or another type given) of the text, with its terminator unless told not.
void SeedRegistryString(HKEY root, std::wstring_view subKey, std::wstring_view name,
                        std::wstring_view text, bool terminated = true, DWORD type = REG_SZ);
void SeedRegistryDword(HKEY root, std::wstring_view subKey, std::wstring_view name, DWORD value);
// A key without values.
void SeedRegistryKey(HKEY root, std::wstring_view subKey);
// Empties the tree. Keys still open stay valid handles that find nothing.
void ClearRegistry();
// How many keys are open (not yet closed), for leak checks.
int OpenRegistryKeyCount();

}  // namespace host
