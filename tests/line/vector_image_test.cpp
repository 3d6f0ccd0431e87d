/*
 * Tests the vector image recorder and its two writers, the plain EPS image and the Illustrator EPS
 * image, by comparing what they record and write. Tests issue drawing and state calls, then read
 * back either the command list through Commands() and Kinds or the generated PostScript through
 * Text() and Body. Optimize is run where a test expects joined segments, dropped repeated state or
 * Illustrator groups. File tests run under VectorFileTest, which provides a temporary root with
 * C/out and captures debug output so failed opens can be counted. Ghostscript then confirms that
 * each written file parses.
 */
#include "line/vector_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/base/debug_output.h"
#include "line/ai_eps_image.h"
#include "line/eps_image.h"
#include "tests/host/os/temp_root.h"
#include "tests/support/ghostscript.h"

namespace vector_image_test {

using Kind = VectorCommandKind;

// Body finds this exact text to locate where the command lines begin, so it must match the EPS
// writer's prolog character for character.
const std::string EpsDefinitions =
    "/m {moveto} def\n/l {lineto} def\n/h {closepath} def\n/W {clip} def\n/n {newpath} def\n"
    "/d {setdash} def\n/w {setlinewidth} def\n/j {setlinejoin} def\n/J {setlinecap} def\n"
    "/S {stroke} def\n/_t {translate} def\n/_s {scale} def\n/_c {setrgbcolor} def\n";

// Illustrator marker operators are defined empty so an interpreter can run the file. XA sets the
// colour from its top three operands and pops four more: in "0 0 0 0 1 0 0 XA", the values 1 0 0
// set red and the four zeros are discarded.
const std::string AiProlog =
    "/m {moveto} def\n/l {lineto} def\n/B {} def\n/Lb {} def\n/LB {} def\n/Ln {} def\n"
    "/q {} def\n/h {closepath} def\n/W {clip} def\n/n {newpath} def\n"
    "/XA {setrgbcolor 4 {pop} repeat} def\n/d {setdash} def\n/w {setlinewidth} def\n"
    "/j {setlinejoin} def\n/J {setlinecap} def\n/*u {} def\n/S {stroke} def\n/*U {} def\n"
    "/Q {} def\n%%EndProlog\n";

// The path a ClipRect of the 640 x 480 frame writes in EPS: newpath, the four corners, closepath,
// clip.
const std::string FrameClip = "n\n0 0 m\n640 0 l\n640 480 l\n0 480 l\nh\nW\n";

// What the file output issues for a 640 x 480 frame with one line set and one black
// solid stroke of width 1.5 through three connected points.
void FillOneStrokeFrame(VectorImage& image) {
    // With a tolerance of 0.01, the two Line calls below, which share (30,40), are joined by
    // Optimize into one path.
    image.SetTolerance(0.01f);
    image.SetBoundingBox(0, 0, 640, 480);
    // Translate and Scale are written as-is in EPS, as "0 480 _t" and "1 -1 _s" in the golden
    // file.
    image.Translate(0, 480);
    image.Scale(1, -1);
    image.ClipRect(0, 0, 640, 480);
    image.SetLineJoin(1);
    image.SetLineCap(1);
    // The repeated clip is kept: the golden file shows both clip paths, so Optimize drops only
    // repeated state settings, not clips.
    image.ClipRect(0, 0, 640, 480);
    image.SetLineWidth(1.5f);
    // Black and solid match the starting state, so Optimize drops both; the golden file has no
    // "_c" or "d" line.
    image.SetColor(0, 0, 0);
    image.SetSolid();
    image.NewPath();
    image.Line(10, 20, 30, 40);
    image.Line(30, 40, 50, 40);
    image.Stroke();
}

// Returns only the command kinds in order, so tests can compare sequences while ignoring the
// values.
std::vector<Kind> Kinds(const VectorImage& image) {
    std::vector<Kind> kinds;
    for (const VectorCommand& command : image.Commands())
        kinds.push_back(command.kind);
    return kinds;
}

// The lines written for the commands, between the prolog and the trailer.
std::string Body(const EPSImage& image) {
    const std::string text = image.Text();
    const std::size_t begin = text.find(EpsDefinitions) + EpsDefinitions.size();
    // Cuts the 6-character "%%EOF\n" trailer, which fits only EPSImage text; Illustrator text has
    // a longer trailer and is searched with find instead.
    return text.substr(begin, text.size() - begin - std::string("%%EOF\n").size());
}

// Writes below a fresh stand-in root, capturing the debug output.
class VectorFileTest : public TempRootTest {
protected:
    void SetUp() override {
        TempRootTest::SetUp();
        // Write paths of the form C:\out\... land under root/C/out, as the ReadRaw checks show.
        // The folder must exist before Write is called.
        std::filesystem::create_directories(root / "C" / "out");
        host::CaptureDebugOutput();
    }
    void TearDown() override {
        // Capture is reset before the parent teardown so no later test sees this test's records.
        host::ResetDebugOutput();
        TempRootTest::TearDown();
    }
};

TEST_F(VectorFileTest, OneStrokeFrameMatchesTheStoredEpsFileByte_for_byte) {
    EPSImage image;
    FillOneStrokeFrame(image);
    // Optimize drops the starting-state colour and dash and joins the two segments; the golden
    // file shows the result.
    image.Optimize();
    ASSERT_EQ(image.Write(L"C:\\out\\frame0000.eps"), VectorWriteResult::Written);

    // The file uses CRLF line ends, while Text() uses LF. The order is header, bounding box,
    // render tag, prolog, commands, then trailer.
    const std::string golden =
        "%!PS-Adobe-3.0 EPSF-3.0\r\n"
        "%%BoundingBox: 0 0 640 480\r\n"
        "%Render:QUOLT_Lintra_4.00\r\n"
        "/m {moveto} def\r\n/l {lineto} def\r\n/h {closepath} def\r\n/W {clip} def\r\n"
        "/n {newpath} def\r\n/d {setdash} def\r\n/w {setlinewidth} def\r\n"
        "/j {setlinejoin} def\r\n/J {setlinecap} def\r\n/S {stroke} def\r\n"
        "/_t {translate} def\r\n/_s {scale} def\r\n/_c {setrgbcolor} def\r\n"
        "0 480 _t\r\n"
        "1 -1 _s\r\n"
        "n\r\n0 0 m\r\n640 0 l\r\n640 480 l\r\n0 480 l\r\nh\r\nW\r\n"
        "1 j\r\n"
        "1 J\r\n"
        "n\r\n0 0 m\r\n640 0 l\r\n640 480 l\r\n0 480 l\r\nh\r\nW\r\n"
        "1.5 w\r\n"
        "n\r\n"
        "10 20 m\r\n"
        "30 40 l\r\n"
        "50 40 l\r\n"
        "S\r\n"
        "%%EOF\r\n";
    EXPECT_EQ(ReadRaw("C/out/frame0000.eps"), golden);
    // A successful write leaves no debug record.
    EXPECT_TRUE(host::DebugOutputRecords().empty());
    EXPECT_TRUE(ghostscript::OpensWithoutError(root / "C" / "out" / "frame0000.eps"));
}

TEST_F(VectorFileTest, FileThatCannotBeOpenedIsReportedWithItsPath) {
    EPSImage image;
    // The folder does not exist, so the file cannot be made.
    EXPECT_EQ(image.Write(L"C:\\missing\\frame.eps"), VectorWriteResult::OpenFailed);
    // The failed open produces exactly one record, and that record names the path.
    const std::vector<std::string> records = host::DebugOutputRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("C:\\missing\\frame.eps"), std::string::npos) << records[0];
    // Write does not create missing folders.
    EXPECT_FALSE(std::filesystem::exists(root / "C" / "missing"));

