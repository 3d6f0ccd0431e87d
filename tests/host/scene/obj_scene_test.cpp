#include "host/scene/obj_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/render/check_abort_callback.h"
#include "host/scene/mesh_normals.h"
#include "host/scene/obj_block_parser.h"
#include "tests/host/scene/obj_reference_reader.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::array<std::uint32_t, 3> Bits(const Point3& p) {
    return {std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y),
            std::bit_cast<std::uint32_t>(p.z)};
}

void ExpectSameMaterial(const host::SceneMaterialSpec& a, const host::SceneMaterialSpec& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.diffuse, b.diffuse);
    EXPECT_EQ(a.specular, b.specular);
    EXPECT_EQ(a.glossiness, b.glossiness);
    ASSERT_EQ(a.subs.size(), b.subs.size());
    for (std::size_t i = 0; i < a.subs.size(); ++i)
        ExpectSameMaterial(a.subs[i], b.subs[i]);
}

// Everything a group carries, to the bit.
void ExpectSameGroup(const host::ObjGroup& expected, const host::ObjGroup& actual) {
    EXPECT_EQ(expected.name, actual.name);
    EXPECT_EQ(expected.hasMaterial, actual.hasMaterial);
    ExpectSameMaterial(expected.material, actual.material);
    Mesh a = expected.mesh;
    Mesh b = actual.mesh;
    ASSERT_EQ(a.getNumVerts(), b.getNumVerts());
    for (int i = 0; i < a.getNumVerts(); ++i)
        ASSERT_EQ(Bits(a.getVert(i)), Bits(b.getVert(i))) << "vertex " << i;
    ASSERT_EQ(a.getNumFaces(), b.getNumFaces());
    for (std::size_t f = 0; f < a.faces.size(); ++f) {
        const Face& x = a.faces[f];
        const Face& y = b.faces[f];
        ASSERT_TRUE(x.v[0] == y.v[0] && x.v[1] == y.v[1] && x.v[2] == y.v[2] &&
                    x.smGroup == y.smGroup && x.flags == y.flags)
            << "face " << f;
    }
    ASSERT_EQ(a.getNumMaps(), b.getNumMaps());
    for (int mp = -NUM_HIDDENMAPS; mp < a.getNumMaps(); ++mp) {
        SCOPED_TRACE(mp);
        ASSERT_EQ(a.mapSupport(mp), b.mapSupport(mp));
        ASSERT_EQ(a.getNumMapVerts(mp), b.getNumMapVerts(mp));
        ASSERT_EQ(a.getNumMapFaces(mp), b.getNumMapFaces(mp));
        for (int i = 0; i < a.getNumMapVerts(mp); ++i)
            ASSERT_EQ(Bits(a.mapVerts(mp)[i]), Bits(b.mapVerts(mp)[i]));
        for (int i = 0; i < a.getNumMapFaces(mp); ++i)
            ASSERT_EQ(a.mapFaces(mp)[i], b.mapFaces(mp)[i]);
    }
    MeshNormalSpec* na = a.GetSpecifiedNormals();
    MeshNormalSpec* nb = b.GetSpecifiedNormals();
    ASSERT_EQ(na == nullptr, nb == nullptr);
    if (na == nullptr) return;
    EXPECT_EQ(na->GetFlags(), nb->GetFlags());
    ASSERT_EQ(na->GetNumNormals(), nb->GetNumNormals());
    for (int i = 0; i < na->GetNumNormals(); ++i) {
        ASSERT_EQ(Bits(na->Normal(i)), Bits(nb->Normal(i)));
        ASSERT_EQ(na->GetNormalExplicit(i), nb->GetNormalExplicit(i));
    }
    ASSERT_EQ(na->GetNumFaces(), nb->GetNumFaces());
    for (int f = 0; f < na->GetNumFaces(); ++f) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(na->GetNormalIndex(f, k), nb->GetNormalIndex(f, k));
            ASSERT_EQ(na->Face(f).GetSpecified(k), nb->Face(f).GetSpecified(k));
        }
    }
}

