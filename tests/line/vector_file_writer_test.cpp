#include "line/vector_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/base/debug_output.h"
#include "tests/host/os/temp_root.h"
#include "tests/support/file_size_limit.h"

namespace vector_file_writer_test {

namespace fs = std::filesystem;

constexpr const char* Old = "the file as it was\n";

// Writes below a fresh stand-in root, capturing the debug output.
class VectorFileWriterTest : public TempRootTest {
protected:
    void SetUp() override {
        TempRootTest::SetUp();
        fs::create_directories(root / "C" / "out");
        host::CaptureDebugOutput();
    }
    void TearDown() override {
        host::ResetDebugOutput();
        TempRootTest::TearDown();
    }

    // What is in the folder besides `keep`: a temporary file left behind.
    std::vector<std::string> Others(const std::vector<std::string>& keep) {
        std::vector<std::string> others;
        for (const fs::directory_entry& entry : fs::directory_iterator(root / "C" / "out")) {
            const std::string name = entry.path().filename().string();
            if (std::find(keep.begin(), keep.end(), name) == keep.end()) others.push_back(name);
        }
        return others;
    }

    std::string Said() {
        std::string said;
        for (const std::string& record : host::DebugOutputRecords())
            said += record;
        return said;
    }
};

TEST_F(VectorFileWriterTest, ReplacesAFileWholeInTextMode) {
    WriteRaw("C/out/lines.eps", Old);
    EXPECT_EQ(WriteVectorFile(L"C:\\out\\lines.eps", "a\nb\n"), VectorWriteResult::Written);
    EXPECT_EQ(ReadRaw("C/out/lines.eps"), "a\r\nb\r\n");
    EXPECT_EQ(WriteVectorFile(L"C:\\out\\new.eps", "c\n"), VectorWriteResult::Written);
    EXPECT_EQ(ReadRaw("C/out/new.eps"), "c\r\n");
    EXPECT_TRUE(Others({"lines.eps", "new.eps"}).empty());
    EXPECT_EQ(Said(), "");
}

TEST_F(VectorFileWriterTest, RefusesWhatIsNotARegularFileAndTouchesNothing) {
    WriteRaw("C/out/victim.txt", Old);
    fs::create_symlink("victim.txt", root / "C" / "out" / "link.eps");
    fs::create_directory(root / "C" / "out" / "folder.eps");
    for (const wchar_t* path : {L"C:\\out\\link.eps", L"C:\\out\\folder.eps"}) {
        host::ResetDebugOutput();
        host::CaptureDebugOutput();
        EXPECT_EQ(WriteVectorFile(path, "text\n"), VectorWriteResult::OpenFailed);
        EXPECT_NE(Said().find("it is not a regular file"), std::string::npos) << Said();
    }
    EXPECT_EQ(ReadRaw("C/out/victim.txt"), Old);
    EXPECT_TRUE(fs::is_symlink(root / "C" / "out" / "link.eps"));
    EXPECT_TRUE(Others({"victim.txt", "link.eps", "folder.eps"}).empty());
}

TEST_F(VectorFileWriterTest, FailuresNameThePathAndTheReason) {
    struct Case {
        const wchar_t* path;
        VectorWriteResult result;
        const char* said;
    };
    const Case cases[] = {
        {L"C:\\missing\\x.eps", VectorWriteResult::OpenFailed,
         "Lintra: cannot open the vector file C:\\missing\\x.eps: its folder does not exist"},
        {L"", VectorWriteResult::OpenFailed, "Lintra: cannot open the vector file : no file name"},
    };
    for (const Case& c : cases) {
        host::ResetDebugOutput();
        host::CaptureDebugOutput();
        EXPECT_EQ(WriteVectorFile(c.path, "text\n"), c.result);
        EXPECT_EQ(Said(), std::string(c.said) + "\n");
    }
    EXPECT_FALSE(fs::exists(root / "C" / "missing"));
}

// A write that fails on the way (here a file-size limit far below the text) leaves the
// file there as it was and no temporary file.
TEST_F(VectorFileWriterTest, FailedWriteLeavesTheOldFile) {
    WriteRaw("C/out/lines.eps", Old);
    {
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Applied());
        EXPECT_EQ(WriteVectorFile(L"C:\\out\\lines.eps", std::string(100000, 'x')),
                  VectorWriteResult::WriteFailed);
    }
    EXPECT_EQ(Said(), "Lintra: cannot write the vector file C:\\out\\lines.eps: File too large\n");
    EXPECT_EQ(ReadRaw("C/out/lines.eps"), Old);
    EXPECT_TRUE(Others({"lines.eps"}).empty());
}

}  // namespace vector_file_writer_test