    AIEPSImage ai;
    // An empty path also fails to open, which adds a second record.
    EXPECT_EQ(ai.Write(L""), VectorWriteResult::OpenFailed);
    EXPECT_EQ(host::DebugOutputRecords().size(), 2u);
}

TEST_F(VectorFileTest, IllustratorFileIsWrittenInCrLf) {
    AIEPSImage image;
    image.SetBoundingBox(0, 0, 640, 480);
    ASSERT_EQ(image.Write(L"C:\\frame.ai"), VectorWriteResult::Written);
    std::string crlf;
    // Builds the expected file from Text() by turning each LF into CRLF, so the file must differ
    // from Text() only in its line ends.
    for (const char c : image.Text())
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadRaw("C/frame.ai"), crlf);
    EXPECT_TRUE(ghostscript::OpensWithoutError(root / "C" / "frame.ai"));
}

TEST(VectorImageNumbers, FloatsAreWrittenAsPrintfG) {
    struct Case {
        float value;
        const char* text;
    };
    // The format keeps six significant digits and switches to an exponent with an uppercase E:
    // 123.456789 becomes 123.457, and 1000000 becomes 1E+06.
    const Case cases[] = {
        {640.0f, "640"},     {0.5f, "0.5"},       {1000000.0f, "1E+06"},    {-1.0f, "-1"},
        {0.0001f, "0.0001"}, {0.00001f, "1E-05"}, {123.456789f, "123.457"}, {999999.0f, "999999"},
    };
    for (const Case& c : cases) {
        EPSImage image;
        image.SetLineWidth(c.value);
        EXPECT_EQ(Body(image), std::string(c.text) + " w\n") << c.text;
    }
    // Rounding edges, both exponent bounds, the float limits and values of no size at all
    // read exactly as the C library's "%G" writes them.
    std::vector<float> values = {9.999995f,
                                 99999.95f,
                                 999999.5f,
                                 0.000099999f,
                                 1e-45f,
                                 3.4e38f,
                                 -0.0f,
                                 0.1f,
                                 1.0f / 3.0f,
                                 2.5e-5f,
                                 -123456.7f,
                                 65535.5f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // The fixed seed gives the same 2000 values on every run, so any failure can be reproduced.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::ldexp(std::uniform_real_distribution<float>(-1, 1)(random),
                                    std::uniform_int_distribution<int>(-30, 30)(random)));
    for (const float value : values) {
        char expected[64];
        // The float is widened to double as printf expects, and written twice because LineTo
        // writes x and then y.
        std::snprintf(expected, sizeof expected, "%G %G l\n", double{value}, double{value});
        EPSImage image;
        image.LineTo(value, value);
        EXPECT_EQ(Body(image), expected) << value;
    }
}

