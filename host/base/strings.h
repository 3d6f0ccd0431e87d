#pragma once
// Host text: the Win32 code-page conversions and ordinal comparison, and the UTF
// conversions, UTF-16 measures and case folding the stand-in's own services use.
//
// Host wide text is wchar_t (UTF-32). The stand-in's 8-bit "ANSI code page" is UTF-8,
// so no text is lost when it is written to an 8-bit file.

#include <cstddef>
#include <string>
#include <string_view>

#include "host/base/win_types.h"

// Code pages: the stand-in's 8-bit "ANSI code page" is UTF-8, so CP_ACP and CP_UTF8 read
// alike; wide text is wchar_t (UTF-32).
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// A length of -1 converts up to and with the terminator; a buffer size of 0 answers the
// size needed. Answers the units written, or 0 (last error ERROR_INVALID_PARAMETER,
// ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER, or ERROR_NO_UNICODE_TRANSLATION when
// the ERR_INVALID_CHARS flag is given and the text holds what has no encoding; without
// it such a character becomes U+FFFD). To CP_ACP, a character without an encoding takes
// the default character ("?" unless given) and sets *usedDefaultChar; CP_UTF8 takes
// neither argument.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR buffer,
                        int size);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR buffer,
                        int size, LPCSTR defaultChar, BOOL* usedDefaultChar);

// Orders two texts by their UTF-16 code units, as the host platform's wide text sorts
// (characters above U+FFFF come between U+D7FF and U+E000). Lengths of -1 read up to the
// terminator. Answers CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, or 0 (last error
// ERROR_INVALID_PARAMETER).
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
int CompareStringOrdinal(LPCWCH a, int lengthA, LPCWCH b, int lengthB, BOOL ignoreCase);

namespace host {

// Lenient conversions: an invalid code point (an unpaired surrogate, a value above
// U+10FFFF) or an invalid byte sequence becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// The ANSI code page conversions. They fail (answer false, `out` emptied) only on text
// that has no encoding: an unpaired surrogate or a code point above U+10FFFF in wide
// text, or a byte sequence that is not UTF-8 in 8-bit text.
bool WideToAnsi(std::wstring_view text, std::string& out);
bool AnsiToWide(std::string_view text, std::wstring& out);

// A file name of this machine (bytes, UTF-8 where they are) as host wide text and back,
// without loss: a byte that is no part of a UTF-8 sequence travels as U+DC00 + the byte
// (an unpaired surrogate, which no UTF-8 text decodes to), so any name the system takes
// comes back byte for byte. Other unpaired surrogates of wide text become U+FFFD.
std::wstring FileNameText(std::string_view bytes);
std::string FileNameBytes(std::wstring_view text);

// Length in UTF-16 code units, the unit of the host's text limits: a character outside
// the Basic Multilingual Plane counts 2.
std::size_t Utf16Length(std::wstring_view text);
// Orders two texts by their UTF-16 code units (so characters above U+FFFF sort between
// U+D7FF and U+E000). Answers < 0, 0 or > 0.
int CompareUtf16(std::wstring_view a, std::wstring_view b);

// Case-insensitive comparison of host names (sections, keys, file names, registry keys).
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
// The case-folded form EqualsNoCase compares; usable as a map key.
std::wstring FoldCase(std::wstring_view text);

}  // namespace host
