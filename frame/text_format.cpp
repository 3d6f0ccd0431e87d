#include "frame/text_format.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <type_traits>

#include <windows.h>

namespace Lnt4Text {
namespace {

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Switches the calling thread to the C locale for its lifetime.
class CLocaleScope {
public:
    CLocaleScope() : previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous;
};

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}
bool IsScanSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// ---- formatting ---------------------------------------------------------------------

template <typename CharT>
using Str = std::basic_string<CharT>;

template <typename CharT>
void AppendAscii(Str<CharT>& out, const char* text, int n) {
    for (int k = 0; k < n; ++k)
        out += static_cast<CharT>(static_cast<unsigned char>(text[k]));
}

// Formats one numeric conversion through the C library in the C locale.
template <typename CharT, typename T>
void AppendNumber(Str<CharT>& out, const std::string& spec, T value) {
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) return;
    if (n < static_cast<int>(sizeof small)) {
        AppendAscii(out, small, n);
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    AppendAscii(out, big.data(), n);
}

template <typename CharT>
void AppendPadded(Str<CharT>& out, const Str<CharT>& text, int width, bool left) {
    int pad = width - static_cast<int>(text.size());
    if (!left && pad > 0) out.append(static_cast<std::size_t>(pad), static_cast<CharT>(' '));
    out += text;
    if (left && pad > 0) out.append(static_cast<std::size_t>(pad), static_cast<CharT>(' '));
}

enum class LengthModifier { None, Hh, H, L, Ll, BigL, J, Z, T, Wide, Narrow };

// The engine behind Format and FormatW. Conversions are parsed here and each number is
// printed alone, so string and character arguments follow the host platform's rules
// whatever the C library's wide printf would do with them.
template <typename CharT>
Str<CharT> FormatImpl(const CharT* fmt, va_list args) {
    constexpr bool WideFormat = std::is_same_v<CharT, wchar_t>;
    Str<CharT> out;
    if (!fmt) return out;
    va_list ap;
    va_copy(ap, args);
    CLocaleScope cLocale;

    const CharT* p = fmt;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const CharT* specStart = p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        std::string flags;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
            flags += static_cast<char>(*p++);
        }
        int width = -1;
        if (*p == '*') {
            width = va_arg(ap, int);
            if (width < 0) {
                flags += '-';
                width = width == std::numeric_limits<int>::min() ? 0 : -width;
            }
            ++p;
        } else if (*p >= '0' && *p <= '9') {
            width = 0;
            while (*p >= '0' && *p <= '9')
                width = std::min(width * 10 + (*p++ - '0'), 1 << 20);
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                precision = va_arg(ap, int);
                if (precision < 0) precision = -1;
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') {
                    precision = std::min(precision * 10 + (*p++ - '0'), 1 << 20);
                }
            }
        }
        LengthModifier length = LengthModifier::None;
        if (p[0] == 'h' && p[1] == 'h') {
            length = LengthModifier::Hh, p += 2;
        } else if (p[0] == 'l' && p[1] == 'l') {
            length = LengthModifier::Ll, p += 2;
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            length = LengthModifier::Ll, p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            length = LengthModifier::None, p += 3;
        } else {
            switch (*p) {
                case 'h':
                    length = LengthModifier::H, ++p;
                    break;
                case 'l':
                    length = LengthModifier::L, ++p;
                    break;
                case 'w':
                    length = LengthModifier::Wide, ++p;
                    break;
                case 'L':
                    length = LengthModifier::BigL, ++p;
                    break;
                case 'j':
                    length = LengthModifier::J, ++p;
                    break;
                case 'z':
                case 'I':
                    length = LengthModifier::Z, ++p;
                    break;
                case 't':
                    length = LengthModifier::T, ++p;
                    break;
                default:
                    break;
            }
        }
        const CharT conv = *p;
        if (conv == 0) {
            for (const CharT* q = specStart; q < p; ++q)
                out += *q;
            break;
        }
        ++p;

        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);
        const bool left = flags.find('-') != std::string::npos;

        switch (conv) {
            case 'd':
            case 'i': {
                long long v;
                switch (length) {
                    case LengthModifier::Hh:
                        v = static_cast<signed char>(va_arg(ap, int));
                        break;
                    case LengthModifier::H:
                        v = static_cast<short>(va_arg(ap, int));
                        break;
                    case LengthModifier::L:
                        v = va_arg(ap, long);
                        break;
                    case LengthModifier::Ll:
                        v = va_arg(ap, long long);
                        break;
                    case LengthModifier::J:
                        v = va_arg(ap, std::intmax_t);
                        break;
                    case LengthModifier::Z:
                        v = va_arg(ap, std::ptrdiff_t);
                        break;
                    case LengthModifier::T:
                        v = va_arg(ap, std::ptrdiff_t);
                        break;
                    default:
                        v = va_arg(ap, int);
                        break;
                }
                AppendNumber(out, spec + "lld", v);
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X': {
                unsigned long long v;
                switch (length) {
                    case LengthModifier::Hh:
                        v = static_cast<unsigned char>(va_arg(ap, unsigned));
                        break;
                    case LengthModifier::H:
                        v = static_cast<unsigned short>(va_arg(ap, unsigned));
                        break;
                    case LengthModifier::L:
                        v = va_arg(ap, unsigned long);
                        break;
                    case LengthModifier::Ll:
                        v = va_arg(ap, unsigned long long);
                        break;
                    case LengthModifier::J:
                        v = va_arg(ap, std::uintmax_t);
                        break;
                    case LengthModifier::Z:
                        v = va_arg(ap, std::size_t);
                        break;
                    case LengthModifier::T:
                        v = static_cast<std::size_t>(va_arg(ap, std::ptrdiff_t));
                        break;
                    default:
                        v = va_arg(ap, unsigned);
                        break;
                }
                AppendNumber(out, spec + "ll" + static_cast<char>(conv), v);
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (length == LengthModifier::BigL) {
                    AppendNumber(out, spec + "L" + static_cast<char>(conv),
                                 va_arg(ap, long double));
                } else {
                    AppendNumber(out, spec + static_cast<char>(conv), va_arg(ap, double));
                }
                break;
            case 'p':
                AppendNumber(out, spec + "p", va_arg(ap, void*));
                break;
            case 'n':
                // Writing through an argument is never wanted; the pointer is skipped.
                (void)va_arg(ap, void*);
                break;
            case 'c':
            case 'C': {
                // Which width the character has: the format's own for 'c', the other for
                // 'C'; "h" forces narrow and "l"/"w" wide.
                bool wideArg = (conv == 'c') == WideFormat;
                if (length == LengthModifier::H) wideArg = false;
                if (length == LengthModifier::L || length == LengthModifier::Wide) wideArg = true;
                int v = va_arg(ap, int);
                Str<CharT> text;
                if (wideArg) {
                    std::wstring w(1, static_cast<wchar_t>(v));
                    if constexpr (WideFormat) {
                        text = w;
                    } else {
                        text = ToUtf8(w);
                    }
                } else {
                    std::string n(1, static_cast<char>(v));
                    if constexpr (WideFormat) {
                        text = FromUtf8(n);
                    } else {
                        text = n;
                    }
                }
                AppendPadded(out, text, width, left);
                break;
            }
            case 's':
            case 'S': {
                bool wideArg = (conv == 's') == WideFormat;
                if (length == LengthModifier::H) wideArg = false;
                if (length == LengthModifier::L || length == LengthModifier::Wide) wideArg = true;
                Str<CharT> text;
                if (wideArg) {
                    const wchar_t* s = va_arg(ap, const wchar_t*);
                    std::wstring_view w = s ? std::wstring_view(s) : std::wstring_view(L"(null)");
                    if (precision >= 0 && w.size() > static_cast<std::size_t>(precision)) {
                        w = w.substr(0, static_cast<std::size_t>(precision));
                    }
                    if constexpr (WideFormat) {
                        text = Str<CharT>(w);
                    } else {
                        text = ToUtf8(w);
                    }
                } else {
                    const char* s = va_arg(ap, const char*);
                    std::string_view n = s ? std::string_view(s) : std::string_view("(null)");
                    if (precision >= 0 && n.size() > static_cast<std::size_t>(precision)) {
                        n = n.substr(0, static_cast<std::size_t>(precision));
                    }
                    if constexpr (WideFormat) {
                        text = FromUtf8(n);
                    } else {
                        text = Str<CharT>(n);
                    }
                }
                AppendPadded(out, text, width, left);
                break;
            }
            default:
                // Not a conversion: printed as it stands.
                for (const CharT* q = specStart; q < p; ++q)
                    out += *q;
                break;
        }
    }
    va_end(ap);
    return out;
}