// A grid of quads over several objects, with relative indices, material and smoothing
// changes and partial normals: enough statements that every block boundary falls inside
// some run of state.
std::string BigGrid() {
    std::string text = "mtllib grid.mtl\n# a grid\n";
    std::mt19937 random(7);
    std::uniform_real_distribution<float> height(-1.0f, 1.0f);
    const int n = 24;
    for (int object = 0; object < 3; ++object) {
        text += "o Grid" + std::to_string(object) + "\n";
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                text += "v " + std::to_string(x * 0.37) + " " + std::to_string(y) + " " +
                        std::to_string(height(random)) + "\n";
        text += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nvn 0.1 0 0.9\n";
        const int base = object * (n + 1) * (n + 1);
        for (int y = 0; y < n; ++y) {
            if (y % 5 == 0) text += y % 10 == 0 ? "usemtl Red\n" : "usemtl Blue\n";
            if (y % 7 == 0) text += "s " + std::to_string(y + 1) + "\n";
            if (y == 11) text += "s off\n";
            for (int x = 0; x < n; ++x) {
                const int a = base + y * (n + 1) + x + 1;
                const int b = a + 1, c = a + n + 2, d = a + n + 1;
                if ((x + y) % 9 == 0) {
                    // counted back from the last vertex of the object
                    const int last = base + (n + 1) * (n + 1);
                    text += "f " + std::to_string(a - last - 1) + "/-4/-2 " +
                            std::to_string(b - last - 1) + "/-3/-2 " +
                            std::to_string(c - last - 1) + "/-2/-1\n";
                } else if (object == 1 && (x + y) % 4 == 0) {
                    // a corner without texture coordinates or normals: this object has none
                    text += "f " + std::to_string(a) + "/1 " + std::to_string(b) + "/2 " +
                            std::to_string(c) + "/3 " + std::to_string(d) + "\n";
                } else {
                    text += "f " + std::to_string(a) + "/1/1 " + std::to_string(b) + "/2/1 " +
                            std::to_string(c) + "/3/2 " + std::to_string(d) + "/4/2\n";
                }
            }
        }
    }
    return text;
}

// One object of more faces than the reader fills on one thread, every corner complete, and
// a small one after it.
std::string LargeGrid() {
    const int n = 270;
    std::string text = "o Large\n";
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            text += "v " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string((x * y) % 5) + "\nvt 0." + std::to_string(x) + " 0." +
                    std::to_string(y) + "\n";
    text += "vn 0 0 1\nvn 0 1 0\ns 1\n";
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x + 1;
            const std::string normal = (x + y) % 3 == 0 ? "/1" : "/2";
            text += "f " + std::to_string(a) + "/" + std::to_string(a) + normal + " " +
                    std::to_string(a + 1) + "/" + std::to_string(a + 1) + normal + " " +
                    std::to_string(a + n + 2) + "/" + std::to_string(a + n + 2) + normal + "\n";
        }
    }
    return text + "o Small\nf 1 2 3\n";
}

// Over two ranges of 65536 faces, whose smoothing groups and materials are filled apart,
// with state changes right at and around their boundaries and runs across them.
std::string FaceStatesOverRanges() {
    std::string text = "mtllib grid.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    for (int f = 0; f < 140000; ++f) {
        if (f % 9973 == 0 || f == 65535 || f == 131072)
            text += f % 2 == 0 ? "usemtl Red\n" : "usemtl Blue\n";
        if (f % 7919 == 0 || f == 65536 || f == 131071)
            text += "s " + std::to_string(f % 31) + "\n";
        if (f == 100000) text += "o Second\n";
        text += f % 2 == 0 ? "f 1 2 3\n" : "f 1 3 4\n";
    }
    return text;
}

class ObjReadTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Write("two.mtl", "newmtl Red\nKd 1 0 0\nNs 50\nnewmtl Blue\nKd 0 0 1\n");
        Write("grid.mtl", "newmtl Red\nKd 1 0 0\nnewmtl Blue\nKd 0 0 1\n");
    }
    fs::path Write(const std::string& name, const std::string& text) {
        return scratch.Write(name, text);
    }
    // Reads the file with both readers and expects the same groups or the same message.
    void ExpectSameAsLoader(const std::string& text) {
        const fs::path path = Write("case.obj", text);
        std::vector<host::ObjGroup> expected, actual;
        std::string expectedError, actualError;
        const bool expectedOk = objtest::ReadObjFileWithLoader(path, expected, expectedError);
        const bool actualOk = host::ReadObjFile(path, actual, actualError, GetParam());
        ASSERT_EQ(expectedOk, actualOk) << expectedError << " / " << actualError;
        EXPECT_EQ(expectedError, actualError);
        ASSERT_EQ(expected.size(), actual.size());
        for (std::size_t g = 0; g < expected.size(); ++g) {
            SCOPED_TRACE(testing::Message() << "group " << g);
            ExpectSameGroup(expected[g], actual[g]);
        }
    }
    const ScratchFolder scratch{"lintra-obj-read"};
};

