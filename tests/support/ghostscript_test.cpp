/*
 * Tests the Ghostscript helpers against small EPS files written into a fresh temporary folder for
 * each test. OpensWithoutError must accept clean files and reject broken or missing ones, and a
 * path holding option-like or shell characters must only be read as a file. Rasterise must map the
 * bounding box onto the asked pixel size and name what stops it. SetUp skips every test when
 * Ghostscript is not available, and TearDown removes the folder with all it holds.
 */
#include "tests/support/ghostscript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class GhostscriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ghostscript::Available()) GTEST_SKIP() << ghostscript::MissingText();
        // mkdtemp replaces the six X's in place, so the same string is both the pattern and, on
        // success, the made folder's name.
        std::string pattern = (fs::temp_directory_path() / "lnt4-gs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The folder stays empty when SetUp skipped or mkdtemp failed, and then there is nothing
        // to remove; removal errors go into ec and are ignored.
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    fs::path Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Ghostscript reads the file. A repeated name overwrites the earlier file.
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }

    fs::path folder;
};

// A 64 x 48 point box at the origin, with CRLF line ends.
const std::string Header = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 64 48\r\n";

TEST_F(GhostscriptTest, OpensCleanFilesAndNamesTheErrorsOfOthers) {
    struct Case {
        const char* name;
        std::string text;
        bool clean;
    };
    const Case cases[] = {
        {"strokes",
         Header + "0 48 translate 1 -1 scale\r\n2 setlinewidth\r\n"
                  "10 10 moveto 50 10 lineto stroke\r\n%%EOF\r\n",
         true},
        {"empty page", Header + "%%EOF\r\n", true},
        {"unknown name", Header + "10 10 moveto foo\r\n%%EOF\r\n", false},
        // A string closed early runs the rest of a name as PostScript.
        {"name out of its string", Header + "(a) foo (b) pop\r\n%%EOF\r\n", false},
        {"open string", Header + "(abc\r\n%%EOF\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ::testing::AssertionResult opened =
            ghostscript::OpensWithoutError(Write("case.eps", c.text));
        // The message is printed on a mismatch, so an unexpected failure shows Ghostscript's own
        // text.
        EXPECT_EQ(static_cast<bool>(opened), c.clean) << opened.message();
    }
    const ::testing::AssertionResult missing = ghostscript::OpensWithoutError(folder / "none.eps");
    EXPECT_FALSE(missing);
}

// A path that looks like an option or holds a shell's special characters is still only a
// file to read.
TEST_F(GhostscriptTest, PathsAreOnlyFiles) {
    // The folder is named like a Ghostscript option, so a path that was not passed purely as a
    // file would change how Ghostscript runs.
    fs::create_directories(folder / "-dNOSAFER");
    const fs::path odd = Write("-dNOSAFER/$(touch x); |y.eps", Header + "%%EOF\r\n");
    EXPECT_TRUE(ghostscript::OpensWithoutError(odd));
    // Neither the folder nor the current working directory may gain an x, which would mean the
    // $(touch x) part had run.
    EXPECT_FALSE(fs::exists(folder / "-dNOSAFER" / "x"));
    EXPECT_FALSE(fs::exists("x"));
}

TEST_F(GhostscriptTest, RasterisesTheBoundingBoxOntoTheAskedPixels) {
    // A line 2 points wide along y = 10 (from the top) between x = 10 and x = 50, in a box
    // that does not start at the origin.
    const fs::path eps = Write("line.eps",
                               "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 100 200 164 248\r\n"
                               "100 248 translate 1 -1 scale\r\n2 setlinewidth\r\n"
                               "10 10 moveto 50 10 lineto stroke\r\n%%EOF\r\n");
    struct Case {
        int width, height;
        int scale;
    };
    // scale is pixels per point: 64 x 48 pixels for the 64 x 48 point box gives 1, and 128 x 96
    // gives 2.
    for (const Case& c : {Case{64, 48, 1}, Case{128, 96, 2}}) {
        SCOPED_TRACE(c.width);
        ghostscript::GrayImage image;
        std::string error;
        ASSERT_TRUE(ghostscript::Rasterise(eps, c.width, c.height, image, error)) << error;
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        // The line is 2 points wide around y = 10 and covers 9 to 11. Row 10 * scale - 1 (9 at
        // scale 1, 19 at scale 2) is touched, and without anti-aliasing a touched pixel is inked.
        EXPECT_LT(image.At(30 * c.scale, 10 * c.scale - 1), 128);
        EXPECT_LT(image.At(11 * c.scale, 10 * c.scale), 128);
        // Ten points below the line, and at x = 55, past the line's end at 50, the paper stays
        // white.
        EXPECT_EQ(image.At(30 * c.scale, 20 * c.scale), 255);
        EXPECT_EQ(image.At(55 * c.scale, 10 * c.scale), 255);
    }
}

TEST_F(GhostscriptTest, RasteriseNamesWhatStopsIt) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // The cases are no box at all, a box of zero width, and a valid box whose body uses the
    // undefined name foo.
    const Case cases[] = {
        {"no box", "%!PS-Adobe-3.0 EPSF-3.0\r\n%%EOF\r\n", "no usable %%BoundingBox"},
        {"empty box", "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 0 48\r\n",
         "no usable %%BoundingBox"},
        {"error", Header + "foo\r\n", "cannot be rasterised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ghostscript::GrayImage image;
        std::string error;
        EXPECT_FALSE(ghostscript::Rasterise(Write("case.eps", c.text), 64, 48, image, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
