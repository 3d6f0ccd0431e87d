/*
 * Tests ParseCommandLine and UsageText. The cases check that "--opt value" and "--opt=value" read
 * the same, that each mistake is refused with an error naming it, and that repeatable options keep
 * their order. They also check that the help lists what each command accepts, within a fixed line
 * width. Each command line is built by Words, which splits on whitespace only, so no word here
 * contains a space.
 */
#include "lintra-host/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using lintrahost::Command;
using lintrahost::ParseCommandLine;

// The returned views point into the static vector, which holds the strings after the function
// returns. Each call clears that vector, so views from an earlier call must not be used after the
// next call.
std::vector<std::string_view> Words(const std::string& line) {
    static std::vector<std::string> kept;  // the views point into it for the test's length
    kept.clear();
    std::istringstream in(line);
    for (std::string word; in >> word;)
        kept.push_back(word);
    // The views are taken only after every push_back, because a reallocation would move the
    // strings, short ones included, away from views taken earlier.
    return {kept.begin(), kept.end()};
}

// The -3 shows that, in both forms, a negative frame is read as a value and not as an option.
TEST(CommandLine, BothValueFormsReadTheSame) {
    std::string error;
    const auto a = ParseCommandLine(
        Words("render p.dlt --scene demo --output o.png --width 320 --frame -3 --root r"), error);
    const auto b = ParseCommandLine(
        Words("render p.dlt --scene=demo --output=o.png --width=320 --frame=-3 --root=r"), error);
    ASSERT_TRUE(a) << error;
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->command, Command::Render);
    EXPECT_EQ(b->scene, "demo");
    EXPECT_EQ(b->output, "o.png");
    EXPECT_EQ(b->width, 320);
    EXPECT_EQ(b->frame, -3);
    // The root is compared between the two forms and not against a literal, so only their
    // agreement is tested.
    EXPECT_EQ(b->root, a->root);
    // Only the first '=' splits: a line set's own "key=value" survives.
    const auto c = ParseCommandLine(
        Words("save p.dlt --scene s.obj --output o.scene --lineset=objects=A;visible=outline"),
        error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->lineSetup.linesets.size(), 1u);
    EXPECT_TRUE(c->lineOptionGiven);
    // On info, --params takes the class name as its value.
    const auto d = ParseCommandLine(Words("info p.dlt --params=Lintra4_Line"), error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->paramsClass, "Lintra4_Line");
}

