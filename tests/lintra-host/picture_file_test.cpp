/*
 * Exercises PictureFile, which writes a bitmap to a temporary file and puts it in place of the
 * output only when published: a published picture must replace the output, and every other ending
 * (stopping early, Ctrl-C, a failed write, a refused path) must leave the folder as it was. SetUp
 * gives each test a fresh folder, a striped bitmap and a cleared interrupt flag. TearDown removes
 * the handler, clears the flag and deletes the folder. Left lists what the folder holds, so any
 * stray temporary file fails the comparison. Tests that need a killed process or a failing write
 * run that part in a child through EXPECT_EXIT.
 */
#include "lintra-host/picture_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "host/render/bitmap.h"
#include "lintra-host/interrupt.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using lintrahost::PictureFile;
using FileNames = std::set<std::string>;

// Written to the output before a run, so comparing the output with it afterwards proves the output
// was not touched.
constexpr const char* OldText = "the picture of an earlier run";

class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the six X's in place, which is why the buffer is passed with data(). A
        // null result fails SetUp before any path is used.
        std::string pattern = (fs::temp_directory_path() / "lintra-host-picture-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        output = folder / "out.png";
        const BMM_Color_fl red{1.0f, 0.0f, 0.0f, 1.0f};
        // Paints every second column red (x = 0, 2, 4, 6 of the 8), so the picture is not one flat
        // colour.
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); x += 2)
                bitmap.PutPixels(x, y, 1, &red);
        }
        // A flag left raised by an earlier test would turn this test's publish into Interrupted.
        lintrahost::ClearInterrupted();
    }
    void TearDown() override {
        lintrahost::RemoveInterruptHandler();
        lintrahost::ClearInterrupted();
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    FileNames Left() const {
        // A set, so the comparison ignores the order in which the directory is listed.
        FileNames names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The temporary stream is flushed and closed at the end of the statement, before any picture
    // is made.
    void WriteOld() const { std::ofstream(output, std::ios::binary) << OldText; }
    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
    fs::path output;
    Bitmap bitmap{8, 6};
};

TEST_F(PictureFileTest, APublishedPictureReplacesTheOutputAndLeavesNothingElse) {
    // One round writes a new file and one writes over an existing picture; both must end with just
    // out.png.
    for (bool oldPicture : {false, true}) {
        SCOPED_TRACE(oldPicture ? "over an old picture" : "a new file");
        if (oldPicture) WriteOld();
        std::string error;
        auto picture = PictureFile::Create(output, error);
        ASSERT_TRUE(picture) << error;
        EXPECT_TRUE(picture->Write(bitmap, error)) << error;
        EXPECT_EQ(picture->PublishUnlessInterrupted(error), PictureFile::Outcome::Published)
            << error;
        // Destroys the picture before listing the folder, so whatever its destructor removes is
        // already gone.
        picture.reset();
        EXPECT_EQ(Left(), FileNames{"out.png"});
        // A PNG file starts with one non-text byte followed by the letters PNG.
        EXPECT_EQ(Read(output).substr(1, 3), "PNG");
        // The next round then starts either with no output or with the old one WriteOld puts back.
        fs::remove(output);
    }
}

// However far a run got, a picture that was not published leaves the folder as it was.
TEST_F(PictureFileTest, AnUnpublishedPictureLeavesTheOutputAsItWas) {
    enum class Stop { AfterCreate, AfterWrite, CtrlCBeforeWrite, CtrlCAfterWrite };
    for (Stop stop :
         {Stop::AfterCreate, Stop::AfterWrite, Stop::CtrlCBeforeWrite, Stop::CtrlCAfterWrite}) {
        for (bool oldPicture : {false, true}) {
            SCOPED_TRACE(testing::Message() << "stop " << static_cast<int>(stop)
                                            << (oldPicture ? ", over an old picture" : ""));
            fs::remove(output);
            if (oldPicture) WriteOld();
            // With the handler installed, a raised SIGINT only marks the run as interrupted and
            // the test goes on.
            lintrahost::InstallInterruptHandler();
            std::string error;
            auto picture = PictureFile::Create(output, error);
            ASSERT_TRUE(picture) << error;
            if (stop == Stop::CtrlCBeforeWrite) std::raise(SIGINT);
            if (stop != Stop::AfterCreate) {
                // Write is still expected to succeed after a Ctrl-C; only publishing looks at the
                // flag.
                EXPECT_TRUE(picture->Write(bitmap, error)) << error;
            }
            // The clean-up after the write: a Ctrl-C there still means no picture.
            if (stop == Stop::CtrlCAfterWrite) std::raise(SIGINT);
            if (stop == Stop::CtrlCBeforeWrite || stop == Stop::CtrlCAfterWrite) {
                EXPECT_EQ(picture->PublishUnlessInterrupted(error),
                          PictureFile::Outcome::Interrupted);
            }
            if (stop == Stop::AfterCreate) {
                // Nothing was written, so there is nothing to publish and the outcome is Failed
                // rather than Interrupted.
                EXPECT_EQ(picture->PublishUnlessInterrupted(error), PictureFile::Outcome::Failed);
            }
            picture.reset();
            // Whatever the stop, the destructor of an unpublished picture must have removed its
            // temporary file.
            EXPECT_EQ(Left(), oldPicture ? FileNames{"out.png"} : FileNames{});
            if (oldPicture) {
                EXPECT_EQ(Read(output), OldText);
            }
            // The next round installs the handler again and must start with the flag clear.
            lintrahost::RemoveInterruptHandler();
            lintrahost::ClearInterrupted();
        }
    }
}

TEST_F(PictureFileTest, RefusesAnOutputThatIsNotARegularFile) {
    fs::create_directory(folder / "folder");
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    WriteOld();
    // A link to a regular file is still refused, because the entry at the path is the link itself.
    fs::create_symlink(output, folder / "link");
    fs::create_symlink(folder / "nothing", folder / "dangling");
    struct Case {
        const char* name;
        const char* kind;
    };
    for (const Case& c : {Case{"folder", "a folder"}, Case{"pipe", "a named pipe"},
                          Case{"link", "a link"}, Case{"dangling", "a link"}}) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        // symlink_status does not follow links, so it records the kind of the entry itself;
        // checking it again afterwards proves Create neither replaced nor followed it.
        const fs::file_type before = fs::symlink_status(folder / name).type();
        std::string error;
        EXPECT_FALSE(PictureFile::Create(folder / name, error));
        EXPECT_EQ(error, (folder / name).string() + " is " + c.kind +
                             ", not a regular file; an output goes only to a new or a "
                             "regular file");
        EXPECT_EQ(fs::symlink_status(folder / name).type(), before);
    }
    // Every special entry is still there, and the regular file the link points to still holds its
    // old text.
    EXPECT_EQ(Left(), (FileNames{"out.png", "folder", "pipe", "link", "dangling"}));
    EXPECT_EQ(Read(output), OldText);
}

