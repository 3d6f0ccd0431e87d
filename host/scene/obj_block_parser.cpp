#include "host/scene/obj_block_parser.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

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

// The white space atoi skips before a number; a line holds no CR or LF.
bool IsAtoISpace(char c) {
    return IsLineBlank(c) || c == '\v' || c == '\f';
}

// atoi as glibc has it, (int) strtol: leading white space, a sign, digits, saturating at
// the range of a long before the conversion to int. `fits` answers whether the digits
// were within an int, where the value is theirs.
int AtoILong(const char* p, const char* end, bool& fits) {
    while (p < end && IsAtoISpace(*p))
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
    constexpr unsigned long long IntLimit = 1ull << 31;
    fits = !saturated && (negative ? magnitude <= IntLimit : magnitude < IntLimit);
    long value = 0;
    if (negative)
        value = saturated || magnitude == Limit ? LONG_MIN : -static_cast<long>(magnitude);
    else
        value = saturated || magnitude >= Limit ? LONG_MAX : static_cast<long>(magnitude);
    return static_cast<int>(value);
}

// The same; an index as files write it (digits right away, fewer than ten) is read on the
// spot, anything else by the whole rule.
int AtoI(const char* p, const char* end) {
    const bool negative = p < end && *p == '-';
    const char* d = negative ? p + 1 : p;
    int value = 0;
    int digits = 0;
    for (; d < end && digits < 9 && IsDigit(*d); ++d, ++digits)
        value = value * 10 + (*d - '0');
    if (digits == 0 || (d < end && IsDigit(*d))) {
        bool fits = true;
        return AtoILong(p, end, fits);
    }
    return negative ? -value : value;
}

// Whether a number that from_chars found beyond a double's range is tiny rather than huge:
// its first significant digit stands below the units. [s, end) is the number past its sign.
bool IsBelowDoubleRange(const char* s, const char* end) {
    while (s < end && *s == '0')
        ++s;
    long long integerDigits = 0;  // from the first significant one
    long long fractionZeros = 0;  // before the first significant digit, when none is whole
    for (; s < end && IsDigit(*s); ++s)
        ++integerDigits;
    if (s < end && *s == '.') {
        for (++s; integerDigits == 0 && s < end && *s == '0'; ++s)
            ++fractionZeros;
        while (s < end && IsDigit(*s))
            ++s;
    }
    long long exponent = 0;
    if (s < end && (*s == 'e' || *s == 'E')) {
        ++s;
        const bool negative = s < end && *s == '-';
        if (s < end && (*s == '+' || *s == '-')) ++s;
        if (std::from_chars(s, end, exponent).ec == std::errc::result_out_of_range) return negative;
        if (negative) exponent = -exponent;
    }
    // The power of ten of the first significant digit, lead + exponent, is below 0; the
    // lead is bounded by the word's length, so its negation cannot overflow.
    const long long lead = integerDigits > 0 ? integerDigits - 1 : -(fractionZeros + 1);
    return exponent < -lead;
}

enum class NumberRead { Number, NotANumber, BeyondFloat, NotFinite };

// Reads a number word, which must be a number to its end: a sign ('+' taken too), digits
// with a point, an exponent with digits. Anything else ("1,75", "0x10", ".", "-", "e5",
// "1e", "+-1", "0.5x", "1..2") is no number. The value is the nearest double made a float
// (the loader's own sums strayed from it, and overflowed on long exponents), a number too
// small for a double is a signed zero, and "nan" and "inf" are not finite.
NumberRead ReadNumber(const char* s, const char* end, float& out) {
    if (s < end && *s == '+') {
        ++s;
        if (s < end && (*s == '+' || *s == '-')) return NumberRead::NotANumber;
    }
    const bool negative = s < end && *s == '-';
    double value = 0.0;
    const auto [stop, ec] = std::from_chars(s, end, value);
    if (ec == std::errc::invalid_argument || stop != end) return NumberRead::NotANumber;
    if (ec == std::errc::result_out_of_range) {
        const bool tiny = IsBelowDoubleRange(negative ? s + 1 : s, end);
        out = std::copysign(tiny ? 0.0f : std::numeric_limits<float>::infinity(),
                            negative ? -1.0f : 1.0f);
        return tiny ? NumberRead::Number : NumberRead::BeyondFloat;
    }
    out = static_cast<float>(value);
    if (!std::isfinite(value)) return NumberRead::NotFinite;
    return std::isfinite(out) ? NumberRead::Number : NumberRead::BeyondFloat;
}

// Whether [p, end) is an integer as an index is written: a sign, then digits only.
bool IsInteger(const char* p, const char* end) {
    if (p < end && (*p == '+' || *p == '-')) ++p;
    return p < end && std::all_of(p, end, IsDigit);
}

// A word of the file as a message repeats it: cut after a few dozen bytes (a line may be
// long), never inside a UTF-8 sequence.
std::string EchoWord(std::string_view word) {
    constexpr std::size_t MaxBytes = 40;
    if (word.size() <= MaxBytes) return std::string(word);
    std::size_t cut = MaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(word.substr(0, cut)) + "...";
}

