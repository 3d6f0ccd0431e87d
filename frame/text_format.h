#pragma once
// The plug-in's text helpers: printf-style formatting and swscanf-style number parsing that
// never depend on the host's locale (ini files and presets must read back the same on every
// machine), and the UTF-8 and code-page conversions of text written to 8-bit files.

#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Lnt4Text {

// Lenient conversions: a character without an encoding (an unpaired surrogate) or an
// invalid byte sequence becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Text in the host's 8-bit code page. Fails (answers false, `out` emptied) when the code
// page cannot hold a character of the text, so nothing is written that reads back changed.
bool WideToAnsi(std::wstring_view text, std::string& out);

// Length in UTF-16 code units, the unit of the host's text limits: a character outside
// the Basic Multilingual Plane counts 2.
std::size_t Utf16Length(std::wstring_view text);

// printf-style formatting with the host platform's semantics and the C locale:
// - in FormatW, "%s" and "%c" take wide arguments, "%S"/"%hs" and "%C"/"%hc" narrow ones
//   (8-bit text is UTF-8); "%ls"/"%lc" are wide;
// - in Format, "%s"/"%c" are narrow, "%S"/"%ls" and "%C"/"%lc" wide (written as UTF-8);
// - numbers are always formatted as in the C locale ("%f" of 0.5 is "0.500000");
// - "%n" writes nothing and prints nothing.
std::wstring FormatW(const wchar_t* fmt, ...);
std::wstring VFormatW(const wchar_t* fmt, va_list args);
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

// Number parsing as swscanf's "%d", "%u" and "%f" do it, in the C locale: leading blanks
// are skipped, the longest number at the front is taken and anything after it is
// ignored. nullopt when no number starts there or the value does not fit the type.
// "%u" takes no sign other than '+'.
std::optional<int> ParseInt(std::wstring_view text);
std::optional<unsigned> ParseUInt(std::wstring_view text);
std::optional<float> ParseFloat(std::wstring_view text);

// The same, reading from the front of `text` and leaving the unread rest in it, for
// formats with several numbers such as "%u %u" or "%f %f %f". `text` is unchanged when
// nothing is read.
std::optional<int> ScanInt(std::wstring_view& text);
std::optional<unsigned> ScanUInt(std::wstring_view& text);
std::optional<float> ScanFloat(std::wstring_view& text);

// Trims blanks (space, tab, and a stray CR or LF) from both ends.
std::wstring_view TrimBlanks(std::wstring_view text);

}  // namespace Lnt4Text
