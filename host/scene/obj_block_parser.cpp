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

class BlockParser {
public:
    BlockParser(std::string_view text, ObjBlock& block) : text(text), block(block) {}

    void Run() {
        const char* p = text.data();
        const char* const end = text.data() + text.size();
        while (p < end) {
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (lineEnd == nullptr) lineEnd = end;
            if (const void* cr = std::memchr(p, '\r', lineEnd - p))
                lineEnd = static_cast<const char*>(cr);
            ++line;
            // The loader's line is a C string: a NUL ends it early.
            const char* stop = static_cast<const char*>(std::memchr(p, '\0', lineEnd - p));
            Statement(p, stop != nullptr ? stop : lineEnd);
            p = lineEnd + 1;
            if (lineEnd < end && *lineEnd == '\r' && p < end && *p == '\n') ++p;
        }
        block.lineCount = line;
    }

private:
    void Statement(const char* lineStart, const char* end) {
        const char* t = SkipBlanks(lineStart, end);
        if (t == end || *t == '#') return;
        const char c0 = t[0];
        const char c1 = At(t, end, 1);
        const char c2 = At(t, end, 2);
        if (c0 == 'v' && IsLineBlank(c1)) return Values(ObjAttribute::Position, t + 2, end);
        if (c0 == 'v' && c1 == 'n' && IsLineBlank(c2))
            return Values(ObjAttribute::Normal, t + 3, end);
        if (c0 == 'v' && c1 == 't' && IsLineBlank(c2))
            return Values(ObjAttribute::TexCoord, t + 3, end);
        if (c0 == 'v' && c1 == 'w' && IsLineBlank(c2)) return SkinWeights(t + 3, end);
        if ((c0 == 'f' || c0 == 'l' || c0 == 'p') && IsLineBlank(c1)) {
            if (HasLongDigitRun(t + 2, end) && !block.indexBeyondInt) {
                if (auto bad = FirstIndexBeyondInt(std::string_view(t + 2, end - t - 2)))
                    block.indexBeyondInt =
                        ObjBlockFault{line, "index " + std::string(*bad) + " is out of range"};
            }
            return c0 == 'f' ? Face(t + 2, end) : LineOrPoints(c0, t + 2, end);
        }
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
        const int count = kind == ObjAttribute::TexCoord ? 2 : 3;
        LargeList<float>& values = kind == ObjAttribute::Position ? block.positions
                                   : kind == ObjAttribute::Normal ? block.normals
                                                                  : block.texCoords;
        std::optional<ObjNonFinite>& bad = block.nonFinite[static_cast<int>(kind)];
        for (int k = 0; k < count; ++k) {
            std::string_view word;
            const float value = ParseReal(p, end, 0.0, word);
            if (!std::isfinite(value) && !bad)
                bad = ObjNonFinite{values.size() / static_cast<std::size_t>(count), line,
                                   std::string(word)};
            values.push_back(value);
        }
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
    bool Corner(const char*& p, const char* end, ObjCorner& corner, bool keep) {
        if (!Index(AtoI(p, end), ObjAttribute::Position, corner.v, keep)) return false;
        p = IndexPartEnd(p, end);
        if (p == end || *p != '/') return true;
        ++p;
        if (p < end && *p == '/') {
            ++p;
            if (!Index(AtoI(p, end), ObjAttribute::Normal, corner.vn, keep)) return false;
            p = IndexPartEnd(p, end);
            return true;
        }
        if (!Index(AtoI(p, end), ObjAttribute::TexCoord, corner.vt, keep)) return false;
        p = IndexPartEnd(p, end);
        if (p == end || *p != '/') return true;
        ++p;
        if (!Index(AtoI(p, end), ObjAttribute::Normal, corner.vn, keep)) return false;
        p = IndexPartEnd(p, end);
        return true;
    }

    // A file index made zero-based; a negative one counts back from the values read so far.
    bool Index(int index, ObjAttribute kind, int& out, bool keep) {
        if (index > 0) {
            out = index - 1;
            return true;
        }
        if (index == 0) return false;
        const std::size_t count = CountOf(kind);
        out = static_cast<int>(count) + index;
        // The corner being read is the next one kept.
        if (keep)
            block.relative[static_cast<int>(kind)].push_back(
                static_cast<std::uint32_t>(block.corners.size()));
        return true;
    }

    std::size_t CountOf(ObjAttribute kind) const {
        switch (kind) {
            case ObjAttribute::Position:
                return block.positions.size() / 3;
            case ObjAttribute::TexCoord:
                return block.texCoords.size() / 2;
            case ObjAttribute::Normal:
                return block.normals.size() / 3;
        }
        return 0;
    }

    void Face(const char* p, const char* end) {
        p = SkipBlanks(p, end);
        const std::size_t first = block.corners.size();
        const std::array<std::size_t, ObjAttributeCount> relativeBefore{
            block.relative[0].size(), block.relative[1].size(), block.relative[2].size()};
        bool good = true;
        while (p < end) {
            ObjCorner corner;
            if (!Corner(p, end, corner, true)) {
                good = false;
                break;
            }
            block.corners.push_back(corner);
            p = SkipBlanks(p, end);
        }
        // Faces of fewer than three corners are dropped, as the loader drops them.
        if (!good || block.corners.size() - first < 3) {
            block.corners.resize(first);
            for (int k = 0; k < ObjAttributeCount; ++k)
                block.relative[k].resize(relativeBefore[k]);
            if (!good) Fault("Failed parse `f' line(e.g. zero value for face index. line {line}.)");
            return;
        }
        block.faceEnds.push_back(static_cast<std::uint32_t>(block.corners.size()));
    }

    // Lines and points make no faces, but their indices stop the loader as a face's do.
    void LineOrPoints(char keyword, const char* p, const char* end) {
        while (p < end) {
            ObjCorner corner;
            if (!Corner(p, end, corner, false)) {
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
        change.faceCount = block.faceEnds.size();
        change.line = line;
        change.smoothing = id;
        block.changes.push_back(std::move(change));
    }

    void Change(ObjStateChange::Kind kind, std::string text) {
        ObjStateChange change;
        change.kind = kind;
        change.faceCount = block.faceEnds.size();
        change.line = line;
        change.text = std::move(text);
        block.changes.push_back(std::move(change));
    }

    void Fault(std::string text) {
        if (!block.parseFault) block.parseFault = ObjBlockFault{line, std::move(text)};
    }

    std::string_view text;
    ObjBlock& block;
    std::size_t line = 0;
};

}  // namespace

void ParseObjBlock(std::string_view text, ObjBlock& block) {
    // Room for the most a block of this size can hold of a kind ("f 1 2 3", "v 0 0 0"), so
    // no list is copied as it grows; pages nobody writes are never touched.
    const std::size_t lines = text.size() / 2 + 1;
    block.corners.reserve(lines * 3 / 4);
    block.faceEnds.reserve(lines / 4);
    block.positions.reserve(lines * 3 / 4);
    block.texCoords.reserve(lines * 2 / 3);
    block.normals.reserve(lines * 3 / 4);
    BlockParser(text, block).Run();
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
