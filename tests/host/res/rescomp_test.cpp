// The resource compiler's checks: every bad input stops the build with file:line.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/rescomp/cpp_writer.h"
#include "tools/rescomp/printf_format.h"
#include "tools/rescomp/resource_parser.h"
#include "tools/rescomp/resource_set.h"

namespace {

struct File {
    std::string name;
    std::string content;
};

// The error text of compiling `files`, or "" when they compile.
std::string CompileError(const std::vector<File>& files) {
    rescomp::ResourceSet set;
    try {
        for (const File& f : files)
            rescomp::ParseResourceFile(f.content, f.name, set);
        rescomp::CheckAndSort(set);
    } catch (const rescomp::ResourceError& e) {
        return e.what();
    }
    return "";
}

rescomp::ResourceSet Compile(const std::vector<File>& files) {
    rescomp::ResourceSet set;
    for (const File& f : files)
        rescomp::ParseResourceFile(f.content, f.name, set);
    rescomp::CheckAndSort(set);
    return set;
}

TEST(ResourceCompiler, ReportsBadInputWithFileAndLine) {
    struct Case {
        const char* name;
        std::vector<File> files;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"duplicate id across files",
         {{"a.en.txt", "language en\n10100 \"A\"\n"}, {"b.en.txt", "language en\n\n10100 \"B\"\n"}},
         "b.en.txt:3: error: string 10100 is already defined at a.en.txt:2"},
        {"duplicate dialog",
         {{"d.txt",
           "language en\ndialog 7\nstyle 0\nrect 0 0 1 1\nend\ndialog 7\nstyle 0\n"
           "rect 0 0 1 1\nend\n"}},
         "d.txt:6: error: dialog 7 is already defined at d.txt:2"},
        {"text without quotes",
         {{"s.txt", "language en\n10100 Lintra\n"}},
         "s.txt:2: error: expected a quoted text after string id 10100"},
        {"unclosed quote",
         {{"s.txt", "language en\n1 \"open\n"}},
         "s.txt:2: error: text starting at column 3 has no closing quote"},
        {"unknown escape",
         {{"s.txt", "language en\n1 \"a\\qb\"\n"}},
         "s.txt:2: error: unknown escape \\q"},
        {"raw tab in a text",
         {{"s.txt", "language en\n1 \"a\tb\"\n"}},
         "s.txt:2: error: control character in a text"},
        {"invalid UTF-8",
         {{"s.txt", "language en\n1 \"\xFF\"\n"}},
         "s.txt:2: error: the line is not valid UTF-8"},
        {"surrogate escape",
         {{"s.txt", "language en\n1 \"\\u{D800}\"\n"}},
         "s.txt:2: error: \\u{D800} is not a valid character"},
        {"no language",
         {{"s.txt", "# strings\n1 \"a\"\n"}},
         "s.txt:2: error: the file must start with 'language en'"},
        {"language after a resource",
         {{"s.txt", "language en\n1 \"a\"\nlanguage ja\n"}},
         "s.txt:3: error: the file gives its language twice"},
        {"id out of range",
         {{"s.txt", "language en\n65536 \"a\"\n"}},
         "s.txt:2: error: a string id must be a number from 0 to 65535"},
        {"malformed number",
         {{"s.txt", "language en\n12a \"a\"\n"}},
         "s.txt:2: error: malformed number '12a'"},
        {"Japanese id in an English file",
         {{"s.txt", "language en\n50100 \"a\"\n"}},
         "s.txt:2: error: string 50100 lies in the Japanese range"},
        {"English id in a Japanese file",
         {{"s.txt", "language ja\n10100 \"a\"\n"}},
         "its Japanese twin is 50100"},
        {"mapped dialog in a neutral file",
         {{"d.txt", "language neutral\ndialog 9147\n"}},
         "d.txt:2: error: dialog 9147 lies in the English range"},
        {"format differs from the text",
         {{"s.txt", "language en\n10020 \"%d\" format %s\n"}},
         "s.txt:2: error: string 10020 takes %d but its 'format' declares %s"},
        {"translation drops an argument",
         {{"e.txt", "language en\n10049 \"%s ( %d / %d )\" format %s %d %d\n"},
          {"j.txt", "language ja\n# twin\n50049 \"%s (%d)\"\n"}},
         "j.txt:3: error: string 50049 takes %s %d but its twin 10049 (e.txt:2) declares %s %d %d"},
        {"twins declare different formats",
         {{"e.txt", "language en\n10049 \"%s\" format %s\n"},
          {"j.txt", "language ja\n50049 \"%d\" format %d\n"}},
         "j.txt:2: error: string 50049 declares format %d but its twin 10049"},
        {"positional conversion",
         {{"s.txt", "language en\n10 \"%1$s\" format %s\n"}},
         "s.txt:2: error: string 10 is not a valid format: positional conversions"},
        {"text after the string",
         {{"s.txt", "language en\n1 \"a\" 5\n"}},
         "s.txt:2: error: unexpected text after the string"},
        {"unknown statement",
         {{"s.txt", "language en\nstring 1 \"a\"\n"}},
         "s.txt:2: error: unknown statement 'string'"},
        {"stray end",
         {{"s.txt", "language en\nend\n"}},
         "s.txt:2: error: 'end' without an open dialog, menu, bitmap or icon"},
        {"bitmap without end",
         {{"i.txt", "language neutral\nbitmap 112\nsize 1 1\n"}},
         "i.txt:2: error: bitmap 112 has no 'end'"},
        {"bitmap without size",
         {{"i.txt", "language neutral\nbitmap 112\nend\n"}},
         "i.txt:2: error: bitmap 112 has no 'size'"},
        {"row before size",
         {{"i.txt", "language neutral\nbitmap 112\ncolor \"a\" 0\nrow \"a\"\n"}},
         "i.txt:4: error: 'size' must come before the rows"},
        {"row of the wrong width",
         {{"i.txt", "language neutral\nicon 5\nsize 3 1\ncolor \"a\" 0\nrow \"aa\"\n"}},
         "i.txt:5: error: the row has 2 pixels but icon 5 is 3 wide"},
        {"too few rows",
         {{"i.txt", "language neutral\nbitmap 7\nsize 1 2\ncolor \"a\" 0\nrow \"a\"\nend\n"}},
         "i.txt:6: error: bitmap 7 has 1 rows but its size says 2"},
        {"too many rows",
         {{"i.txt", "language neutral\nbitmap 7\nsize 1 1\ncolor \"a\" 0\nrow \"a\"\nrow \"a\"\n"}},
         "i.txt:6: error: bitmap 7 has more rows than its size says"},
        {"pixel without a colour",
         {{"i.txt", "language neutral\nbitmap 7\nsize 2 1\ncolor \"a\" 0\nrow \"ab\"\n"}},
         "i.txt:5: error: pixel 'b' is not in the colours of bitmap 7"},
        {"colour defined twice",
         {{"i.txt", "language neutral\nbitmap 7\ncolor \"a\" 0\ncolor \"a\" 1\n"}},
         "i.txt:4: error: colour 'a' of bitmap 7 is defined twice"},
        {"colour out of range",
         {{"i.txt", "language neutral\nbitmap 7\ncolor \"a\" 0x1000000\n"}},
         "i.txt:3: error: a colour is 0xRRGGBB or 'transparent'"},
        {"transparent bitmap pixel",
         {{"i.txt", "language neutral\nbitmap 7\ncolor \".\" transparent\n"}},
         "i.txt:3: error: only icons have transparent pixels"},
        {"size too large",
         {{"i.txt", "language neutral\nbitmap 7\nsize 1025 1\n"}},
         "i.txt:3: error: expected: size <width> <height>, each 1 to 1024"},
        {"duplicate icon",
         {{"a.txt", "language neutral\nicon 111\nsize 1 1\ncolor \"a\" 0\nrow \"a\"\nend\n"},
          {"b.txt", "language neutral\nicon 111\nsize 1 1\ncolor \"a\" 0\nrow \"a\"\nend\n"}},
         "b.txt:2: error: icon 111 is already defined at a.txt:2"},
        {"dialog without end",
         {{"d.txt", "language en\n\ndialog 7\nstyle 0\nrect 0 0 1 1\n"}},
         "d.txt:3: error: dialog 7 has no 'end'"},
        {"dialog without rect",
         {{"d.txt", "language en\ndialog 7\nstyle 0\nend\n"}},
         "d.txt:2: error: dialog 7 has no 'rect'"},
        {"unknown style",
         {{"d.txt", "language en\ndialog 7\nstyle WS_CHILD | WS_FOO\n"}},
         "d.txt:3: error: unknown style name 'WS_FOO'"},
        {"styles not joined",
         {{"d.txt", "language en\ndialog 7\nstyle WS_CHILD WS_VISIBLE\n"}},
         "d.txt:3: error: styles are joined with '|'"},
        {"style given twice",
         {{"d.txt", "language en\ndialog 7\nstyle 0\nstyle 1\n"}},
         "d.txt:4: error: dialog 7 gives 'style' twice"},
        {"short control line",
         {{"d.txt",
           "language en\ndialog 7\nstyle 0\nrect 0 0 1 1\ncontrol Button 1 0 0 5 \"a\" 0\n"}},
         "d.txt:5: error: expected: control <class> <id>"},
        {"negative control size",
         {{"d.txt", "language en\ndialog 7\ncontrol Button 1 0 0 -5 5 \"a\" 0\n"}},
         "d.txt:3: error: a rectangle takes four numbers"},
        {"empty popup",
         {{"m.txt", "language en\nmenu 7\npopup \"P\"\nend\nend\n"}},
         "m.txt:4: error: popup 'P' is empty"},
        {"menu item flag",
         {{"m.txt", "language en\nmenu 7\nitem 1 \"a\" bold\n"}},
         "m.txt:3: error: a menu item takes only 'checked' and 'grayed'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(CompileError(c.files).find(c.error), std::string::npos)
            << "got: " << CompileError(c.files);
    }
}

TEST(ResourceCompiler, AcceptsBomCrLfCommentsAndJoinedPieces) {
    const rescomp::ResourceSet set = Compile({{"s.txt",
                                               "\xEF\xBB\xBFlanguage ja  # Japanese\r\n\r\n"
                                               "7 \"a#b\" \"\\u{FF08}\xE6\x97\xA5\"  # note\r\n"
                                               "6 \"%5.2f%%\" format %f\r\n"}});
    ASSERT_EQ(set.strings.size(), 2u);
    EXPECT_EQ(set.strings[0].id, 6);  // sorted by id
    EXPECT_EQ(set.strings[1].text, U"a#b\uFF08\u65E5");
    EXPECT_EQ(set.strings[1].language, rescomp::LanguageJapanese);
}

TEST(ResourceCompiler, PicturesKeepWindowsColourOrderAndAMaskOnlyWhenNeeded) {
    const rescomp::ResourceSet set =
        Compile({{"i.txt",
                  "language neutral\n"
                  "icon 9\nsize 2 2\ncolor \".\" transparent\ncolor \"r\" 0xFF0000\n"
                  "row \"r.\"\nrow \".r\"\nend\n"
                  "icon 8\nsize 1 1\ncolor \"b\" 0x0000FF\ncolor \".\" transparent\n"
                  "row \"b\"\nend\n"
                  "bitmap 3\nsize 3 1\ncolor \"g\" 0x00FF00\ncolor \"x\" 0x123456\n"
                  "row \"gxg\"\nend\n"}});
    ASSERT_EQ(set.icons.size(), 2u);
    EXPECT_EQ(set.icons[0].id, 8);
    EXPECT_EQ(set.icons[0].pixels, std::vector<std::uint32_t>{0xFF0000});
    EXPECT_TRUE(set.icons[0].mask.empty());  // the transparent colour is never used
    EXPECT_EQ(set.icons[1].pixels, (std::vector<std::uint32_t>{0x0000FF, 0, 0, 0x0000FF}));
    EXPECT_EQ(set.icons[1].mask, (std::vector<std::uint8_t>{0, 1, 1, 0}));
    ASSERT_EQ(set.bitmaps.size(), 1u);
    EXPECT_EQ(set.bitmaps[0].width, 3);
    EXPECT_EQ(set.bitmaps[0].height, 1);
    EXPECT_EQ(set.bitmaps[0].pixels, (std::vector<std::uint32_t>{0x00FF00, 0x563412, 0x00FF00}));
    EXPECT_TRUE(set.bitmaps[0].mask.empty());
}

TEST(ResourceCompiler, SameUnmappedIdMayHaveOneVariantPerLanguage) {
    EXPECT_EQ(CompileError({{"e.txt", "language en\ndialog 65534\nstyle 0\nrect 0 0 1 1\nend\n"},
                            {"j.txt", "language ja\ndialog 65534\nstyle 0\nrect 0 0 1 1\nend\n"}}),
              "");
}

TEST(PrintfConversions, NormaliseEachArgument) {
    struct Case {
        const char32_t* text;
        const char* expected;
    };
    for (const Case& c :
         {Case{U"plain 100%%", "none"}, Case{U"%s ( %d / %d )", "%s %d %d"},
          Case{U"%-08.3f %G %i %X %lu %lld %c %p %ls", "%f %f %d %u %lu %lld %c %p %ls"},
          Case{U"%*.*s", "%d %d %s"}}) {
        SCOPED_TRACE(testing::Message() << c.expected);
        EXPECT_EQ(rescomp::DescribeConversions(rescomp::PrintfConversions(c.text)), c.expected);
    }
    for (const char32_t* bad : {U"100%", U"%y", U"%n", U"%2$d", U"%l"}) {
        EXPECT_THROW(rescomp::PrintfConversions(bad), std::invalid_argument);
    }
}

TEST(WideLiteral, EscapesEverythingOutsidePrintableAscii) {
    EXPECT_EQ(rescomp::WideLiteral(U"a\"b\\c\n\t\r\x01"
                                   U"1\uFF08\U0001F600?"),
              "L\"a\\\"b\\\\c\\n\\t\\r\\0011\\U0000FF08\\U0001F600?\"");
}

// The build relies on the tool's exit status and on it writing nothing for bad input.
class RescompProgram : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rescomp_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void Write(const std::string& name, const std::string& content) {
        std::ofstream(folder / name, std::ios::binary) << content;
    }

    // Exit status; the tool's error output goes to `errors`.
    int Run(const std::string& input, std::string& errors) {
        const std::string command =
            std::string("'") + LNT4_RESCOMP_PATH + "' --output '" + (folder / "out.cpp").string() +
            "' '" + (folder / input).string() + "' 2> '" + (folder / "errors.txt").string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(folder / "errors.txt");
        std::ostringstream text;
        text << in.rdbuf();
        errors = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path folder;
};

TEST_F(RescompProgram, BadInputExitsNonZeroAndWritesNothing) {
    Write("bad.en.txt", "language en\n1 \"a\"\n1 \"b\"\n");
    std::string errors;
    EXPECT_EQ(Run("bad.en.txt", errors), 1);
    EXPECT_NE(errors.find("bad.en.txt:3: error: string 1 is already defined at"), std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.cpp"));
}

TEST_F(RescompProgram, GoodInputWritesTheSource) {
    Write("good.en.txt", "language en\n1 \"a\"\n");
    std::string errors;
    EXPECT_EQ(Run("good.en.txt", errors), 0);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(std::filesystem::exists(folder / "out.cpp"));
}

}  // namespace
