/*
 * Reads a resource text as a printf format and lists the arguments it needs, so that a string's
 * declared format can be compared with its text. PrintfConversions walks the text once. Each '%'
 * that does not start "%%" is parsed as flags, width, precision, length modifier and conversion
 * letter, in that order, and ClassOf folds the letter into its class. Anything the walk cannot
 * take throws std::invalid_argument. DescribeConversions joins a list into one line for messages.
 */
#include "tools/rescomp/printf_format.h"

#include <stdexcept>

namespace rescomp {
namespace {

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Returns an empty string for a letter it does not know, which the caller turns into an "unknown
// conversion" error. 'n' throws with its own message instead.
std::string ClassOf(char32_t conversion) {
    switch (conversion) {
        case U'd':
        case U'i':
            return "d";
        case U'o':
        case U'u':
        case U'x':
        case U'X':
            return "u";
        case U'e':
        case U'E':
        case U'f':
        case U'F':
        case U'g':
        case U'G':
        case U'a':
        case U'A':
            return "f";
        case U'c':
            return "c";
        case U's':
            return "s";
        case U'S':
            return "S";
        case U'p':
            return "p";
        case U'n':
            throw std::invalid_argument("the conversion %n is not allowed");
        default:
            return {};
    }
}

}  // namespace

std::vector<std::string> PrintfConversions(std::u32string_view text) {
    std::vector<std::string> conversions;
    std::size_t i = 0;
    // Past the end, `at` yields NUL, which matches no digit, flag, '*', '.' or modifier, so every
    // lookahead stays in range and stops.
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : U'\0'; };
    while (i < text.size()) {
        // i has moved past the '%' here, whichever branch follows.
        if (text[i++] != U'%') continue;
        if (at(i) == U'%') {
            ++i;
            continue;
        }
        // Digits followed by '$' would be an argument position, which the host's
        // formatter does not take.
        std::size_t k = i;
        // The digit scan uses k, not i, so when no '$' follows (as in "%12d") the same digits are
        // read again below as the width.
        while (IsDigit(at(k)))
            ++k;
        if (k > i && at(k) == U'$')
            throw std::invalid_argument("positional conversions (%1$s) are not allowed");
        // Flags may repeat in any order; the apostrophe is accepted along with - + space # 0.
        while (std::u32string_view(U"-+ #0'").find(at(i)) != std::u32string_view::npos)
            ++i;
        // A '*' width adds its int before the conversion's own entry, matching argument order:
        // "%*.*f" gives %d %d %f.
        if (at(i) == U'*') {
            conversions.push_back("%d");
            ++i;
        } else {
            while (IsDigit(at(i)))
                ++i;
        }
        if (at(i) == U'.') {
            ++i;
            if (at(i) == U'*') {
                conversions.push_back("%d");
                ++i;
            } else {
                while (IsDigit(at(i)))
                    ++i;
            }
        }
        std::string length;
        // Only the first match is taken, so "hh" and "ll" are tried before "h" and "l": "%lld"
        // gives "ll" rather than "l" followed by the unknown letter 'l'.
        for (std::u32string_view modifier :
             {U"hh", U"ll", U"h", U"l", U"L", U"q", U"j", U"z", U"t", U"I64", U"I32"}) {
            if (text.substr(i, modifier.size()) == modifier) {
                for (char32_t c : modifier)
                    length += char(c);
                i += modifier.size();
                break;
            }
        }
        // For example "%-5" at the very end of the text stops here.
        if (i >= text.size()) throw std::invalid_argument("incomplete conversion at the end");
        const std::string kind = ClassOf(text[i]);
        if (kind.empty()) {
            std::string shown = "%" + length;
            // The message is a narrow string, so a letter outside ASCII is shown as '?'.
            if (text[i] < 0x80) {
                shown += char(text[i]);
            } else {
                shown += "?";
            }
            throw std::invalid_argument("unknown conversion " + shown);
        }
        // The modifier is kept but width, flags and precision are not: "%08.3lf" gives "%lf", and
        // "%lx" gives "%lu".
        conversions.push_back("%" + length + kind);
        ++i;
    }
    return conversions;
}

std::string DescribeConversions(const std::vector<std::string>& conversions) {
    if (conversions.empty()) return "none";
    std::string text;
    for (const std::string& c : conversions) {
        // Entries are separated by one space, with none before the first.
        if (!text.empty()) text += ' ';
        text += c;
    }
    return text;
}

}  // namespace rescomp