TEST_P(ObjReadTest, BuildsTheGroupsTheLoaderBuilt) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    struct Case {
        const char* name;
        std::string text;
    };
    for (const Case& c : {
             Case{"materials and smoothing",
                  "mtllib two.mtl\n" + tri + "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n" +
                      "o Left\nusemtl Red\ns 1\nf 1/1 2/2 3/3 4/4\nusemtl Blue\ns off\n"
                      "f 2/2 4/1 3/3\nusemtl Blue\nf 1 2 3\no Right\nf 1 3 4\nusemtl Red\n"},
             Case{"relative indices", tri +
                                          "vt 0 0\nvt 1 1\nvn 0 0 1\nf -4/-2/-1 -3/-1/-1 -2/-2/-1\n"
                                          "v 2 2 0\nf -1 -2 -3\nvn 1 0 0\nf 1//-1 2//-2 -1//-1\n"},
             Case{"polygons", tri + "v 2 0.5 0\nv 3 1 1\nf 1 2 5 3 4\nf 1 2 5 6 3 4\n"},
             Case{"some corners without normals or uvs",
                  tri + "vt 0 0\nvn 0 0 1\nf 1/1/1 2//1 3/1\nf 1 2 3\nf 1//1 3//1 4//1\n"},
             Case{"groups and objects",
                  tri + "f 1 2 3\ng  a   b \nf 1 3 4\ng\nf 2 3 4\ng c\ng d\nf 1 2 4\n"
                        "o  spaced name \t\nf 1 2 3\no Same\nf 1 2 3\no Same\nf 2 3 4\no End\n"},
             Case{"comments, blanks and tabs",
                  "# header\n\n  \t\n\tv 0 0 0\n v\t1 0 0\nv 0 1 0 # trailing\n#f 1 2 3\n"
                  "  f\t1  2\t 3 \n"},
             Case{"CR LF and lone CR", "v 0 0 0\r\nv 1 0 0\r\rv 0 1 0\rf 1 2 3\r\nf 3 2 1\r\n"},
             Case{"no newline at the end", tri + "f 1 2 3\nf 1 3 4"},
             Case{"vertex defined after its face", "f 1 2 3\n" + tri},
             Case{"numbers",
                  "v 1e2 -.5 .5e-3\nv +3.1417e+2 0.123456789012 5.\nv 4 2\n"
                  "v 1 2 3 0.5 0.5 0.5\nv 7 -0 1E-2\nf 1 2 3\nf 3 4 5\n"},
             Case{"smoothing values", tri + "s 2\nf 1 2 3\ns 33\nf 1 2 3\ns\nf 1 3 4\ns -1\n"
                                            "f 1 2 4\ns 4294967297\nf 2 3 4\ns of\nf 1 2 3\n"
                                            "s 9223372036854775809\nf 1 3 4\n"},
             Case{"lines, points and short faces",
                  tri + "l 1 2 3\np 4\nf 1 2\nf 1 2 3\no LinesOnly\nl 1 2\nvw 0 1 0.5\n"},
             // atoi skips the blank after a slash: "1/ 2" is vertex 1, texture vertex 2.
             Case{"odd spacing in corners", tri + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nvn 0 1 0\n"
                                                  "f 1/ 2/3 4\nf  1 2 3\nf 1//  2 3\n"},
             Case{"a NUL ends a line",
                  std::string("v 0 0 0\nv 1 0 0\0 junk\nv 0 1 0\nf 1 2 3\n", 39)},
             Case{"a grid over many blocks", BigGrid()},
             Case{"a group filled in chunks", LargeGrid()},
             Case{"face states over ranges", FaceStatesOverRanges()},
         }) {
        SCOPED_TRACE(c.name);
        ExpectSameAsLoader(c.text);
    }
}