// Kept at namespace scope so the captureless lambdas below, which must convert to function
// pointers, can use it.
constexpr float FiveThree[] = {5.0f, 3.0f};

TEST(VectorImageCommands, EachCommandWritesItsEpsLines) {
    struct Case {
        const char* name;
        void (*issue)(EPSImage&);
        const char* eps;
    };
    // Each case records one command on a fresh image without Optimize, so Body shows exactly that
    // command's lines; dash elements are each followed by a space.
    const Case cases[] = {
        {"dash", [](EPSImage& i) { i.SetDash(FiveThree, 2, 0); }, "[5 3 ] 0 d\n"},
        {"solid", [](EPSImage& i) { i.SetSolid(); }, "[] 0 d\n"},
        {"color", [](EPSImage& i) { i.SetColor(1, 0.5f, 0); }, "1 0.5 0 _c\n"},
        {"move", [](EPSImage& i) { i.MoveTo(1, 2); }, "1 2 m\n"},
        {"line", [](EPSImage& i) { i.Line(1, 2, 3, 4); }, "1 2 m\n3 4 l\n"},
        {"lineto", [](EPSImage& i) { i.LineTo(3, 4); }, "3 4 l\n"},
        {"close", [](EPSImage& i) { i.ClosePath(); }, "h\n"},
        {"gsave", [](EPSImage& i) { i.GSave(); }, "gsave\n"},
        {"grestore", [](EPSImage& i) { i.GRestore(); }, "grestore\n"},
        {"comment", [](EPSImage& i) { i.Comment("frame 3"); }, "%frame 3\n"},
        {"clip", [](EPSImage& i) { i.ClipRect(1, 2, 3, 4); },
         "n\n1 2 m\n3 2 l\n3 4 l\n1 4 l\nh\nW\n"},
        // Layers belong to the Illustrator file; emptied commands are never written.
        {"layer", [](EPSImage& i) { i.BeginLayer("Set"); }, ""},
        {"emptied",
         [](EPSImage& i) {
             i.MoveTo(1, 2);
             // A command whose kind is set to None stays in the list, but the writer emits nothing
             // for it.
             i.Commands().back().kind = Kind::None;
         },
         ""},
    };
    for (const Case& c : cases) {
        EPSImage image;
        c.issue(image);
        EXPECT_EQ(Body(image), c.eps) << c.name;
    }
}