TEST_F(PictureFileTest, NamesTheMissingFolder) {
    std::string error;
    EXPECT_FALSE(PictureFile::Create(folder / "missing" / "out.png", error));
    EXPECT_EQ(error, "cannot write " + (folder / "missing" / "out.png").string() + ": the folder " +
                         (folder / "missing").string() + " does not exist");
    // A path ending in a slash is refused too; only the missing-folder message is checked above.
    EXPECT_FALSE(PictureFile::Create(folder / "sub/", error));
    EXPECT_EQ(Left(), FileNames{});
}

// A folder that exists and still makes no file says so, not that it is missing; the limit of
// output files is named as such.
TEST_F(PictureFileTest, SaysWhyNoFileCanBeMade) {
    std::string error;
    // /proc exists but takes no new file, so the message names the folder and the system's error
    // text rather than calling it missing.
    EXPECT_FALSE(PictureFile::Create("/proc/out.png", error));
    EXPECT_EQ(error,
              "cannot write /proc/out.png: the folder /proc takes no new file: No such "
              "file or directory");
    std::vector<std::unique_ptr<PictureFile>> pictures;
    // Keeps MaxFilesToRemoveOnKill pictures alive at once, so the next Create goes over the limit;
    // the expected message assumes that limit is 32.
    for (int i = 0; i < lintrahost::MaxFilesToRemoveOnKill; ++i) {
        pictures.push_back(PictureFile::Create(folder / (std::to_string(i) + ".png"), error));
        ASSERT_TRUE(pictures.back()) << error;
    }
    EXPECT_FALSE(PictureFile::Create(output, error));
    EXPECT_EQ(error, "cannot write " + output.string() +
                         ": too many output files: at most 32 are written in one run");
}

