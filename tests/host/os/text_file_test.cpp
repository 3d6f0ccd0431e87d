#include "host/os/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/testkit/non_regular_files.h"
#include "temp_root.h"

namespace {

class TextFileTest : public TempRootTest {
protected:
    void SetUp() override {
        TempRootTest::SetUp();
        std::filesystem::create_directories(root / "C" / "Out");
    }
};

TEST_F(TextFileTest, TextModeWritesCrLf) {
    for (const wchar_t* mode : {L"wt", L"w"}) {
        SCOPED_TRACE(mode);
        FILE* file = _wfopen(L"C:\\Out\\a.txt", mode);
        ASSERT_NE(file, nullptr);
        std::fputs("[Soft]\n", file);
        std::fputs("width = 1.500000\n", file);
        std::fwrite("x\ny", 1, 3, file);
        EXPECT_EQ(std::fclose(file), 0);
        EXPECT_EQ(ReadRaw("C/Out/a.txt"), "[Soft]\r\nwidth = 1.500000\r\nx\r\ny");
    }
}

TEST_F(TextFileTest, ExclusiveModeMakesOnlyANewFile) {
    WriteRaw("C/Out/old.txt", "old");
    std::filesystem::create_symlink("old.txt", root / "C" / "Out" / "link.txt");
    for (const wchar_t* path : {L"C:\\Out\\old.txt", L"C:\\Out\\link.txt"}) {
        errno = 0;
        EXPECT_EQ(_wfopen(path, L"wtx"), nullptr);
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(ReadRaw("C/Out/old.txt"), "old");
    EXPECT_EQ(_wfopen(L"C:\\Out\\new.txt", L"rx"), nullptr);
    FILE* file = _wfopen(L"C:\\Out\\new.txt", L"wtx");
    ASSERT_NE(file, nullptr);
    std::fputs("a\n", file);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(ReadRaw("C/Out/new.txt"), "a\r\n");
}

TEST_F(TextFileTest, LongOutputIsConvertedAcrossBufferBoundaries) {
    FILE* file = _wfopen(L"C:\\Out\\long.txt", L"wt");
    ASSERT_NE(file, nullptr);
    const std::string lines(5000, '\n');
    std::fwrite(lines.data(), 1, lines.size(), file);
    std::fclose(file);
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += "\r\n";
    EXPECT_EQ(ReadRaw("C/Out/long.txt"), expected);
}

// Text modes write LF as CR LF, "w" truncates and "a" appends; a binary mode writes the bytes
// as they are. The path is found whatever its case.
TEST_F(TextFileTest, WritesAsItsModeSays) {
    struct Case {
        const char* name;
        const char* before;  // the file's bytes before, null for none
        const char* file;    // below the root, as it is on disk
        const wchar_t* path;
        const wchar_t* mode;
        const char* expected;
    };
    const Case cases[] = {
        {"text, truncated, found without case", "old old old\r\n", "C/Out/Existing.TXT",
         L"c:\\out\\existing.txt", L"wt", "a\r\nb\r\n"},
        {"text, appended", "first\r\n", "C/Out/log.txt", L"C:\\Out\\log.txt", L"at",
         "first\r\na\r\nb\r\n"},
        {"binary", nullptr, "C/Out/b.bin", L"C:\\Out\\b.bin", L"wb", "a\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) WriteRaw(c.file, c.before);
        FILE* file = _wfopen(c.path, c.mode);
        ASSERT_NE(file, nullptr);
        std::fputs("a\nb\n", file);
        std::fclose(file);
        EXPECT_EQ(ReadRaw(c.file), c.expected);
    }
}

TEST_F(TextFileTest, TextModeReadsCrLfAsLf) {
    WriteRaw("C/Out/in.txt", "a\r\nb\nc\rd\r\n\r");
    FILE* file = _wfopen(L"C:\\Out\\in.txt", L"rt");
    ASSERT_NE(file, nullptr);
    std::string text;
    char buffer[3];  // small reads so a CR LF pair can straddle two of them
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    EXPECT_EQ(text, "a\nb\nc\rd\n\r");
}

TEST_F(TextFileTest, RefusesBadModesAndMissingFolders) {
    EXPECT_EQ(_wfopen(L"C:\\Out\\x.txt", L"q"), nullptr);
    EXPECT_EQ(_wfopen(L"C:\\Out\\x.txt", L"w+"), nullptr);  // text update is not offered
    EXPECT_EQ(_wfopen(L"C:\\Out\\x.txt", L"wt, ccs=UTF-8"), nullptr);
    EXPECT_EQ(_wfopen(L"C:\\Missing\\x.txt", L"wt"), nullptr);
    EXPECT_EQ(_wfopen(L"C:\\Out\\none.txt", L"rt"), nullptr);
    EXPECT_EQ(_wfopen(nullptr, L"wt"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(root / "C/Out/x.txt"));
}

TEST_F(TextFileTest, OnlyFilesOpenAsWindowsOpensThem) {
    // A folder fails with EACCES, as on Windows; a FIFO or device below the root does the
    // same rather than block or read forever.
    for (host::NonRegularFile kind : host::NonRegularFiles) {
        SCOPED_TRACE(host::NonRegularFileName(kind));
        host::MakeNonRegularFile(root / "C/Out/special.ini", kind);
        for (const wchar_t* mode : {L"r", L"rb", L"rt", L"w", L"wt", L"a", L"r+b", L"w+b"}) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(mode)));
            errno = 0;
            EXPECT_EQ(_wfopen(L"C:\\Out\\special.ini", mode), nullptr);
            EXPECT_EQ(errno, EACCES);
        }
        EXPECT_EQ(std::filesystem::is_directory(root / "C/Out/special.ini"),
                  kind == host::NonRegularFile::Folder);
        std::filesystem::remove(root / "C/Out/special.ini");
    }
    errno = 0;
    EXPECT_EQ(_wfopen(L"C:\\Out\\none.txt", L"rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