TEST_P(ObjReadTest, ReportsTheFaultsTheLoaderReported) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        const char* name;
        std::string text;
    };
    for (const Case& c : {
             Case{"zero face index", tri + "f 1 2 3\n\nf 1 0 3\n"},
             Case{"face index not a number", tri + "f 1 2 x\n"},
             Case{"zero line index", tri + "l 1 0\n"},
             Case{"zero point index", tri + "f 1 2 3\np 0\n"},
             Case{"negative skin joint", tri + "vw 0 -1 0.5\nf 1 2 3\n"},
             Case{"index beyond an int after a bad index", tri + "f 1 0 3\nf 1 2 99999999999\n"},
             Case{"library after a bad index", tri + "f 0 1 2\nmtllib gone.mtl\n"},
             Case{"library before a bad index", "mtllib gone.mtl\n" + tri + "f 0 1 2\n"},
             Case{"undefined material after a number beyond a float",
                  tri + "v 1e39 0 0\nusemtl Nope\nf 1 2 3\n"},
             Case{"material before its library",
                  tri + "usemtl Red\nf 1 2 3\nmtllib two.mtl\nusemtl Red\nf 1 2 3\n"},
             Case{"position beyond a float after a texture coordinate",
                  tri + "vt 1e39 0\nvn 0 1e40 0\nv 0 0 -1e39\nf 1 2 3\n"},
             Case{"normal beyond a float", tri + "vn 0 0 1\nvn 0 1e40 0\nf 1//1 2//2 3//1\n"},
             Case{"no faces", tri + "l 1 2\n"},
             Case{"empty", ""},
         }) {
        SCOPED_TRACE(c.name);
        ExpectSameAsLoader(c.text);
    }
}