// Errors are matched as substrings, so a message may carry more text around the expected part.
TEST(CommandLine, MistakesAreRefusedNamingWhatIsWrong) {
    struct Case {
        const char* line;
        const char* inError;
    };
    const std::string render = "render p.dlt --scene demo --output o.png ";
    // Each case is appended to a complete render line, so only the appended tail can be at fault.
    for (const Case& c : {
             // A switch followed by a loose word is refused, and the message names the switch that
             // takes no value.
             Case{"--supersample 2", "unexpected argument \"2\": --supersample takes no value"},
             Case{"-o x.png", "unknown option -o"},
             Case{"stray", "unexpected argument \"stray\""},
             Case{"--supersample=1", "--supersample takes no value"},
             Case{"--width=", "--width takes a whole number from 1 to 16384"},
             Case{"--width=12abc", "--width takes a whole number"},
             Case{"--width 2 --width=3", "--width is given twice"},
             Case{"--scene demo", "--scene is given twice"},
             Case{"--edit A", "render takes no --edit: --edit belongs to viewport"},
             Case{"--params", "render takes no --params: --params belongs to info"},
             Case{"--no-lines --multithread=on", "--no-lines takes no --multithread"},
             Case{"--width", "--width needs a value"},
         }) {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_FALSE(ParseCommandLine(Words(render + c.line), error));
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
    // These are whole lines that test each command's own rules. out.PNG.tif is refused because the
    // name must end in .png, while the o.PNG used below is accepted.
    for (const Case& c : {
             Case{"viewport p.dlt --scene demo --output o.png --edit A --edit B",
                  "--edit is given twice"},
             Case{"viewport p.dlt --scene demo --output o.png --supersample",
                  "viewport takes no --supersample"},
             Case{"render p.dlt --scene demo --output out.jpg", "a name ending in .png"},
             Case{"viewport p.dlt --scene demo --output out.PNG.tif", "a name ending in .png"},
             Case{"save p.dlt --scene s.obj --output o.png", "save writes a .scene file"},
             Case{"save p.dlt --scene s.obj --output o.scene --width 3", "save takes no --width"},
             Case{"info p.dlt --scene demo", "info takes no --scene"},
             Case{"info p.dlt --params A --params B", "--params is given twice"},
             Case{"render p.dlt --output o.png", "render needs --scene"},
             Case{"render", "render needs PLUGIN.dlt"},
             Case{"draw p.dlt", "unknown command \"draw\""},
             Case{"", "no command"},
         }) {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_FALSE(ParseCommandLine(Words(c.line), error));
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

// Only repeatable options may come twice: a switch twice is refused as a value twice is.
// A line set's text and a language id are checked whole, so a slip names itself instead of
// making something no one asked for.
TEST(CommandLine, SwitchesTwiceEmptyLinesetEntriesAndLanguageZeroAreRefused) {
    struct Case {
        const char* line;
        // Null marks a line the parser must accept.
        const char* inError;  // null: accepted
    };
    const std::string render = "render p.dlt --scene demo --output o.png ";
    for (const Case& c : {
             Case{"--no-lines --no-lines", "--no-lines is given twice"},
             Case{"--supersample --supersample", "--supersample is given twice"},
             Case{"--quiet --quiet", "--quiet is given twice"},
             Case{"--lineset=", "--lineset takes at least one key=value"},
             Case{"--lineset=;", "--lineset: an empty entry between ';'"},
             Case{"--lineset=name=", "--lineset: name takes the line set's name"},
             Case{"--lineset=visible=outline;;", "--lineset: an empty entry between ';'"},
             Case{"--lineset=;visible=outline", "--lineset: an empty entry between ';'"},
             Case{"--lineset=visible=outline,outline",
                  "--lineset: outline is given twice in visible"},
             Case{"--lineset=hidden=isect,smooth,isect", "isect is given twice in hidden"},
             Case{"--language 0", "--language takes a language id"},
             Case{"--language=-1", "--language takes a language id"},
             Case{"--language abc", "--language takes a language id"},
             Case{"--language 65536", "--language takes a language id"},
             Case{"--lineset=visible=outline;", nullptr},
             Case{"--lineset=name=A --lineset=name=A", nullptr},
             Case{"--language 1041", nullptr},
             Case{"--language 1", nullptr},
         }) {
        SCOPED_TRACE(c.line);
        std::string error;
        const auto options = ParseCommandLine(Words(render + c.line), error);
        if (c.inError == nullptr) {
            EXPECT_TRUE(options) << error;
            continue;
        }
        EXPECT_FALSE(options);
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

// The --xref placed between the two merges does not disturb their order, and both value forms add
// to the same list.
TEST(CommandLine, RepeatableOptionsKeepTheirOrder) {
    std::string error;
    const auto options = ParseCommandLine(
        Words("render p.dlt --scene demo --output o.PNG --merge a.scene --xref=x.scene "
              "--merge=b.scene"),
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->merges, (std::vector<std::filesystem::path>{"a.scene", "b.scene"}));
    EXPECT_EQ(options->xrefs, (std::vector<std::filesystem::path>{"x.scene"}));
}

// The help's usage line of each command lists exactly the options that command accepts.
TEST(CommandLine, HelpListsWhatEachCommandTakes) {
    const std::string help = lintrahost::UsageText();
    for (const char* expected :
         {"lintra-host info PLUGIN.dlt [--params [CLASS]]", "render PLUGIN.dlt --scene SCENE",
          "viewport PLUGIN.dlt --scene SCENE --output FILE [--edit NAME]", "  --multithread on|off",
          "--option=VALUE"})
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    // Takes two slices of the help: everything before the render usage line, and the save usage
    // line up to the "  --scene" entry. Neither slice may mention --supersample.
    for (const std::string& line : std::vector<std::string>(
             {help.substr(0, help.find("lintra-host render")),
              help.substr(help.find("lintra-host save"),
                          help.find("  --scene") - help.find("lintra-host save"))}))
        EXPECT_EQ(line.find("--supersample"), std::string::npos) << line;
    // Every line of the help must be at most 92 characters long.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 92u) << line;
}

}  // namespace
