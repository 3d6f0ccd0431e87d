/*
 * These tests cover the checks made before a run writes anything. ResolvedOutputPath gives one
 * path for every spelling of a file: it follows folder links and dot segments, keeps a link at the
 * final name as the output itself, and resolves a missing folder as far as it can. RunOutputs
 * collects labelled outputs and refuses two that resolve to one file. It also refuses an output
 * that is a file the run read or that lies in a folder the run reads from. OutputFileOnThisMachine
 * places names given by a scene onto host paths. Each test works in a fresh temporary folder with
 * a sub folder and a link named lnk.
 */
#include "lintra-host/run_outputs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/os/file_system.h"
#include "host/os/regular_file.h"

namespace {

namespace fs = std::filesystem;
using lintrahost::ResolvedOutputPath;
using lintrahost::RunOutputs;

class RunOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lintra-host-outputs-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place and creates the folder. canonical resolves any
        // links in the temporary path, so expected paths compare equal to resolved ones.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = fs::canonical(pattern);
        fs::create_directory(folder / "sub");
        // lnk points at the folder itself, so lnk/out.png and lnk/lnk/out.png both name
        // folder/out.png.
        fs::create_directory_symlink(".", folder / "lnk");
        // The host's record of files opened to read outlives a single test, so it is cleared
        // before and after each test to keep one test's reads out of another's CheckNoneIsRead.
        host::ForgetFilesOpenedToRead();
    }
    void TearDown() override {
        host::ForgetFilesOpenedToRead();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path folder;
};

TEST_F(RunOutputsTest, SpellingsOfOneFileResolveAlike) {
    const fs::path file = folder / "out.png";
    for (const fs::path& spelling :
         {folder / "lnk" / "out.png", folder / "." / "out.png", folder / "sub" / ".." / "out.png",
          folder / "lnk" / "sub" / ".." / "lnk" / "out.png"}) {
        SCOPED_TRACE(spelling.string());
        EXPECT_EQ(ResolvedOutputPath(spelling), file);
    }
    // A link at the path is the output itself, not what it points to.
    fs::create_symlink("out.png", folder / "link.png");
    // Only the parents are resolved here: the result is folder/link.png, not the out.png it points
    // to.
    EXPECT_EQ(ResolvedOutputPath(folder / "lnk" / "link.png"), folder / "link.png");
    // A folder that does not exist yet resolves as far as it can.
    EXPECT_EQ(ResolvedOutputPath(folder / "lnk" / "new" / ".." / "x.png"), folder / "x.png");
}

TEST_F(RunOutputsTest, TwoOutputsOfOneFileClash) {
    RunOutputs outputs;
    std::string error;
    EXPECT_TRUE(outputs.Add(folder / "out.png", "--output", error));
    EXPECT_TRUE(outputs.Add(folder / "other.png", "render element 0", error));
    // The third Add resolves to the same file as the first, so the error names the first label and
    // the new one, in that order.
    EXPECT_FALSE(outputs.Add(folder / "lnk" / "out.png", "render element 1", error));
    EXPECT_EQ(error, "--output and render element 1 both write " + (folder / "out.png").string());
}