// Another writer (the plug-in's vector file) renames its own complete file onto the
// temporary one: that counts as written and goes in place; an untouched one does not.
TEST_F(PictureFileTest, AReplacedTemporaryFileIsPublishedAndAnUntouchedOneIsNot) {
    WriteOld();
    std::string error;
    auto picture = PictureFile::Create(output, error);
    ASSERT_TRUE(picture) << error;
    std::ofstream(folder / "new.eps", std::ios::binary) << "vector";
    // The rename replaces whatever file stood at the temporary path with the complete one.
    fs::rename(folder / "new.eps", picture->Temporary());
    // True because the file at the temporary path is no longer the one Create made.
    EXPECT_TRUE(picture->AdoptReplacedTemporary());
    EXPECT_EQ(picture->PublishUnlessInterrupted(error), PictureFile::Outcome::Published) << error;
    EXPECT_EQ(Read(output), "vector");

    WriteOld();
    auto untouched = PictureFile::Create(output, error);
    ASSERT_TRUE(untouched) << error;
    EXPECT_FALSE(untouched->AdoptReplacedTemporary());
    EXPECT_EQ(untouched->PublishUnlessInterrupted(error), PictureFile::Outcome::Failed);
    untouched.reset();
    EXPECT_EQ(Read(output), OldText);
    EXPECT_EQ(Left(), FileNames{"out.png"});
}

// In a child process: writes a picture of noise (some 16 KB of PNG) under a file-size limit
// far below its size, as a full disk would fail it, and exits with 3 after saying why. The
// limit leaves room for the message, which the death test also keeps in a file.
[[noreturn]] void WriteUnderASizeLimit(const fs::path& output) {
    Bitmap noise(64, 64);
    std::uint32_t state = 12345;
    for (int y = 0; y < noise.Height(); ++y) {
        for (int x = 0; x < noise.Width(); ++x) {
            // A linear congruential step that wraps modulo 2^32; the fixed seed gives the same
            // noise every run, and noise compresses poorly, so the PNG stays far above the limit.
            state = state * 1664525u + 1013904223u;
            const BMM_Color_fl pixel{(state >> 8 & 255) / 255.0f, (state >> 16 & 255) / 255.0f,
                                     (state >> 24) / 255.0f, 1.0f};
            noise.PutPixels(x, y, 1, &pixel);
        }
    }
    // Exit code 4 instead of 3 makes the test fail if the limit could not be set, rather than pass
    // for the wrong reason.
    const FileSizeLimit limit(1024);
    if (!limit.Applied()) std::exit(4);
    std::string error;
    auto picture = PictureFile::Create(output, error);
    // Write runs only if Create succeeded; if Create failed, error already holds its message.
    const bool written = picture && picture->Write(noise, error);
    // std::exit does not destroy locals, so the picture is reset here to let its destructor remove
    // the temporary file.
    picture.reset();
    std::fputs(error.c_str(), stderr);
    std::exit(written ? 0 : 3);
}