TEST(VectorImageCommands, EmptyImagesStillWriteHeaderPrologAndTrailer) {
    EPSImage eps;
    // With nothing set, the bounding box reads 0 0 0 0, and the body between the prolog and
    // "%%EOF" is empty.
    EXPECT_EQ(eps.Text(),
              "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 0 0\n"
              "%Render:QUOLT_Lintra_4.00\n" +
                  EpsDefinitions + "%%EOF\n");

    AIEPSImage ai;
    ai.SetBoundingBox(0, 0, 640, 480);
    // Even an empty Illustrator image writes its full header, its prolog ending at %%EndProlog,
    // and the page trailer with showpage.
    EXPECT_EQ(ai.Text(),
              "%!PS-Adobe-3.0 EPSF-3.0\n"
              "%%Creator: Adobe Illustrator(R) 8.0\n"
              "%%AI8_CreatorVersion: 13.0.2\n"
              "%%BoundingBox: 0 0 640 480\n"
              "%%HiResBoundingBox: 0 0 640 480\n"
              "%AI3_TemplateBox: 320.5 239.5 320.5 239.5\n"
              "%AI5_ArtSize: 640 480\n"
              "%Render:QUOLT_Lintra_4.00\n" +
                  AiProlog + "%%PageTrailer\nshowpage\n%%Trailer\n%%EOF\n");
}

TEST(VectorImageCommands, BaseImageRecordsNothingAndEpsHasNoLayers) {
    // The base image drops every call, so a full frame plus a layer leaves no commands, and Write
    // reports NotWritten.
    VectorImage base;
    FillOneStrokeFrame(base);
    base.BeginLayer(L"Set");
    EXPECT_TRUE(base.Commands().empty());
    EXPECT_FALSE(base.SupportsLayers());
    EXPECT_EQ(base.Write(L"C:\\x.eps"), VectorWriteResult::NotWritten);

    EPSImage eps;
    // Both the wide and the narrow layer overloads are ignored by the plain EPS writer.
    eps.BeginLayer(L"Set");
    eps.BeginLayer("Set");
    EXPECT_TRUE(eps.Commands().empty());
    EXPECT_FALSE(eps.SupportsLayers());
    EXPECT_TRUE(AIEPSImage().SupportsLayers());
}

