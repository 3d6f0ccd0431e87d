#include "host/base/strings.h"
#include "host/base/system.h"

#include <locale.h>
#include <stdlib.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace host {
namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Reads one code point of wide text at i, joining a surrogate pair (wide text that came
// from UTF-16 may hold pairs). Answers false for an unpaired surrogate or a value above
// U+10FFFF.
bool NextCodePoint(std::wstring_view text, std::size_t& i, char32_t& cp) {
    char32_t c = static_cast<char32_t>(text[i++]);
    if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i])) {
        char32_t low = static_cast<char32_t>(text[i++]);
        cp = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        return true;
    }
    cp = c;
    return !(IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF);
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at i. On an invalid sequence answers false and moves past
// one byte, so the caller can substitute one character per bad byte.
bool NextUtf8(std::string_view text, std::size_t& i, char32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    int extra;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, min = 0x80, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, min = 0x800, cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, min = 0x10000, cp = b0 & 0x07;
    } else {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += extra + 1;
    return true;
}

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Case mapping beyond ASCII needs a UTF-8 character table; numbers never use it.
locale_t CaseLocale() {
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : CLocale();
    }();
    return locale;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        AppendUtf8(out, NextCodePoint(text, i, cp) ? cp : Replacement);
    }
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        out += static_cast<wchar_t>(NextUtf8(text, i, cp) ? cp : Replacement);
    }
    return out;
}

std::wstring FileNameText(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t at = i;
        char32_t cp;
        out += static_cast<wchar_t>(
            NextUtf8(bytes, i, cp) ? cp : 0xDC00 + static_cast<unsigned char>(bytes[at]));
    }
    return out;
}

std::string FileNameBytes(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = static_cast<char32_t>(text[i]);
        char32_t cp;
        if (NextCodePoint(text, i, cp))
            AppendUtf8(out, cp);
        else if (c >= 0xDC80 && c <= 0xDCFF)
            out += static_cast<char>(c - 0xDC00);
        else
            AppendUtf8(out, Replacement);
    }
    return out;
}

bool WideToAnsi(std::wstring_view text, std::string& out) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        if (!NextCodePoint(text, i, cp)) {
            out.clear();
            return false;
        }
        AppendUtf8(result, cp);
    }
    out = std::move(result);
    return true;
}

bool AnsiToWide(std::string_view text, std::wstring& out) {
    std::wstring result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        if (!NextUtf8(text, i, cp)) {
            out.clear();
            return false;
        }
        result += static_cast<wchar_t>(cp);
    }
    out = std::move(result);
    return true;
}

std::size_t Utf16Length(std::wstring_view text) {
    std::size_t n = 0;
    for (wchar_t c : text)
        n += static_cast<char32_t>(c) > 0xFFFF ? 2 : 1;
    return n;
}

int CompareUtf16(std::wstring_view a, std::wstring_view b) {
    // Above the surrogate range UTF-16 order differs from code point order: characters
    // outside the BMP (lead unit D800..DBFF) sort before E000..FFFF.
    auto key = [](wchar_t c) -> std::uint32_t {
        auto v = static_cast<std::uint32_t>(c);
        if (v > 0xFFFF) return 0xD800 + ((v - 0x10000) >> 10);
        return v;
    };
    auto second = [](wchar_t c) -> std::uint32_t {
        auto v = static_cast<std::uint32_t>(c);
        return 0xDC00 + ((v - 0x10000) & 0x3FF);
    };
    std::u32string ua, ub;
    auto units = [&](std::wstring_view s, std::u32string& out) {
        for (wchar_t c : s) {
            out += static_cast<char32_t>(key(c));
            if (static_cast<std::uint32_t>(c) > 0xFFFF) out += static_cast<char32_t>(second(c));
        }
    };
    units(a, ua);
    units(b, ub);
    int r = ua.compare(ub);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::wstring FoldCase(std::wstring_view text) {
    std::wstring out(text);
    locale_t locale = CaseLocale();
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), locale));
    return out;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    locale_t locale = CaseLocale();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && towlower_l(static_cast<wint_t>(a[i]), locale) !=
                                towlower_l(static_cast<wint_t>(b[i]), locale)) {
            return false;
        }
    }
    return true;
}

}  // namespace host