TEST_F(PictureFileTest, AFailedWriteLeavesTheOutputAsItWas) {
    WriteOld();
    // The regular expression is matched against what the child printed on stderr.
    EXPECT_EXIT(WriteUnderASizeLimit(output), ::testing::ExitedWithCode(3),
                "cannot write .*out.png: File too large");
    EXPECT_EQ(Left(), FileNames{"out.png"});
    EXPECT_EQ(Read(output), OldText);
}

// In a child process: two Ctrl-Cs once the picture is written but not yet in place.
void CtrlCTwiceAfterTheWrite(const fs::path& output, const Bitmap& bitmap) {
    lintrahost::InstallInterruptHandler();
    std::string error;
    auto picture = PictureFile::Create(output, error);
    if (!picture || !picture->Write(bitmap, error)) std::exit(1);
    // The first SIGINT only raises the flag; the second must end the process, and if it does not,
    // the function returns and the death test fails.
    std::raise(SIGINT);
    std::raise(SIGINT);
}

// The second Ctrl-C ends the program at once, with no destructor run; its handler removes
// the temporary file.
TEST_F(PictureFileTest, ASecondCtrlCLeavesNoTemporaryFile) {
    EXPECT_EXIT(CtrlCTwiceAfterTheWrite(output, bitmap), ::testing::KilledBySignal(SIGINT), "");
    // No destructor ran in the child, so only the handler can have removed the temporary file.
    EXPECT_EQ(Left(), FileNames{});
}

// The main picture and a render element's: published together, or neither.
TEST_F(PictureFileTest, SeveralPicturesArePublishedTogetherOrNotAtAll) {
    const fs::path element = folder / "element.png";
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "the element's path became a folder" : "both paths free");
        std::string error;
        auto main = PictureFile::Create(output, error);
        auto other = PictureFile::Create(element, error);
        ASSERT_TRUE(main && other) << error;
        ASSERT_TRUE(main->Write(bitmap, error) && other->Write(bitmap, error)) << error;
        // Both pictures are already written; the folder now at the element's path is what makes
        // its publish fail.
        if (blocked) fs::create_directory(element);
        std::vector<PictureFile*> both{main.get(), other.get()};
        // All or nothing: when the element cannot go in place, the main picture is not published
        // either.
        EXPECT_EQ(PictureFile::PublishAllUnlessInterrupted(both, error),
                  blocked ? PictureFile::Outcome::Failed : PictureFile::Outcome::Published);
        main.reset();
        other.reset();
        EXPECT_EQ(Left(),
                  blocked ? FileNames{"element.png"} : (FileNames{"element.png", "out.png"}));
        EXPECT_EQ(fs::is_directory(element), blocked);
        // fs::remove also deletes an empty folder, so both rounds end with an empty folder.
        fs::remove(output);
        fs::remove(element);
    }
}

// In a child process: two Ctrl-Cs once two pictures are written but not yet in place.
void CtrlCTwiceAfterTwoWrites(const fs::path& folder, const Bitmap& bitmap) {
    lintrahost::InstallInterruptHandler();
    std::string error;
    auto first = PictureFile::Create(folder / "a.png", error);
    auto second = PictureFile::Create(folder / "b.png", error);
    if (!first || !second || !first->Write(bitmap, error) || !second->Write(bitmap, error))
        std::exit(1);
    std::raise(SIGINT);
    std::raise(SIGINT);
}

TEST_F(PictureFileTest, ASecondCtrlCRemovesEveryTemporaryFile) {
    EXPECT_EXIT(CtrlCTwiceAfterTwoWrites(folder, bitmap), ::testing::KilledBySignal(SIGINT), "");
    // Two pictures were pending when the child was killed, and the handler removed both temporary
    // files.
    EXPECT_EQ(Left(), FileNames{});
}

}  // namespace
