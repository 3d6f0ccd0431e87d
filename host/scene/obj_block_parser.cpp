#include "host/scene/obj_block_parser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

constexpr std::string_view Blanks = " \t";

bool IsLineBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return static_cast<unsigned>(c - '0') < 10u;
}

// The character i places on, or '\0' past the line's end, as the loader sees its
// NUL-terminated line.
char At(const char* p, const char* end, std::ptrdiff_t i) {
    return i < end - p ? p[i] : '\0';
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsLineBlank(*p))
        ++p;
    return p;
}

// A line never holds '\r' or '\n', so the loader's " \t\r" and "/ \t\r" sets come down to
// these.
const char* WordEnd(const char* p, const char* end) {
    while (p < end && !IsLineBlank(*p))
        ++p;
    return p;
}

const char* IndexPartEnd(const char* p, const char* end) {
    while (p < end && !IsLineBlank(*p) && *p != '/')
        ++p;
    return p;
}

// atoi as glibc has it, (int) strtol: leading white space, a sign, digits, saturating at
// the range of a long before the conversion to int.
int AtoILong(const char* p, const char* end);

// The same; an index as files write it (digits right away, fewer than ten) is read on the
// spot, anything else by the whole rule.
int AtoI(const char* p, const char* end) {
    const bool negative = p < end && *p == '-';
    const char* d = negative ? p + 1 : p;
    int value = 0;
    int digits = 0;
    for (; d < end && digits < 9 && IsDigit(*d); ++d, ++digits)
        value = value * 10 + (*d - '0');
    if (digits == 0 || (d < end && IsDigit(*d))) return AtoILong(p, end);
    return negative ? -value : value;
}