// What the loader took although it cannot be held (an index that wraps or names no value, a
// number that is no finite float, a word or an index of which it read a prefix, a library
// without a name) is refused with the file and the line; what it misread (a zero with a
// large exponent, a byte-order mark, a blank after a library's name) is read right.
TEST_P(ObjReadTest, RefusesWhatCannotBeHeldAndReadsTheRestRight) {
    Write("bom.mtl", "\xEF\xBB\xBFnewmtl Red\nKd 1 0 0\n");
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string text;
        std::string error;        // after `bad OBJ file "PATH": `; empty when it reads
        Point3 first{};           // read: the first vertex
        std::wstring material{};  // read: the group's material; none when empty
    };
    for (const Case& c : {
             Case{"vertical tab before an index beyond an int", tri + "f \v4294967297 2 3\n",
                  "line 4: index 4294967297 is out of range"},
             Case{"form feed before an index beyond an int", tri + "f 1 \f4294967298 3\n",
                  "line 4: index 4294967298 is out of range"},
             Case{"negative index beyond an int", tri + "f 1 2 \v-4294967295\n",
                  "line 4: index -4294967295 is out of range"},
             Case{"texture index beyond an int", tri + "vt 0 0\nf 1/1 2/\v4294967297 3/1\n",
                  "line 5: index 4294967297 is out of range"},
             Case{"huge exponent", tri + "v 1e99999999999 0 0\nf 1 2 3\n",
                  "line 4: 1e99999999999 is beyond a float"},
             Case{"exponent beyond an int", tri + "v 0 1e2147483649 0\nf 1 2 3\n",
                  "line 4: 1e2147483649 is beyond a float"},
             Case{"beyond a float", tri + "vn 0 0 -1e39\nf 1 2 3\n",
                  "line 4: -1e39 is beyond a float"},
             Case{"nan", tri + "v nan 0 0\nf 1 2 3\n", "line 4: nan is not a finite number"},
             Case{"inf", tri + "vt 0 -inf\nf 1 2 3\n", "line 4: -inf is not a finite number"},
             Case{"texture vertex beyond the file", tri + "vt 0 0\nf 1/5 2/5 3/5\n",
                  "line 5: face 1 of group \"Object\" uses texture vertex 5, but the file has 1"},
             Case{"normal beyond the file", tri + "vn 0 0 1\nf 1//1 2//7 3//1\n",
                  "line 5: face 1 of group \"Object\" uses normal 7, but the file has 1"},
             Case{"relative normal before the first", tri + "vn 0 0 1\nf 1//-9 2//1 3//1\n",
                  "line 5: face 1 of group \"Object\" uses normal -9, but the file has 1 "
                  "before it"},
             Case{"relative vertex before the first", tri + "f -5 -1 -2\n",
                  "line 4: face 1 of group \"Object\" uses vertex -5, but the file has 3 "
                  "before it"},
             Case{"relative vertex before the first, more after", "v 0 0 0\nf -1 -2 -3\n" + tri,
                  "line 2: face 1 of group \"Object\" uses vertex -2, but the file has 1 "
                  "before it"},
             Case{"the least int as a relative vertex", tri + "f 1 2 -2147483648\n",
                  "line 4: face 1 of group \"Object\" uses vertex -2147483648, but the file has "
                  "3 before it"},
             Case{"vertex beyond the file in a named group",
                  tri + "g Box\nf 1 2 3\ng \nf 3 2 1\ng Box\nf 1 2 3\nf 3 2 9\n",
                  "line 10: face 2 of group \"Box\" uses vertex 9, but the file has 3"},
             Case{"vertex beyond the file in an unnamed group",
                  tri + "g Box\nf 1 2 3\ng \nf 4 2 1\n",
                  "line 7: face 1 of group \"Object\" uses vertex 4, but the file has 3"},
             Case{"library without a name", "mtllib \n" + tri + "f 1 2 3\n",
                  "line 1: mtllib names no material file"},
             Case{"library of blanks", tri + "mtllib \t \nf 1 2 3\n",
                  "line 4: mtllib names no material file"},
             Case{"bare library", tri + "mtllib\nf 1 2 3\n",
                  "line 4: mtllib names no material file"},
             Case{"bare library at the end", tri + "f 1 2 3\nmtllib",
                  "line 5: mtllib names no material file"},
             // The loader drops faces of fewer than three corners, lines and points, but their
             // indices must name values as a kept face's do.
             Case{"line beyond the file", tri + "f 1 2 3\nl 1 9\n",
                  "line 5: a line (l) uses vertex 9, but the file has 3"},
             Case{"point before the first", tri + "f 1 2 3\np 2 -7\n",
                  "line 5: a point (p) uses vertex -7, but the file has 3 before it"},
             Case{"texture vertex of a line beyond the file", tri + "vt 0 0\nl 1/1 2/2\nf 1 2 3\n",
                  "line 5: a line (l) uses texture vertex 2, but the file has 1"},
             Case{"short face beyond the file", tri + "f 3 9\nf 1 2 3\n",
                  "line 4: a face of fewer than three corners uses vertex 9, but the file has 3"},
             // A number is a whole word, an index an integer: the loader took a prefix of each.
             Case{"comma for a point", tri + "v 1,75 0 0\nf 1 2 3\n",
                  "line 4: 1,75 is not a number"},
             Case{"hexadecimal float", tri + "vt 0x1p-1 0\nf 1 2 3\n",
                  "line 4: 0x1p-1 is not a number"},
             Case{"hexadecimal integer", tri + "vn 0 0x10 1\nf 1 2 3\n",
                  "line 4: 0x10 is not a number"},
             Case{"lone point", tri + "v . 0 0\nf 1 2 3\n", "line 4: . is not a number"},
             Case{"lone minus", tri + "v 0 - 0\nf 1 2 3\n", "line 4: - is not a number"},
             Case{"exponent alone", tri + "v 0 0 e5\nf 1 2 3\n", "line 4: e5 is not a number"},
             Case{"exponent without digits", tri + "v 1e 0 0\nf 1 2 3\n",
                  "line 4: 1e is not a number"},
             Case{"two signs", tri + "vn +-1 0 0\nf 1 2 3\n", "line 4: +-1 is not a number"},
             Case{"Unicode minus",
                  tri + "v \xE2\x88\x92"
                        "1 0 0\nf 1 2 3\n",
                  "line 4: \xE2\x88\x92"
                  "1 is not a number"},
             Case{"letter after a number", tri + "v 0 0.5x 0\nf 1 2 3\n",
                  "line 4: 0.5x is not a number"},
             Case{"two points", tri + "v 0 0 1..2\nf 1 2 3\n", "line 4: 1..2 is not a number"},
             Case{"word", tri + "v abc 2 0\nf 1 2 3\n", "line 4: abc is not a number"},
             Case{"long word cut in the message", tri + "v 1" + std::string(60, '0') + "x 0 0\n",
                  "line 4: 1" + std::string(39, '0') + "... is not a number"},
             Case{"face index with a fraction", tri + "f 1 2 3.0\n",
                  "line 4: index 3.0 is not an integer"},
             Case{"face index with an exponent", tri + "f 1 2 3e0\n",
                  "line 4: index 3e0 is not an integer"},
             Case{"normal index with a fraction", tri + "vn 0 0 1\nf 1//1 2//1.5 3//1\n",
                  "line 5: index 1.5 is not an integer"},
             Case{"point index with letters", tri + "f 1 2 3\np 2x\n",
                  "line 5: index 2x is not an integer"},
             Case{"missing values are 0", "v 7 1\nvt 0.5\n" + tri + "f 1/1 2/1 3/1\n", "",
                  Point3(7, 1, 0)},
             Case{"signed numbers and indices", "v +1 -0 5.\n" + tri + "f +1 -3 3\n", "",
                  Point3(1, 0, 5)},
             Case{"zero with a large exponent",
                  "v 0e999 0 -0e99999999999\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "", Point3(0, 0, 0)},
             Case{"below a double", "v 1e-400 -1e-2147483649 .5e1\n" + tri + "f 1 2 3\n", "",
                  Point3(0, 0, 5)},
             Case{"byte-order mark", bom + "mtllib two.mtl\nusemtl Red\n" + tri + "f 2 3 1\n", "",
                  Point3(1, 0, 0), L"Red"},
             Case{"blank after a library's name",
                  "mtllib two.mtl \t\nusemtl Blue\nv 7 0 0\n" + tri + "f 1 2 3\n", "",
                  Point3(7, 0, 0), L"Blue"},
             Case{"byte-order mark in a library",
                  "mtllib bom.mtl\nusemtl Red\n" + tri + "f 1 2 3\n", "", Point3(0, 0, 0), L"Red"},
         }) {
        SCOPED_TRACE(c.name);
        const fs::path path = Write("case.obj", c.text);
        std::vector<host::ObjGroup> groups;
        std::string error;
        const bool read = host::ReadObjFile(path, groups, error, GetParam());
        if (!c.error.empty()) {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, "bad OBJ file \"" + path.string() + "\": " + c.error);
            continue;
        }
        EXPECT_TRUE(read) << error;
        if (groups.size() != 1u) {
            ADD_FAILURE() << groups.size() << " groups";  // and on to the next case
            continue;
        }
        EXPECT_EQ(groups[0].mesh.getVert(0), c.first);
        EXPECT_EQ(groups[0].hasMaterial, !c.material.empty());
        EXPECT_EQ(groups[0].material.name, c.material);
    }
}