TEST(VectorImageCommands, InsertPutsTheCommandBeforeThePosition) {
    AIEPSImage image;
    image.MoveTo(0, 0);
    image.Stroke();
    // An iterator to the Stroke command; both inserts below go in front of it, in call order.
    const auto stroke = std::next(image.Commands().begin());
    image.InsertLineTo(stroke, 5, 5);
    // On the Illustrator image, a clip insert adds a BeginClipGroup command ahead of the ClipRect
    // command.
    image.InsertClipRect(stroke, 0, 0, 1, 1);
    EXPECT_EQ(Kinds(image), (std::vector<Kind>{Kind::MoveTo, Kind::Line, Kind::BeginClipGroup,
                                               Kind::ClipRect, Kind::Stroke}));
    // Plain operations still append.
    image.NewPath();
    EXPECT_EQ(image.Commands().back().kind, Kind::NewPath);
}

TEST(VectorImageCommands, BadArgumentsAreRefusedAndLoseNothing) {
    AIEPSImage image;
    image.MoveTo(1, 1);
    // A null dash array, or a negative count, is rejected by throwing; the recorded list is left
    // untouched.
    EXPECT_THROW(image.SetDash(nullptr, 2, 0), std::invalid_argument);
    EXPECT_THROW(image.SetDash(nullptr, -1, 0), std::invalid_argument);
    EXPECT_THROW(image.Comment(nullptr), std::invalid_argument);
    EXPECT_THROW(image.BeginLayer(static_cast<const char*>(nullptr)), std::invalid_argument);
    EXPECT_EQ(Kinds(image), std::vector<Kind>{Kind::MoveTo});
}

TEST(VectorImageCommands, CommandsStrippedOfTheirValuesAreSkipped) {
    for (const Kind kind : {Kind::MoveTo, Kind::Line, Kind::Color, Kind::Dash, Kind::ClipRect}) {
        EPSImage eps;
        AIEPSImage ai;
        // AIEPSImage is used through an EPSImage pointer, so both writers take the same command
        // pushed directly into the list.
        for (EPSImage* image : {&eps, static_cast<EPSImage*>(&ai)}) {
            image->SetLineWidth(2);
            // A command of that kind with empty values, placed between two widths; both writers
            // skip it and keep the widths around it.
            image->Commands().push_back(VectorCommand{kind, {}, 0, {}});
            image->SetLineWidth(3);
            image->Optimize();
        }
        EXPECT_EQ(Body(eps), "2 w\n3 w\n") << static_cast<int>(kind);
        // The Illustrator body is checked by finding it between %%EndProlog and %%PageTrailer,
        // since Body handles only the EPS trailer.
        EXPECT_NE(ai.Text().find("%%EndProlog\n2 w\n3 w\n%%PageTrailer"), std::string::npos)
            << static_cast<int>(kind);
    }
}

TEST(VectorImageCommands, ClearEmptiesAndResets) {
    EPSImage image;
    FillOneStrokeFrame(image);
    // Clear empties the list and sets the tolerance and the bounding box back to zero.
    image.Clear();
    EXPECT_TRUE(image.Commands().empty());
    EXPECT_EQ(image.Tolerance(), 0.0f);
    EXPECT_EQ(image.BoundingBox().x1, 0.0f);
    EXPECT_EQ(image.BoundingBox().y1, 0.0f);
    // The insertion point is the end of the emptied list again.
    image.MoveTo(1, 2);
    image.Stroke();
    EXPECT_EQ(Kinds(image), (std::vector<Kind>{Kind::MoveTo, Kind::Stroke}));
}