int AtoILong(const char* p, const char* end) {
    while (p < end && (IsLineBlank(*p) || *p == '\v' || *p == '\f'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    constexpr unsigned long long Limit = 1ull << 63;
    unsigned long long magnitude = 0;
    bool saturated = false;
    for (; p < end && IsDigit(*p); ++p) {
        if (saturated) continue;
        if (magnitude > Limit / 10) {
            saturated = true;
        } else {
            magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
            saturated = magnitude > Limit;
        }
    }
    long value = 0;
    if (negative)
        value = saturated || magnitude == Limit ? LONG_MIN : -static_cast<long>(magnitude);
    else
        value = saturated || magnitude >= Limit ? LONG_MAX : static_cast<long>(magnitude);
    return static_cast<int>(value);
}

// tinyobjloader's number parser, to the bit: its sums are not the correctly rounded ones,
// and the scene must not move by an ulp from what the loader read.
bool TryParseDouble(const char* s, const char* sEnd, double& result) {
    if (s >= sEnd) return false;
    static constexpr double PowLut[] = {1.0,    0.1,     0.01,     0.001,
                                        0.0001, 0.00001, 0.000001, 0.0000001};
    constexpr int LutEntries = 8;
    double mantissa = 0.0;
    int exponent = 0;
    char sign = '+';
    char expSign = '+';
    const char* curr = s;
    int read = 0;
    bool endNotReached = false;
    bool leadingDot = false;

    if (*curr == '+' || *curr == '-') {
        sign = *curr++;
        leadingDot = curr != sEnd && *curr == '.';
    } else if (*curr == '.') {
        leadingDot = true;
    } else if (!IsDigit(*curr)) {
        return false;
    }
    endNotReached = curr != sEnd;
    if (!leadingDot) {
        while (endNotReached && IsDigit(*curr)) {
            mantissa *= 10;
            mantissa += static_cast<int>(*curr - '0');
            ++curr;
            ++read;
            endNotReached = curr != sEnd;
        }
        if (read == 0) return false;
    }
    if (endNotReached) {
        bool exponentNext = false;
        if (*curr == '.') {
            ++curr;
            read = 1;
            endNotReached = curr != sEnd;
            while (endNotReached && IsDigit(*curr)) {
                mantissa += static_cast<int>(*curr - '0') *
                            (read < LutEntries ? PowLut[read] : std::pow(10.0, -read));
                ++read;
                ++curr;
                endNotReached = curr != sEnd;
            }
            exponentNext = endNotReached;
        } else {
            exponentNext = *curr == 'e' || *curr == 'E';
        }
        if (exponentNext && (*curr == 'e' || *curr == 'E')) {
            ++curr;
            endNotReached = curr != sEnd;
            if (endNotReached && (*curr == '+' || *curr == '-'))
                expSign = *curr++;
            else if (!endNotReached || !IsDigit(*curr))
                return false;  // an empty exponent
            read = 0;
            endNotReached = curr != sEnd;
            while (endNotReached && IsDigit(*curr)) {
                if (exponent > INT_MAX / 10) return false;
                exponent = exponent * 10 + static_cast<int>(*curr - '0');
                ++curr;
                ++read;
                endNotReached = curr != sEnd;
            }
            exponent *= expSign == '+' ? 1 : -1;
            if (read == 0) return false;
        }
    }
    result = (sign == '+' ? 1 : -1) *
             (exponent ? std::ldexp(mantissa * std::pow(5.0, exponent), exponent) : mantissa);
    return true;
}

// Reads one number word; `fallback` where the word is missing or not a number. `word`
// answers where the word lies.
float ParseReal(const char*& p, const char* end, double fallback, std::string_view& word) {
    p = SkipBlanks(p, end);
    const char* wordEnd = WordEnd(p, end);
    double value = fallback;
    TryParseDouble(p, wordEnd, value);
    word = std::string_view(p, static_cast<std::size_t>(wordEnd - p));
    p = wordEnd;
    return static_cast<float>(value);
}

// Takes the next blank-separated word off the front of `rest`; empty when none is left.
std::string_view NextWord(std::string_view& rest) {
    rest.remove_prefix(std::min(rest.find_first_not_of(Blanks), rest.size()));
    const std::size_t end = std::min(rest.find_first_of(Blanks), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// The first index in the arguments that does not fit an int.
std::optional<std::string_view> FirstIndexBeyondInt(std::string_view args) {
    for (std::string_view word = NextWord(args); !word.empty(); word = NextWord(args)) {
        // Each part of "v/vt/vn" is an index; an empty part ("v//vn") is none.
        for (std::size_t at = 0; at <= word.size();) {
            const std::size_t end = std::min(word.find('/', at), word.size());
            std::string_view part = word.substr(at, end - at);
            at = end + 1;
            if (part.starts_with('+')) part.remove_prefix(1);
            int index = 0;
            if (std::from_chars(part.data(), part.data() + part.size(), index).ec ==
                std::errc::result_out_of_range)
                return part;
        }
    }
    return std::nullopt;
}

// Only a run of ten digits or more can be beyond an int; the exact check is for those.
bool HasLongDigitRun(const char* p, const char* end) {
    int run = 0;
    for (; p < end; ++p) {
        run = IsDigit(*p) ? run + 1 : 0;
        if (run >= 10) return true;
    }
    return false;
}

// Calls statement(line, start, end) for every line of text, numbered from 1, with its end
// at the first '\r', '\n' or NUL: the loader's line is a C string.
template <class Statement>
std::size_t ForEachLine(std::string_view text, Statement&& statement) {
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    std::size_t line = 0;
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (lineEnd == nullptr) lineEnd = end;
        if (const void* cr = std::memchr(p, '\r', lineEnd - p))
            lineEnd = static_cast<const char*>(cr);
        ++line;
        const char* stop = static_cast<const char*>(std::memchr(p, '\0', lineEnd - p));
        statement(line, p, stop != nullptr ? stop : lineEnd);
        p = lineEnd + 1;
        if (lineEnd < end && *lineEnd == '\r' && p < end && *p == '\n') ++p;
    }
    return line;
}

enum class Keyword { Other, Position, TexCoord, Normal, SkinWeights, Face, LineOrPoints };

// The statement's keyword, the loader's way; t stands on the line's first word.
Keyword KeywordOf(const char* t, const char* end) {
    const char c0 = t[0];
    const char c1 = At(t, end, 1);
    const char c2 = At(t, end, 2);
    if (c0 == 'v' && IsLineBlank(c1)) return Keyword::Position;
    if (c0 == 'v' && c1 == 'n' && IsLineBlank(c2)) return Keyword::Normal;
    if (c0 == 'v' && c1 == 't' && IsLineBlank(c2)) return Keyword::TexCoord;
    if (c0 == 'v' && c1 == 'w' && IsLineBlank(c2)) return Keyword::SkinWeights;
    if (c0 == 'f' && IsLineBlank(c1)) return Keyword::Face;
    if ((c0 == 'l' || c0 == 'p') && IsLineBlank(c1)) return Keyword::LineOrPoints;
    return Keyword::Other;
}

// The blank-separated words of [p, end).
std::size_t WordCount(const char* p, const char* end) {
    std::size_t words = 0;
    for (p = SkipBlanks(p, end); p < end; p = SkipBlanks(WordEnd(p, end), end))
        ++words;
    return words;
}

class BlockParser {
public:
    BlockParser(std::string_view text, const ObjBlockTarget& target, ObjBlock& block)
        : text(text), target(target), block(block) {}

    void Run() {
        block.lineCount = ForEachLine(text, [&](std::size_t at, const char* p, const char* end) {
            line = at;
            Statement(p, end);
        });
    }

private:
    void Statement(const char* lineStart, const char* end) {
        const char* t = SkipBlanks(lineStart, end);
        if (t == end || *t == '#') return;
        switch (KeywordOf(t, end)) {
            case Keyword::Position:
                return Values(ObjAttribute::Position, t + 2, end);
            case Keyword::Normal:
                return Values(ObjAttribute::Normal, t + 3, end);
            case Keyword::TexCoord:
                return Values(ObjAttribute::TexCoord, t + 3, end);
            case Keyword::SkinWeights:
                return SkinWeights(t + 3, end);
            case Keyword::Face:
            case Keyword::LineOrPoints:
                if (HasLongDigitRun(t + 2, end) && !block.indexBeyondInt) {
                    if (auto bad = FirstIndexBeyondInt(std::string_view(t + 2, end - t - 2)))
                        block.indexBeyondInt =
                            ObjBlockFault{line, "index " + std::string(*bad) + " is out of range"};
                }
                return t[0] == 'f' ? Face(t + 2, end) : LineOrPoints(t[0], t + 2, end);
            case Keyword::Other:
                break;
        }
        const char c0 = t[0];
        const char c1 = At(t, end, 1);
        if (end - t >= 6 && std::memcmp(t, "usemtl", 6) == 0) {
            const char* name = SkipBlanks(t + 6, end);
            return Change(ObjStateChange::Kind::UseMaterial, std::string(name, WordEnd(name, end)));
        }
        if (end - t >= 6 && std::memcmp(t, "mtllib", 6) == 0 && IsLineBlank(At(t, end, 6)))
            return Change(ObjStateChange::Kind::MaterialLibrary, std::string(t + 7, end));
        if (c0 == 'g' && IsLineBlank(c1))
            return Change(ObjStateChange::Kind::Group, GroupName(t, end));
        if (c0 == 'o' && IsLineBlank(c1))
            return Change(ObjStateChange::Kind::Object, std::string(t + 2, end));
        if (c0 == 's' && IsLineBlank(c1)) return Smoothing(t + 2, end);
    }

    void Values(ObjAttribute kind, const char* p, const char* end) {
        const auto k = static_cast<std::size_t>(kind);
        const int count = kind == ObjAttribute::TexCoord ? 2 : 3;
        std::optional<ObjNonFinite>& bad = block.nonFinite[k];
        float value[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < count; ++i) {
            std::string_view word;
            value[i] = ParseReal(p, end, 0.0, word);
            if (!std::isfinite(value[i]) && !bad)
                bad = ObjNonFinite{valueCount[k], line, std::string(word)};
        }
        target.values[k][valueCount[k]++] = Point3(value[0], value[1], value[2]);
        // Trailing numbers (vertex colours, a w) are read by the loader and used by no one.
    }

    void SkinWeights(const char* p, const char* end) {
        p = WordEnd(SkipBlanks(p, end), end);  // the vertex id
        std::string_view word;
        while (p < end) {
            if (ParseReal(p, end, -1.0, word) < 0.0f)
                return Fault("Failed parse `vw' line. joint_id is negative. line {line}.)");
            ParseReal(p, end, 0.0, word);
            p = SkipBlanks(p, end);
        }
    }

    // One "v", "v/vt", "v//vn" or "v/vt/vn"; false where an index is 0 or no number.
    bool Corner(const char*& p, const char* end, ObjCorner& corner) {
        if (!Index(AtoI(p, end), ObjAttribute::Position, corner.v)) return false;
        p = IndexPartEnd(p, end);
        if (p == end || *p != '/') return true;
        ++p;
        if (p < end && *p == '/') {
            ++p;
            if (!Index(AtoI(p, end), ObjAttribute::Normal, corner.vn)) return false;
            p = IndexPartEnd(p, end);
            return true;
        }
        if (!Index(AtoI(p, end), ObjAttribute::TexCoord, corner.vt)) return false;
        p = IndexPartEnd(p, end);
        if (p == end || *p != '/') return true;
        ++p;
        if (!Index(AtoI(p, end), ObjAttribute::Normal, corner.vn)) return false;
        p = IndexPartEnd(p, end);
        return true;
    }

    // A file index made zero-based; a negative one counts back from the values read so far.
    bool Index(int index, ObjAttribute kind, int& out) const {
        if (index > 0) {
            out = index - 1;
            return true;
        }
        if (index == 0) return false;
        const auto k = static_cast<std::size_t>(kind);
        out = static_cast<int>(target.valuesBefore[k] + valueCount[k]) + index;
        return true;
    }

    // A corner ends at a blank or fails, so a face keeps at most one corner per word: the
    // room counted for it.
    void Face(const char* p, const char* end) {
        p = SkipBlanks(p, end);
        ObjCorner* const corners = target.corners;
        const std::size_t first = block.cornerCount;
        std::size_t next = first;
        bool good = true;
        while (p < end) {
            ObjCorner corner;
            if (!Corner(p, end, corner)) {
                good = false;
                break;
            }
            corners[next++] = corner;
            p = SkipBlanks(p, end);
        }
        // Faces of fewer than three corners are dropped, as the loader drops them.
        if (!good || next - first < 3) {
            if (!good) Fault("Failed parse `f' line(e.g. zero value for face index. line {line}.)");
            return;
        }
        block.cornerCount = next;
        target.faceEnds[block.faceCount++] = static_cast<std::uint32_t>(next);
    }

    // Lines and points make no faces, but their indices stop the loader as a face's do.
    void LineOrPoints(char keyword, const char* p, const char* end) {
        while (p < end) {
            ObjCorner corner;
            if (!Corner(p, end, corner)) {
                return Fault(std::string("Failed parse `") + keyword +
                             "' line(e.g. zero value for vertex index. line {line}.)");
            }
            p = SkipBlanks(p, end);
        }
    }

    // The words after "g" joined by single spaces; none gives the empty name.
    static std::string GroupName(const char* p, const char* end) {
        std::string name;
        bool first = true;
        p = WordEnd(p, end);  // the "g"
        for (p = SkipBlanks(p, end); p < end; p = SkipBlanks(p, end)) {
            const char* wordEnd = WordEnd(p, end);
            if (!first) name += ' ';
            name.append(p, wordEnd);
            first = false;
            p = wordEnd;
        }
        return name;
    }

    void Smoothing(const char* p, const char* end) {
        p = SkipBlanks(p, end);
        if (p == end) return;  // the loader keeps the group it had
        unsigned id = 0;
        if (!(end - p >= 3 && std::memcmp(p, "off", 3) == 0)) {
            const int value = AtoI(p, end);
            id = value < 0 ? 0u : static_cast<unsigned>(value);
        }
        ObjStateChange change;
        change.kind = ObjStateChange::Kind::Smoothing;
        change.faceCount = block.faceCount;
        change.line = line;
        change.smoothing = id;
        block.changes.push_back(std::move(change));
    }

    void Change(ObjStateChange::Kind kind, std::string text) {
        ObjStateChange change;
        change.kind = kind;
        change.faceCount = block.faceCount;
        change.line = line;
        change.text = std::move(text);
        block.changes.push_back(std::move(change));
    }

    void Fault(std::string text) {
        if (!block.parseFault) block.parseFault = ObjBlockFault{line, std::move(text)};
    }

    std::string_view text;
    const ObjBlockTarget& target;
    ObjBlock& block;
    std::size_t line = 0;
    std::array<std::size_t, ObjAttributeCount> valueCount{};  // read so far in the block
};

}  // namespace

ObjBlockCounts CountObjBlock(std::string_view text) {
    ObjBlockCounts counts;
    ForEachLine(text, [&](std::size_t, const char* p, const char* end) {
        const char* t = SkipBlanks(p, end);
        if (t == end || *t == '#') return;
        switch (KeywordOf(t, end)) {
            case Keyword::Position:
                ++counts.values[static_cast<std::size_t>(ObjAttribute::Position)];
                break;
            case Keyword::TexCoord:
                ++counts.values[static_cast<std::size_t>(ObjAttribute::TexCoord)];
                break;
            case Keyword::Normal:
                ++counts.values[static_cast<std::size_t>(ObjAttribute::Normal)];
                break;
            case Keyword::Face:
                ++counts.faces;
                counts.corners += WordCount(t + 2, end);
                break;
            default:
                break;
        }
    });
    return counts;
}

void ParseObjBlock(std::string_view text, const ObjBlockTarget& target, ObjBlock& block) {
    BlockParser(text, target, block).Run();
}

std::vector<std::size_t> ObjBlockCuts(std::string_view text, std::size_t count) {
    count = std::max<std::size_t>(count, 1);
    std::vector<std::size_t> cuts(count + 1, text.size());
    cuts[0] = 0;
    for (std::size_t i = 1; i < count; ++i) {
        std::size_t at = std::max(text.size() * i / count, cuts[i - 1]);
        if (at > 0 && at < text.size() && text[at - 1] != '\n') {
            const std::size_t lineBreak = text.find('\n', at);
            at = lineBreak == std::string_view::npos ? text.size() : lineBreak + 1;
        }
        cuts[i] = at;
    }
    return cuts;
}

std::vector<std::string> SplitLibraryNames(std::string_view text) {
    std::vector<std::string> names;
    std::string name;
    bool escaping = false;
    for (char c : text) {
        if (escaping) {
            escaping = false;
        } else if (c == '\\') {
            escaping = true;
            continue;
        } else if (c == ' ') {
            if (!name.empty()) names.push_back(name);
            name.clear();
            continue;
        }
        name += c;
    }
    names.push_back(name);
    return names;
}

}  // namespace host