// Reads one number word; `fallback` where the word is missing or not a number. `word`
// answers where the word lies.
NumberRead ParseReal(const char*& p, const char* end, float fallback, float& value,
                     std::string_view& word) {
    p = SkipBlanks(p, end);
    const char* wordEnd = WordEnd(p, end);
    word = std::string_view(p, static_cast<std::size_t>(wordEnd - p));
    const NumberRead read = ReadNumber(p, wordEnd, value);
    if (read == NumberRead::NotANumber) value = fallback;
    p = wordEnd;
    return read;
}

// Takes the next blank-separated word off the front of `rest`; empty when none is left.
std::string_view NextWord(std::string_view& rest) {
    rest.remove_prefix(std::min(rest.find_first_not_of(Blanks), rest.size()));
    const std::size_t end = std::min(rest.find_first_of(Blanks), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// The first index in the arguments that does not fit an int, read as the corners read
// it, without the white space before it.
std::optional<std::string_view> FirstIndexBeyondInt(std::string_view args) {
    for (std::string_view word = NextWord(args); !word.empty(); word = NextWord(args)) {
        // Each part of "v/vt/vn" is an index; an empty part ("v//vn") is none.
        for (std::size_t at = 0; at <= word.size();) {
            const std::size_t end = std::min(word.find('/', at), word.size());
            std::string_view part = word.substr(at, end - at);
            at = end + 1;
            bool fits = true;
            AtoILong(part.data(), part.data() + part.size(), fits);
            if (fits) continue;
            while (!part.empty() && IsAtoISpace(part.front()))
                part.remove_prefix(1);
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

std::atomic<std::int64_t> lineBytesScanned{0};

// Calls statement(line, start, end) for every line of text, numbered from 1: a line ends at
// LF, CR LF or a lone CR, and its statement at the line's end or at a NUL, as the loader's
// line is a C string. The next LF is looked for once and kept while lines before it end at
// a CR, so every byte is looked at no more than three times, whatever the line ends are.
template <class Statement>
std::size_t ForEachLine(std::string_view text, Statement&& statement) {
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    std::size_t line = 0;
    std::int64_t scanned = 0;
    const char* lf = p;  // the first LF at or after p, or end; found again once p passed it
    auto findLf = [&] {
        lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (lf == nullptr) lf = end;
        scanned += lf - p;
    };
    if (p < end) findLf();
    while (p < end) {
        if (lf < p) findLf();
        const char* lineEnd = lf;
        if (const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(lf - p)))
            lineEnd = static_cast<const char*>(cr);
        ++line;
        const char* stop =
            static_cast<const char*>(std::memchr(p, '\0', static_cast<std::size_t>(lineEnd - p)));
        scanned += 2 * (lineEnd - p);
        statement(line, p, stop != nullptr ? stop : lineEnd);
        p = lineEnd + 1;
        if (lineEnd < end && *lineEnd == '\r' && p < end && *p == '\n') ++p;
    }
    lineBytesScanned.fetch_add(scanned, std::memory_order_relaxed);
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
        // A bare "mtllib" names no library, as one followed by blanks does.
        if (end - t >= 6 && std::memcmp(t, "mtllib", 6) == 0 && (end - t == 6 || IsLineBlank(t[6])))
            return Change(ObjStateChange::Kind::MaterialLibrary,
                          std::string(t + std::min<std::ptrdiff_t>(7, end - t), end));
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
            const NumberRead read = ParseReal(p, end, 0.0f, value[i], word);
            if ((read == NumberRead::BeyondFloat || read == NumberRead::NotFinite) && !bad)
                bad = ObjNonFinite{valueCount[k], line, EchoWord(word),
                                   read == NumberRead::BeyondFloat};
            // A missing value is 0, as for the loader; one that is there must be a number.
            if (read == NumberRead::NotANumber && !word.empty())
                Unreadable(EchoWord(word) + " is not a number");
        }
        target.values[k][valueCount[k]++] = Point3(value[0], value[1], value[2]);
        // Trailing numbers (vertex colours, a w) are read by the loader and used by no one.
    }

    void SkinWeights(const char* p, const char* end) {
        p = WordEnd(SkipBlanks(p, end), end);  // the vertex id
        std::string_view word;
        float joint = 0.0f;
        float weight = 0.0f;
        while (p < end) {
            ParseReal(p, end, -1.0f, joint, word);
            if (joint < 0.0f)
                return Fault("Failed parse `vw' line. joint_id is negative. line {line}.)");
            ParseReal(p, end, 0.0f, weight, word);
            p = SkipBlanks(p, end);
        }
    }

    // One "v", "v/vt", "v//vn" or "v/vt/vn"; false where an index is 0 or no number.
    bool Corner(const char*& p, const char* end, ObjCorner& corner) {
        if (!IndexPart(p, end, ObjAttribute::Position, corner.v)) return false;
        if (p == end || *p != '/') return true;
        ++p;
        if (p < end && *p == '/') {
            ++p;
            return IndexPart(p, end, ObjAttribute::Normal, corner.vn);
        }
        if (!IndexPart(p, end, ObjAttribute::TexCoord, corner.vt)) return false;
        if (p == end || *p != '/') return true;
        ++p;
        return IndexPart(p, end, ObjAttribute::Normal, corner.vn);
    }

    // One index of a corner, read as the loader reads it (atoi), which must be an integer to
    // the part's end ("3.0" and "3e0" are not 3); p moves to the part's end.
    bool IndexPart(const char*& p, const char* end, ObjAttribute kind, int& out) {
        if (!Index(AtoI(p, end), kind, out)) return false;
        const char* partEnd = IndexPartEnd(p, end);
        // An empty part (a blank after a slash) is the loader's reading of what follows.
        if (partEnd != p && !IsInteger(p, partEnd))
            Unreadable("index " + EchoWord(std::string_view(p, partEnd - p)) +
                       " is not an integer");
        p = partEnd;
        return true;
    }

    // A file index made zero-based; a negative one counts back from the values read so far,
    // in this block and the blocks before it. The first that names no value of the file is
    // noted for the statement being read.
    bool Index(int index, ObjAttribute kind, int& out) {
        if (index == 0) return false;
        const auto k = static_cast<std::size_t>(kind);
        const std::size_t before = target.valuesBefore[k] + valueCount[k];
        const std::size_t available = index > 0 ? target.valuesInFile[k] : before;
        const auto named = static_cast<std::size_t>(std::abs(static_cast<long long>(index)));
        if (named > available && !outOfRange)
            outOfRange = ObjIndexOutOfRange{line, block.faceCount, kind, index, available};
        out = index > 0 ? index - 1 : static_cast<int>(before) + index;
        return true;
    }

    // A corner ends at a blank or fails, so a face keeps at most one corner per word: the
    // room counted for it.
    void Face(const char* p, const char* end) {
        p = SkipBlanks(p, end);
        outOfRange.reset();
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
        // Faces of fewer than three corners are dropped, as the loader drops them; their
        // indices must still name values.
        if (!good || next - first < 3) {
            if (!good) Fault("Failed parse `f' line(e.g. zero value for face index. line {line}.)");
            if (good) NoteOutOfRange('f', false);
            return;
        }
        NoteOutOfRange('f', true);
        block.cornerCount = next;
        target.faceEnds[block.faceCount++] = static_cast<std::uint32_t>(next);
    }

    // Lines and points make no faces, but their indices stop the loader as a face's do, and
    // must name values of the file as a face's must.
    void LineOrPoints(char keyword, const char* p, const char* end) {
        outOfRange.reset();
        while (p < end) {
            ObjCorner corner;
            if (!Corner(p, end, corner)) {
                return Fault(std::string("Failed parse `") + keyword +
                             "' line(e.g. zero value for vertex index. line {line}.)");
            }
            p = SkipBlanks(p, end);
        }
        NoteOutOfRange(keyword, false);
    }

    // The statement's first index that names no value, noted for the block when it is the
    // first there; `keyword` the statement's, `kept` whether it makes a face.
    void NoteOutOfRange(char keyword, bool kept) {
        if (!outOfRange || block.indexOutOfRange) return;
        block.indexOutOfRange = outOfRange;
        block.indexOutOfRange->statement = keyword;
        block.indexOutOfRange->keptFace = kept;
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

    void Unreadable(std::string text) {
        if (!block.unreadable) block.unreadable = ObjBlockFault{line, std::move(text)};
    }

    std::string_view text;
    const ObjBlockTarget& target;
    ObjBlock& block;
    std::size_t line = 0;
    std::array<std::size_t, ObjAttributeCount> valueCount{};  // read so far in the block
    std::optional<ObjIndexOutOfRange> outOfRange;             // of the statement being read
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
    // Just after a line end; between the CR and LF of one, a block would end with a line
    // and the next start with an empty one.
    auto isCut = [&](std::size_t at) {
        if (at == 0 || at == text.size()) return true;
        const char before = text[at - 1];
        return before == '\n' || (before == '\r' && text[at] != '\n');
    };
    for (std::size_t i = 1; i < count; ++i) {
        std::size_t at = std::max(text.size() * i / count, cuts[i - 1]);
        if (!isCut(at)) {
            const std::size_t lineEnd = text.find_first_of("\r\n", at);
            at = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
            if (!isCut(at)) ++at;  // past the LF of a CR LF
        }
        cuts[i] = at;
    }
    return cuts;
}

std::int64_t ObjLineBytesScanned() {
    return lineBytesScanned.load(std::memory_order_relaxed);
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
        } else if (IsLineBlank(c)) {
            if (!name.empty()) names.push_back(name);
            name.clear();
            continue;
        }
        name += c;
    }
    if (!name.empty()) names.push_back(name);
    return names;
}

}  // namespace host