TEST(VectorImageOptimize, SegmentsJoinWithinTheTolerance) {
    struct Case {
        const char* name;
        void (*issue)(EPSImage&);
        const char* eps;
    };
    // With a tolerance of 0.25, a Line whose start is within 0.25 of the current point on each
    // axis continues the path with one "l" and drops its move. For example, 10.25,9.75 differs
    // from 10,10 by exactly 0.25 and joins, while 10.5 differs by 0.5 and starts with "m".
    const Case cases[] = {
        {"both axes within, inclusive",
         [](EPSImage& i) {
             i.NewPath();
             i.Line(0, 0, 10, 10);
             i.Line(10.25f, 9.75f, 20, 20);
         },
         "n\n0 0 m\n10 10 l\n20 20 l\n"},
        {"x too far",
         [](EPSImage& i) {
             i.NewPath();
             i.Line(0, 0, 10, 10);
             i.Line(10.5f, 10, 20, 20);
         },
         "n\n0 0 m\n10 10 l\n10.5 10 m\n20 20 l\n"},
        {"y too far",
         [](EPSImage& i) {
             i.NewPath();
             i.Line(0, 0, 10, 10);
             i.Line(10, 10.5f, 20, 20);
         },
         "n\n0 0 m\n10 10 l\n10 10.5 m\n20 20 l\n"},
        // A stroke does not end the path: only NewPath does.
        {"after a stroke",
         [](EPSImage& i) {
             i.Line(0, 0, 10, 10);
             i.Stroke();
             i.Line(10, 10, 20, 20);
         },
         "0 0 m\n10 10 l\nS\n20 20 l\n"},
        {"after a new path",
         [](EPSImage& i) {
             i.Line(0, 0, 10, 10);
             i.NewPath();
             i.Line(10, 10, 20, 20);
         },
         "0 0 m\n10 10 l\nn\n10 10 m\n20 20 l\n"},
        {"after a move and a lineto",
         [](EPSImage& i) {
             // MoveTo and LineTo leave the current point at 5,5, so the following Line joins on to
             // them.
             i.MoveTo(0, 0);
             i.LineTo(5, 5);
             i.Line(5, 5, 6, 6);
         },
         "0 0 m\n5 5 l\n6 6 l\n"},
    };
    for (const Case& c : cases) {
        EPSImage image;
        image.SetTolerance(0.25f);
        c.issue(image);
        image.Optimize();
        EXPECT_EQ(Body(image), c.eps) << c.name;
    }
}

// Optimize starts from width 1, black, solid dash, join 0 and cap 0, and drops any setting that
// equals the state already in force.
TEST(VectorImageOptimize, StateCommandsThatRepeatTheStateAreDropped) {
    const float dash[] = {5.0f, 3.0f};
    const float longer[] = {5.0f, 3.0f, 1.0f};
    EPSImage image;
    image.SetLineWidth(1.0f);  // the starting width
    image.SetLineWidth(2.0f);
    image.SetLineWidth(2.0f);
    image.SetColor(0, 0, 0);  // the starting colour
    image.SetColor(1, 0, 0);
    image.SetColor(1, 0, 0);
    image.SetSolid();  // the starting dash
    image.SetDash(dash, 2, 0);
    image.SetDash(dash, 2, 0);
    image.SetDash(dash, 2, 1);  // only the phase differs: kept
    // A pattern with a different length is a new dash and is kept.
    image.SetDash(longer, 3, 1);
    image.SetLineJoin(0);
    image.SetLineJoin(2);
    image.SetLineCap(0);
    image.SetLineCap(1);
    image.SetLineCap(1);
    image.Optimize();
    EXPECT_EQ(Body(image), "2 w\n1 0 0 _c\n[5 3 ] 0 d\n[5 3 ] 1 d\n[5 3 1 ] 1 d\n2 j\n1 J\n");
}

TEST(VectorImageOptimize, IllustratorWrapsEachStrokedPathInAGroup) {
    AIEPSImage image;
    image.SetTolerance(0.01f);
    image.BeginLayer("A");
    image.NewPath();
    image.Line(0, 0, 1, 1);
    image.Line(1, 1, 2, 2);
    image.Stroke();
    image.Line(5, 5, 6, 6);  // a path still stands after the stroke: no new group
    image.MoveTo(7, 7);      // opens one
    image.BeginLayer("B");   // closes it
    image.Optimize();
    // Trace: the group opens at NewPath and closes after Stroke. The Line after the stroke extends
    // the still-open path, so it stays outside any group. MoveTo opens a new group, and the next
    // layer closes it.
    EXPECT_EQ(Kinds(image),
              (std::vector<Kind>{Kind::Layer, Kind::BeginGroup, Kind::NewPath, Kind::Line,
                                 Kind::Line, Kind::Stroke, Kind::EndGroup, Kind::Line,
                                 Kind::BeginGroup, Kind::MoveTo, Kind::EndGroup, Kind::Layer}));
}