// A face's material id is 16 bits: a group of 65,536 materials reads, its last face taking
// id 65535 and sub-material 65535; one more is refused at the usemtl that brings it, naming
// the limit, where the id would wrap to 0.
TEST(ObjMaterialIds, AGroupOfMoreMaterialsThanAMeshTellsApartIsRefused) {
    const ScratchFolder scratch("lintra-obj-material-ids");
    constexpr int Limit = 65536;
    std::string mtl;
    for (int i = 0; i <= Limit; ++i)
        mtl += "newmtl m" + std::to_string(i) + "\n";
    scratch.Write("many.mtl", mtl);
    auto obj = [&](int materials) {
        std::string text = "mtllib many.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
        for (int i = 0; i < materials; ++i)
            text += "usemtl m" + std::to_string(i) + "\nf 1 2 3\n";
        return scratch.Write("case.obj", text);
    };
    std::vector<host::ObjGroup> groups;
    std::string error;
    ASSERT_TRUE(host::ReadObjFile(obj(Limit), groups, error)) << error;
    ASSERT_EQ(groups.size(), 1u);
    const Mesh& mesh = groups[0].mesh;
    EXPECT_EQ(Face(mesh.faces.back()).getMatID(), Limit - 1);
    ASSERT_EQ(groups[0].material.subs.size(), static_cast<std::size_t>(Limit));
    EXPECT_EQ(groups[0].material.subs.back().name, L"m65535");

    groups.clear();
    const fs::path path = obj(Limit + 1);
    EXPECT_FALSE(host::ReadObjFile(path, groups, error));
    EXPECT_EQ(error, "bad OBJ file \"" + path.string() +
                         "\": line 131077: group \"Object\" uses more than 65536 materials, the "
                         "most a mesh's material ids (0 to 65535) tell apart");
    EXPECT_TRUE(groups.empty());
}

// A grid of side x side quads as one object, each corner "v/vt/vn", its lines ended by
// `lineEnd`; with `relative`, every index counts back from the last value of its kind, which
// the faces follow.
std::string QuadGrid(int side, const std::string& lineEnd, bool relative) {
    std::string text = "vn 0 0 1" + lineEnd + "vn 0 0.6 0.8" + lineEnd;
    const int row = side + 1;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            text += "v " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string((x * y) % 7) + lineEnd + "vt 0." + std::to_string(x) + " 0." +
                    std::to_string(y) + lineEnd;
    const int values = row * row;
    auto index = [&](int i, int count) { return relative ? i - count - 1 : i; };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int a = y * row + x + 1;
            text += "f";
            for (int corner : {a, a + 1, a + row + 1, a + row}) {
                const std::string v = std::to_string(index(corner, values));
                text += " " + v + "/" + v + "/" + std::to_string(index(1 + (x + y) % 2, 2));
            }
            text += lineEnd;
        }
    }
    return text;
}

