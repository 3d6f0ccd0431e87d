#pragma once
// The Win32 value types the plug-in code is written against. Handles are opaque pointers
// to stand-in objects; message parameters are 64 bits wide so lParam can carry a pointer.

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPVOID = void*;
using WCHAR = wchar_t;
using COLORREF = DWORD;
using LANGID = WORD;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

namespace host {
class ModuleImage;
class Window;
struct RegistryKey;
}  // namespace host

using HINSTANCE = host::ModuleImage*;
using HMODULE = host::ModuleImage*;
using HWND = host::Window*;
using HKEY = host::RegistryKey*;

// Calling-convention macros of the platform; empty here.
#define WINAPI
#define CALLBACK
#define APIENTRY