TEST(IllustratorImage, LayersClipGroupsAndFlippedPaths) {
    AIEPSImage image;
    image.SetTolerance(0.01f);
    image.SetBoundingBox(0, 0, 640, 480);
    image.BeginLayer(L"Outline");
    image.ClipRect(0, 0, 640, 480);
    // The Illustrator writer emits no translate or scale; it applies them to each point instead,
    // so y becomes 480 - y: (10,20) is written as 10 460.
    image.Translate(0, 480);
    image.Scale(1, -1);
    image.SetColor(1, 0, 0);
    image.NewPath();
    image.Line(10, 20, 30, 40);
    image.Line(30, 40, 50, 40);
    image.Stroke();
    image.BeginLayer("Hidden");
    image.NewPath();
    // The flip from the first layer still holds here: (1,2) becomes 1 478. The unstroked path gets
    // no "S" or "*U".
    image.Line(1, 2, 3, 4);
    image.Optimize();

    const std::string text = image.Text();
    // 12 is the length of "%%EndProlog\n", so the body starts at the first layer.
    const std::string body = text.substr(text.find("%%EndProlog\n") + 12);
    EXPECT_EQ(body,
              "%AI5_BeginLayer\n"
              "1 1 1 1 0 0 1 1 79 128 255 0 50 Lb\n"
              "(Outline) Ln\n"
              "q\n0 0 m\n640 0 l\n640 480 l\n0 480 l\n0 0 l\nh\nW\nn\n"
              "0 0 0 0 1 0 0 XA\n"
              "*u\n10 460 m\n30 440 l\n50 440 l\nS\n*U\n"
              "Q\nLB\n%AI5_EndLayer--\n"
              "%AI5_BeginLayer\n"
              "1 1 1 1 0 0 1 0 79 128 255 0 50 Lb\n"
              "(Hidden) Ln\n"
              "*u\n1 478 m\n3 476 l\n"
              "LB\n%AI5_EndLayer--\n"
              "%%PageTrailer\nshowpage\n%%Trailer\n%%EOF\n");
}

TEST(IllustratorImage, MoveAfterAnOpenPathStrokesItFirst) {
    AIEPSImage image;
    image.MoveTo(0, 0);
    image.LineTo(1, 1);
    image.MoveTo(2, 2);
    image.Line(3, 3, 4, 4);
    image.NewPath();
    image.MoveTo(5, 5);
    const std::string text = image.Text();
    // Trace: MoveTo(2,2) strokes the open path first, and Line's own move strokes the lone "2 2 m"
    // too. NewPath discards the open "4 4 l" path, so "5 5 m" has no "S" before it.
    EXPECT_NE(text.find("0 0 m\n1 1 l\nS\n2 2 m\nS\n3 3 m\n4 4 l\n5 5 m\n%%PageTrailer"),
              std::string::npos)
        << text;
}