// The lines of a file are found in one pass whatever ends them: a file whose lines end at a
// lone CR, as some exporters write them, is not scanned again for every line.
TEST_P(ObjReadTest, FindsTheLinesInOnePassWhateverEndsThem) {
    for (const char* lineEnd : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(lineEnd));
        const std::string text = QuadGrid(30, lineEnd, false);
        const fs::path path = Write("lines.obj", text);
        const std::int64_t before = host::ObjLineBytesScanned();
        std::vector<host::ObjGroup> groups;
        std::string error;
        ASSERT_TRUE(host::ReadObjFile(path, groups, error, GetParam())) << error;
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].mesh.getNumFaces(), 2 * 30 * 30);
        // Counted, then parsed: a few looks at each byte in each pass.
        EXPECT_LE(host::ObjLineBytesScanned() - before, static_cast<std::int64_t>(6 * text.size()));
    }
}

// A file read in blocks on several threads, its lines ended by LF, CR LF and lone CRs in
// turn and blank lines of each, names the right line for a fault near its end.
TEST_P(ObjReadTest, NamesTheLineOfAFaultOverBlocksWhateverEndsTheLines) {
    const char* const ends[] = {"\n", "\r", "\r\n", "\r\r\n", "\n\r"};
    const int endLines[] = {1, 1, 1, 2, 2};
    std::string text;
    int lines = 0;
    int vertices = 0;
    for (int i = 0; text.size() < (std::size_t{3} << 18); ++i) {
        text += "v " + std::to_string(i) + " 0.5 " + std::to_string(i % 9) + ends[i % 5];
        lines += endLines[i % 5];
        ++vertices;
    }
    text += "f 1 2 3\rf 2 3 " + std::to_string(vertices + 1) + "\r\n";
    const fs::path path = Write("ends.obj", text);
    std::vector<host::ObjGroup> groups;
    std::string error;
    EXPECT_FALSE(host::ReadObjFile(path, groups, error, GetParam()));
    EXPECT_EQ(error, "bad OBJ file \"" + path.string() + "\": line " + std::to_string(lines + 2) +
                         ": face 2 of group \"Object\" uses vertex " +
                         std::to_string(vertices + 1) + ", but the file has " +
                         std::to_string(vertices));
}

// Faces of a file read in blocks on several threads reach, by relative indices, the values
// of the blocks before theirs: the same file with indices counted from 1 gives the same
// groups.
TEST_P(ObjReadTest, RelativeIndicesReachValuesOfEarlierBlocks) {
    const std::string relativeText = QuadGrid(110, "\n", true);
    ASSERT_GT(relativeText.size(), std::size_t{3} << 18) << "read on fewer threads than asked";
    std::vector<host::ObjGroup> relative, absolute;
    std::string error;
    ASSERT_TRUE(host::ReadObjFile(Write("relative.obj", relativeText), relative, error, GetParam()))
        << error;
    ASSERT_TRUE(host::ReadObjFile(Write("absolute.obj", QuadGrid(110, "\n", false)), absolute,
                                  error, GetParam()))
        << error;
    ASSERT_EQ(relative.size(), 1u);
    ASSERT_EQ(absolute.size(), 1u);
    EXPECT_EQ(absolute[0].mesh.getNumFaces(), 2 * 110 * 110);
    ExpectSameGroup(absolute[0], relative[0]);
}

TEST_P(ObjReadTest, PolygonsOfManyCornersAreFannedWhole) {
    // The loader kept a face's corner count in a byte, so 300 corners read as 44.
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "v " + std::to_string(i) + " " + std::to_string(i * i % 7) + " 0\n";
    text += "f";
    for (int i = 1; i <= 300; ++i)
        text += " " + std::to_string(i);
    std::vector<host::ObjGroup> groups;
    std::string error;
    ASSERT_TRUE(host::ReadObjFile(Write("big.obj", text + "\n"), groups, error, GetParam()))
        << error;
    ASSERT_EQ(groups.size(), 1u);
    const Mesh& mesh = groups[0].mesh;
    ASSERT_EQ(mesh.getNumFaces(), 298);
    EXPECT_EQ(mesh.getNumVerts(), 300);
    EXPECT_EQ(mesh.faces[297].v[2], 299u);
    EXPECT_TRUE(Face(mesh.faces[297]).getEdgeVis(2));
}

// The host's render progress, as the host program shows it: a title, and thousandths that
// only rise, up to the whole.
TEST_P(ObjReadTest, ReadingTellsItsProgressUpToTheWhole) {
    const fs::path path = Write("grid.obj", BigGrid());
    host::ScriptedAbortCallback progress;
    std::vector<host::ObjGroup> groups;
    std::string error;
    ASSERT_TRUE(host::ReadObjFile(path, groups, error, GetParam(), &progress)) << error;
    EXPECT_EQ(progress.Titles(), std::vector<std::wstring>{L"Reading grid.obj"});
    const auto calls = progress.ProgressCalls();
    ASSERT_GE(calls.size(), 4u);  // at least one per step
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].total, 1000);
        if (i > 0) {
            EXPECT_GE(calls[i].done, calls[i - 1].done);
        }
    }
    EXPECT_EQ(calls.back().done, 1000);
}

