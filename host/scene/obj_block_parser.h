#pragma once
// One line-aligned block of an OBJ file parsed on its own, so that blocks can be parsed on
// several threads and stitched in file order. Statements and indices are read the way
// tinyobjloader reads them (atoi indices, its statement keywords), so the stitched file
// gives the scene the loader gave, except where the loader took what cannot be held (an
// index beyond an int or naming no value of the file, a number beyond a float or not a
// finite one), read a prefix of a word as its value (a number is a whole word, an index an
// integer), or took a bare "mtllib": each refused; or where it misread a number (its sums
// strayed from the nearest value).
// A line ends at LF, CR LF or a lone CR, and every byte is looked at a bounded number of
// times whatever ends the lines. Each block is counted first, so that the file's lists are
// sized once and every block parses straight into its own part of them: relative indices
// are resolved against the values before the block, and state changes (which depend on
// what came before) are listed with the face count where they happen, for the stitch to
// apply in file order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/geom.h"

namespace host {

// Zero-based file indices of one face corner; -1 where the corner has none.
struct ObjCorner {
    int v = -1;
    int vt = -1;
    int vn = -1;
};

enum class ObjAttribute : int { Position = 0, TexCoord = 1, Normal = 2 };
inline constexpr int ObjAttributeCount = 3;

// A statement whose effect depends on the reader's state: it is applied in file order.
struct ObjStateChange {
    enum class Kind { Object, Group, UseMaterial, MaterialLibrary, Smoothing };
    Kind kind = Kind::Object;
    std::size_t faceCount = 0;  // faces of the block before it
    std::size_t line = 0;       // in the block, from 1
    std::string text;           // the name, or the library list as written
    unsigned smoothing = 0;     // Smoothing: the group id, 0 = off
};

// A fault found in the block; `line` counts from the block's first line, from 1.
struct ObjBlockFault {
    std::size_t line = 0;
    std::string text;  // without the line number
};

// The first number of one attribute kind that is not a finite float.
struct ObjNonFinite {
    std::size_t statement = 0;  // of that kind in the block, from 0
    std::size_t line = 0;
    std::string word;          // as written
    bool beyondFloat = false;  // a number too large for a float; else "nan" or "inf" as written
};

// The first index of a face, line or point statement that names a value the file does not
// have.
struct ObjIndexOutOfRange {
    std::size_t line = 0;
    std::size_t face = 0;  // kept faces of the block before it
    ObjAttribute kind = ObjAttribute::Position;
    int index = 0;  // as written: from 1, or negative counting back
    // The values it may name: of the whole file for an index from 1, before it for a
    // negative one.
    std::size_t available = 0;
    char statement = 'f';   // 'f', 'l' or 'p'
    bool keptFace = false;  // a face of three corners or more, which the mesh holds
};

// What a block holds, counted before it is parsed.
struct ObjBlockCounts {
    std::array<std::size_t, ObjAttributeCount> values{};  // statements of each kind
    std::size_t faces = 0;    // "f" statements: no fewer than the faces kept
    std::size_t corners = 0;  // the words of those statements: no fewer than the corners kept
};

// Where one block's values and faces go: its own part of the file's lists.
struct ObjBlockTarget {
    // Room for counts.values of each kind; a texture coordinate's third value is 0.
    std::array<Point3*, ObjAttributeCount> values{};
    // The values of each kind before the block: a relative index counts back from them.
    std::array<std::size_t, ObjAttributeCount> valuesBefore{};
    // The values of each kind in the whole file: an index from 1 names one of them.
    std::array<std::size_t, ObjAttributeCount> valuesInFile{};
    ObjCorner* corners = nullptr;       // room for counts.corners
    std::uint32_t* faceEnds = nullptr;  // room for counts.faces
};

struct ObjBlock {
    std::size_t lineCount = 0;
    // Kept faces of 3 corners or more, and their corners; faceEnds[i] is one past face i's
    // last corner in the block's own corners.
    std::size_t faceCount = 0;
    std::size_t cornerCount = 0;
    std::vector<ObjStateChange> changes;
    // An index beyond an int (tinyobjloader would wrap it), checked on every line.
    std::optional<ObjBlockFault> indexBeyondInt;
    // A value's word that is not a number to its end, or an index that is not an integer
    // (the loader read a prefix of them).
    std::optional<ObjBlockFault> unreadable;
    // What stops the loader: an index of 0 or not a number, a negative skin joint. Its
    // `text` holds the whole message with {line} where the file's line number goes.
    std::optional<ObjBlockFault> parseFault;
    std::array<std::optional<ObjNonFinite>, ObjAttributeCount> nonFinite;
    std::optional<ObjIndexOutOfRange> indexOutOfRange;
};

// Counts what text (from a line start to a line end or the file's end) holds.
ObjBlockCounts CountObjBlock(std::string_view text);

// Parses the text CountObjBlock counted into the target, which has room for its counts.
void ParseObjBlock(std::string_view text, const ObjBlockTarget& target, ObjBlock& block);

// Where to cut text into `count` blocks: count + 1 offsets from 0 to text.size(), each
// cut just after a line end, never between the CR and LF of one (a block may be empty).
std::vector<std::size_t> ObjBlockCuts(std::string_view text, std::size_t count);

// Bytes the line splitter has looked at since start-up, over every block counted or
// parsed: a cost a test can bound.
std::int64_t ObjLineBytesScanned();

// The library names of an mtllib statement: split on blanks, with backslash escapes; empty
// names (around and between blanks) are left out.
std::vector<std::string> SplitLibraryNames(std::string_view text);

}  // namespace host