TEST_F(VectorFileTest, LayerNamesAreWrittenAsSafePostScriptStrings) {
    struct Case {
        const char* name;
        const char* written;
    };
    // Parentheses and backslashes get a backslash, and bytes outside plain ASCII become
    // three-digit octal: 0xC3 is \303, 0xA9 is \251, and a newline is \012.
    const Case cases[] = {
        {"Set 1", "(Set 1) Ln"},
        {"a) show (b", "(a\\) show \\(b) Ln"},
        {"back\\slash", "(back\\\\slash) Ln"},
        {"caf\xc3\xa9\n", "(caf\\303\\251\\012) Ln"},
    };
    // Puts every name into one file so Ghostscript can check that each one stays inside its
    // string.
    AIEPSImage all;
    for (const Case& c : cases) {
        AIEPSImage image;
        image.BeginLayer(c.name);
        EXPECT_NE(image.Text().find(std::string("\n") + c.written + "\n"), std::string::npos)
            << c.written;
        all.BeginLayer(c.name);
        all.Line(0, 0, 10, 10);
        all.Stroke();
    }
    // A name that left its string would run as PostScript and fail there.
    all.SetBoundingBox(0, 0, 20, 20);
    all.Optimize();
    ASSERT_EQ(all.Write(L"C:\\out\\names.ai"), VectorWriteResult::Written);
    EXPECT_TRUE(ghostscript::OpensWithoutError(root / "C" / "out" / "names.ai"));
    // Wide names reach the file as the host's 8-bit text.
    AIEPSImage wide;
    // The wide name comes out as the same UTF-8 bytes and octal escapes as the narrow name.
    wide.BeginLayer(L"caf\u00e9");
    EXPECT_NE(wide.Text().find("(caf\\303\\251) Ln"), std::string::npos);
}

// DSC readers stop a line at 255 characters: a long layer name is cut before the escape or
// the UTF-8 character that would not fit, and the file still reads.
TEST_F(VectorFileTest, LongLayerNamesAreCutToALineOf255) {
    struct Case {
        std::string name;
        std::string written;  // the whole line, without its line break
    };
    const std::string plain(100000, 'a');
    const std::string parens(1000, '(');
    std::string accents;
    for (int i = 0; i < 1000; ++i)
        accents += "\xc3\xa9";
    std::string parenLine = "(";
    for (int i = 0; i < 125; ++i)
        parenLine += "\\(";
    std::string accentLine = "(";
    for (int i = 0; i < 31; ++i)
        accentLine += "\\303\\251";
    std::string euros;
    std::string euroLine = "(";
    for (int i = 0; i < 1000; ++i)
        euros += "\xe2\x82\xac";
    for (int i = 0; i < 20; ++i)
        euroLine += "\\342\\202\\254";
    // Worked lengths: "(" + 250 'a' + ") Ln" is 255. Each escaped é takes 8 characters, so 31 give
    // 253 and a 32nd would reach 261. Each euro takes 12 characters, so 20 give 245.
    const Case cases[] = {
        {plain, "(" + std::string(250, 'a') + ") Ln"},
        {parens, parenLine + ") Ln"},
        {accents, accentLine + ") Ln"},
        // 62 escapes fit, but the last two would begin a character they cannot end.
        {euros, euroLine + ") Ln"},
    };
    AIEPSImage all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.substr(0, 20));
        AIEPSImage image;
        image.BeginLayer(c.name.c_str());
        const std::string text = image.Text();
        EXPECT_NE(text.find("\n" + c.written + "\n"), std::string::npos);
        // The expected line itself must fit, so a wrong expectation cannot pass by matching an
        // over-long line.
        EXPECT_LE(c.written.size(), 255u);
        std::size_t lineStart = 0;
        // Checks every line of the text, not just the layer line, against the 255-character limit.
        for (std::size_t end = text.find('\n'); end != std::string::npos;
             lineStart = end + 1, end = text.find('\n', lineStart))
            EXPECT_LE(end - lineStart, 255u);
        all.BeginLayer(c.name.c_str());
        all.Line(0, 0, 10, 10);
        all.Stroke();
    }
    all.SetBoundingBox(0, 0, 20, 20);
    all.Optimize();
    ASSERT_EQ(all.Write(L"C:\\out\\long.ai"), VectorWriteResult::Written);
    EXPECT_TRUE(ghostscript::OpensWithoutError(root / "C" / "out" / "long.ai"));
}

}  // namespace vector_image_test