// ---- parsing --------------------------------------------------------------------------

void SkipScanSpace(std::wstring_view& text) {
    std::size_t i = 0;
    while (i < text.size() && IsScanSpace(text[i]))
        ++i;
    text.remove_prefix(i);
}

// Reads an optional sign and decimal digits; the magnitude saturates above 2^33 so the
// range checks of the callers stay exact.
bool ScanDecimal(std::wstring_view& text, bool allowMinus, bool& negative,
                 std::uint64_t& magnitude) {
    std::wstring_view rest = text;
    SkipScanSpace(rest);
    negative = false;
    if (!rest.empty() && (rest[0] == L'+' || (allowMinus && rest[0] == L'-'))) {
        negative = rest[0] == L'-';
        rest.remove_prefix(1);
    }
    std::size_t i = 0;
    magnitude = 0;
    while (i < rest.size() && rest[i] >= L'0' && rest[i] <= L'9') {
        magnitude = std::min<std::uint64_t>(magnitude * 10 + (rest[i] - L'0'), 1ull << 33);
        ++i;
    }
    if (i == 0) return false;
    rest.remove_prefix(i);
    text = rest;
    return true;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

bool WideToAnsi(std::wstring_view text, std::string& out) {
    out.clear();
    if (text.empty()) return true;
    // The code page has no stand-in character the file could be read back from, so any
    // character it cannot hold refuses the whole text.
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost) return false;
    std::string result(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), n,
                        nullptr, &lost);
    if (lost) return false;
    out = std::move(result);
    return true;
}