namespace {

// A Win32 length argument: -1 is "up to and with the terminator".
template <class CharT>
bool TextOfArgument(const CharT* text, int length, std::basic_string_view<CharT>& out,
                    bool& withTerminator) {
    if (text == nullptr || length == 0 || length < -1) return false;
    withTerminator = length == -1;
    out = length == -1 ? std::basic_string_view<CharT>(text)
                       : std::basic_string_view<CharT>(text, static_cast<std::size_t>(length));
    return true;
}

// Copies a converted text into the caller's buffer, or answers its size when the buffer
// size is 0.
template <class CharT>
int AnswerConverted(const std::basic_string<CharT>& text, bool withTerminator, CharT* buffer,
                    int size) {
    const std::size_t needed = text.size() + (withTerminator ? 1 : 0);
    if (needed > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == 0) return static_cast<int>(needed);
    if (static_cast<std::size_t>(size) < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    if (withTerminator) buffer[text.size()] = CharT{};
    return static_cast<int>(needed);
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR buffer,
                        int size) {
    std::string_view in;
    bool withTerminator = false;
    if ((codePage != CP_ACP && codePage != CP_UTF8) || size < 0 ||
        (size > 0 && buffer == nullptr) || !TextOfArgument(text, length, in, withTerminator)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((flags & ~MB_ERR_INVALID_CHARS) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    std::wstring out;
    if (flags & MB_ERR_INVALID_CHARS) {
        if (!host::AnsiToWide(in, out)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        out = host::FromUtf8(in);
    }
    return AnswerConverted(out, withTerminator, buffer, size);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR buffer,
                        int size, LPCSTR defaultChar, BOOL* usedDefaultChar) {
    std::wstring_view in;
    bool withTerminator = false;
    if ((codePage != CP_ACP && codePage != CP_UTF8) || size < 0 ||
        (size > 0 && buffer == nullptr) || !TextOfArgument(text, length, in, withTerminator) ||
        (codePage == CP_UTF8 && (defaultChar != nullptr || usedDefaultChar != nullptr))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((flags & ~WC_ERR_INVALID_CHARS) != 0 ||
        (codePage != CP_UTF8 && (flags & WC_ERR_INVALID_CHARS))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (usedDefaultChar) *usedDefaultChar = FALSE;
    std::string out;
    if (codePage == CP_UTF8) {
        if (!(flags & WC_ERR_INVALID_CHARS)) {
            out = host::ToUtf8(in);
        } else if (!host::WideToAnsi(in, out)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else {
        // The 8-bit code page is UTF-8 too; only a character without an encoding takes the
        // default character.
        const std::string_view fallback = defaultChar ? std::string_view(defaultChar, 1) : "?";
        for (std::size_t i = 0; i < in.size(); ++i) {
            std::string one;
            if (host::WideToAnsi(in.substr(i, 1), one)) {
                out += one;
            } else {
                out += fallback;
                if (usedDefaultChar) *usedDefaultChar = TRUE;
            }
        }
    }
    return AnswerConverted(out, withTerminator, buffer, size);
}

int CompareStringOrdinal(LPCWCH a, int lengthA, LPCWCH b, int lengthB, BOOL ignoreCase) {
    if (a == nullptr || b == nullptr || lengthA < -1 || lengthB < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto view = [](LPCWSTR s, int n) {
        return n == -1 ? std::wstring_view(s) : std::wstring_view(s, static_cast<std::size_t>(n));
    };
    // Ignoring case, both texts are compared in upper case, as the platform does: "_"
    // then sorts after letters.
    auto upper = [](std::wstring_view text) {
        std::wstring out(text);
        for (wchar_t& c : out)
            c = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), host::CaseLocale()));
        return out;
    };
    const int r = ignoreCase ? host::CompareUtf16(upper(view(a, lengthA)), upper(view(b, lengthB)))
                             : host::CompareUtf16(view(a, lengthA), view(b, lengthB));
    return r < 0 ? CSTR_LESS_THAN : (r > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL);
}