TEST_F(RunOutputsTest, AnOutputMayNotBeAFileTheRunRead) {
    for (const char* name : {"scene.json", "hard.json", "plugin.dlt"})
        std::ofstream(folder / name) << "{}";
    std::string bytes, why;
    // Reading scene.json through the link records it as read, and the check must still match when
    // the output spells it directly.
    ASSERT_EQ(host::ReadRegularFile(folder / "lnk" / "scene.json", 1024, bytes, why),
              host::FileFault::None);
    fs::remove(folder / "hard.json");
    // hard.json becomes a second name for scene.json's file, so writing to it would overwrite a
    // file the run read.
    fs::create_hard_link(folder / "scene.json", folder / "hard.json");
    const fs::path plugin[] = {folder / "plugin.dlt"};
    struct Case {
        fs::path output;
        bool read;
    };
    for (const Case& c : {Case{folder / "scene.json", true}, Case{folder / "hard.json", true},
                          Case{folder / "plugin.dlt", true}, Case{folder / "new.png", false}}) {
        SCOPED_TRACE(c.output.string());
        RunOutputs outputs;
        std::string error;
        ASSERT_TRUE(outputs.Add(c.output, "--output", error));
        // CheckNoneIsRead returns true only when no output is a read file; plugin.dlt counts as
        // read because it is in the list passed in.
        EXPECT_EQ(outputs.CheckNoneIsRead(plugin, error), !c.read);
        if (c.read) {
            EXPECT_EQ(error, "--output names " + c.output.string() +
                                 ", a file this run reads; it is not overwritten");
        }
    }
}

// A file read whenever it is there is an input before it exists, however its path is spelt.
TEST_F(RunOutputsTest, AnOutputMayNotLieInAFolderTheRunReadsFrom) {
    fs::create_directories(folder / "settings" / "deep");
    struct Case {
        fs::path output;
        bool inside;
    };
    for (const Case& c : {Case{folder / "settings" / "lintra4.ini", true},
                          Case{folder / "lnk" / "settings" / "deep" / "new.ini", true},
                          Case{folder / "sub" / ".." / "settings" / "x.eps", true},
                          Case{folder / "settings2.eps", false}, Case{folder / "out.png", false}}) {
        SCOPED_TRACE(c.output.string());
        RunOutputs outputs;
        std::string error;
        ASSERT_TRUE(outputs.Add(c.output, "--output", error));
        // The settings folder is given through the link. settings2.eps shares the folder name as a
        // prefix of its own name but lies outside the folder, so it passes.
        EXPECT_EQ(outputs.CheckNoneIsIn(folder / "lnk" / "settings", "the settings folder", error),
                  !c.inside);
        if (c.inside) {
            EXPECT_NE(error.find("in the settings folder: a file this run reads"),
                      std::string::npos)
                << error;
        }
    }
}

// A name that a scene gives a file to write lies where the plug-in itself reaches it: a
// Windows path on the host's disks below the root, any other name with its backslashes as
// folder separators, from the output folder when relative.
TEST_F(RunOutputsTest, NamesOfFilesToWriteLieWhereThePluginReachesThem) {
    // Windows drive paths land under this root. A drive letter is upper-cased, a leading backslash
    // means drive C, and .. never climbs above the drive folder.
    host::SetFileSystemRoot(folder / "root");
    const fs::path out = folder / "pictures";
    struct Case {
        const char* name;
        fs::path file;
    };
    const Case cases[] = {
        {"lines.eps", out / "lines.eps"},
        {"out/lines.eps", out / "out" / "lines.eps"},
        {"out\\lines.eps", out / "out" / "lines.eps"},
        {"a\\..\\b.ln4", out / "b.ln4"},
        {"/abs/lines.eps", "/abs/lines.eps"},
        {"/abs\\sub\\lines.eps", "/abs/sub/lines.eps"},
        {"C:\\out\\lines.eps", folder / "root" / "C" / "out" / "lines.eps"},
        {"d:/out/lines.eps", folder / "root" / "D" / "out" / "lines.eps"},
        {"\\out\\lines.eps", folder / "root" / "C" / "out" / "lines.eps"},
        {"C:\\..\\..\\up.eps", folder / "root" / "C" / "up.eps"},
        // A closing separator keeps the name a folder's, whichever way it is spelt.
        {"adir/", out / "adir" / ""},
        {"adir\\", out / "adir" / ""},
        {"C:\\adir\\", folder / "root" / "C" / "adir" / ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lintrahost::OutputFileOnThisMachine(c.name, out), c.file);
    }
    // The root is reset so that later tests resolve Windows paths without it.
    host::SetFileSystemRoot({});
}

}  // namespace