// A callback that answers stop at its k-th progress call ends the read there, in whichever
// step that falls, and the groups read before stay as they were.
TEST_P(ObjReadTest, AStopAnsweredWhileReadingEndsIt) {
    struct StopAtCall : CheckAbortCallback {
        int stopAt = 0;
        int calls = 0;
        BOOL Check() override { return FALSE; }
        BOOL Progress(int, int) override { return ++calls >= stopAt ? TRUE : FALSE; }
        void SetTitle(const MCHAR*) override {}
    };
    const fs::path path = Write("grid.obj", BigGrid());
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        StopAtCall progress;
        progress.stopAt = k;
        std::vector<host::ObjGroup> groups(1);
        std::string error;
        EXPECT_FALSE(host::ReadObjFile(path, groups, error, GetParam(), &progress));
        EXPECT_EQ(error, "reading OBJ file \"" + path.string() + "\" was stopped");
        EXPECT_EQ(progress.calls, k);
        EXPECT_EQ(groups.size(), 1u);
    }
}

// A stop is taken while a large group is built, not only once it is: the callback is asked
// along the way.
TEST_P(ObjReadTest, ALargeGroupAsksTheCallbackWhileItIsBuilt) {
    const fs::path path = Write("large.obj", LargeGrid());
    host::ScriptedAbortCallback progress;
    std::vector<host::ObjGroup> groups;
    std::string error;
    ASSERT_TRUE(host::ReadObjFile(path, groups, error, GetParam(), &progress)) << error;
    constexpr int GroupsShare = 850;  // the thousandths at which building the groups starts
    std::size_t calls = 0;
    for (const auto& call : progress.ProgressCalls())
        calls += call.done >= GroupsShare && call.done < 1000 ? 1 : 0;
    EXPECT_GE(calls, 3u);
}

INSTANTIATE_TEST_SUITE_P(Threads, ObjReadTest, ::testing::Values(1, 2, 3, 8));

// Blocks are cut after any line end, so a file of lone CRs is read in as many blocks as
// one of LFs, and never between the CR and the LF of one line end.
TEST(ObjBlockCuts, CutsJustAfterLineEnds) {
    for (const std::string text :
         {"v 0 0 0\r\nv 1 0 0\nf 1 2 3", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r",
          "v 0 0 0\r\n\r\nv 1 0 0\r\r\n\n\rf 1 2 3\r\n"}) {
        for (std::size_t count : {1u, 2u, 3u, 5u, 40u}) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(text) << " in " << count);
            const std::vector<std::size_t> cuts = host::ObjBlockCuts(text, count);
            ASSERT_EQ(cuts.size(), count + 1);
            EXPECT_EQ(cuts.front(), 0u);
            EXPECT_EQ(cuts.back(), text.size());
            for (std::size_t i = 1; i < count; ++i) {
                const std::size_t at = cuts[i];
                EXPECT_LE(cuts[i - 1], at);
                const bool afterLineEnd = at > 0 && (text[at - 1] == '\n' || text[at - 1] == '\r');
                const bool inCrLf = afterLineEnd && text[at - 1] == '\r' && text[at] == '\n';
                EXPECT_TRUE(at == 0 || at == text.size() || (afterLineEnd && !inCrLf)) << at;
            }
            if (count == 3) {  // each of the blocks asked for holds a line
                EXPECT_LT(cuts[1], cuts[2]);
                EXPECT_LT(cuts[2], text.size());
            }
        }
    }
}

TEST(SplitLibraryNames, SplitsOnSpacesWithEscapes) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(host::SplitLibraryNames("a.mtl  b.mtl"), (Names{"a.mtl", "b.mtl"}));
    EXPECT_EQ(host::SplitLibraryNames("my\\ file.mtl"), (Names{"my file.mtl"}));
    EXPECT_EQ(host::SplitLibraryNames("a.mtl \t"), (Names{"a.mtl"}));
    EXPECT_EQ(host::SplitLibraryNames(" \t"), Names{});
    EXPECT_EQ(host::SplitLibraryNames("a.mtl\\ "), (Names{"a.mtl "}));
}

}  // namespace
