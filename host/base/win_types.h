#pragma once
// The Win32 value types the plug-in code is written against. Handles are opaque pointers
// to stand-in objects; message parameters are 64 bits wide so lParam can carry a pointer.

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using USHORT = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using LSTATUS = LONG;
using ULONG = std::uint32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using SIZE_T = ULONG_PTR;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPVOID = void*;
using LPCVOID = const void*;
using WCHAR = wchar_t;
using LPCWCH = const WCHAR*;
using COLORREF = DWORD;
using LANGID = WORD;
using INT = int;
using HRESULT = LONG;
using HANDLE = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using REGSAM = DWORD;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

using ATOM = WORD;
using MCHAR = wchar_t;  // the host's text character

namespace host {
class ModuleImage;
class Menu;
class Icon;
class Cursor;
class Brush;
class Window;
struct RegistryKey;
}  // namespace host

using HINSTANCE = host::ModuleImage*;
using HMODULE = host::ModuleImage*;
using HWND = host::Window*;
using HMENU = host::Menu*;
using HICON = host::Icon*;
using HCURSOR = host::Cursor*;
using HBRUSH = host::Brush*;
using HKEY = host::RegistryKey*;
using PHKEY = HKEY*;

constexpr DWORD MAX_PATH = 260;

// System error codes (GetLastError, registry answers).
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_PATH_NOT_FOUND = 3;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_NOT_SAME_DEVICE = 17;
constexpr LONG ERROR_GEN_FAILURE = 31;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr LONG ERROR_INVALID_ADDRESS = 487;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr LONG ERROR_INVALID_FLAGS = 1004;
constexpr LONG ERROR_CANCELLED = 1223;
constexpr LONG ERROR_MR_MID_NOT_FOUND = 317;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// Calling-convention macros of the platform; empty here.
#define WINAPI
#define CALLBACK
#define APIENTRY