std::size_t Utf16Length(std::wstring_view text) {
    std::size_t n = 0;
    for (wchar_t c : text)
        n += static_cast<char32_t>(c) > 0xFFFF ? 2 : 1;
    return n;
}

std::wstring VFormatW(const wchar_t* fmt, va_list args) {
    return FormatImpl(fmt, args);
}

std::wstring FormatW(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::wstring out = FormatImpl(fmt, args);
    va_end(args);
    return out;
}

std::string VFormat(const char* fmt, va_list args) {
    return FormatImpl(fmt, args);
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = FormatImpl(fmt, args);
    va_end(args);
    return out;
}

std::optional<int> ScanInt(std::wstring_view& text) {
    std::wstring_view rest = text;
    bool negative;
    std::uint64_t magnitude;
    if (!ScanDecimal(rest, true, negative, magnitude)) return std::nullopt;
    std::int64_t v =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    text = rest;
    return static_cast<int>(v);
}

std::optional<unsigned> ScanUInt(std::wstring_view& text) {
    std::wstring_view rest = text;
    bool negative;
    std::uint64_t magnitude;
    if (!ScanDecimal(rest, false, negative, magnitude)) return std::nullopt;
    if (magnitude > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    text = rest;
    return static_cast<unsigned>(magnitude);
}

std::optional<float> ScanFloat(std::wstring_view& text) {
    std::wstring_view rest = text;
    SkipScanSpace(rest);
    // strtof reads only ASCII; the number ends at the first character it does not take.
    std::string narrow;
    for (std::size_t i = 0;
         i < rest.size() && rest[i] > 0 && rest[i] < 0x80 && !IsScanSpace(rest[i]); ++i) {
        narrow += static_cast<char>(rest[i]);
    }
    if (narrow.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    float v = strtof_l(narrow.c_str(), &end, CLocale());
    std::size_t used = static_cast<std::size_t>(end - narrow.c_str());
    if (used == 0) return std::nullopt;
    if (errno == ERANGE && std::isinf(v)) return std::nullopt;
    rest.remove_prefix(used);
    text = rest;
    return v;
}

std::optional<int> ParseInt(std::wstring_view text) {
    return ScanInt(text);
}
std::optional<unsigned> ParseUInt(std::wstring_view text) {
    return ScanUInt(text);
}
std::optional<float> ParseFloat(std::wstring_view text) {
    return ScanFloat(text);
}

std::wstring_view TrimBlanks(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace Lnt4Text
