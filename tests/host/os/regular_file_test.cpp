#include "host/os/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/testkit/non_regular_files.h"
#include "temp_root.h"

namespace {

using host::FileFault;

class RegularFileTest : public TempRootTest {};

TEST_F(RegularFileTest, ReadsAWholeFileUpToItsCap) {
    WriteRaw("ten.txt", "0123456789");
    WriteRaw("empty.txt", "");
    struct Case {
        const char* name;
        std::uint64_t cap;
        FileFault fault;
        std::string bytes;  // after the read, from "old" before it
        std::string why;
    };
    for (const Case& c : {Case{"ten.txt", 10, FileFault::None, "0123456789", ""},
                          Case{"ten.txt", 9, FileFault::TooLarge, "old", "is larger than 9 bytes"},
                          Case{"empty.txt", 0, FileFault::None, "", ""},
                          Case{"absent.txt", 10, FileFault::Missing, "old", "no such file"}}) {
        SCOPED_TRACE(testing::Message() << c.name << " cap " << c.cap);
        std::string bytes = "old";
        std::string why;
        EXPECT_EQ(host::ReadRegularFile(root / c.name, c.cap, bytes, why), c.fault);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(why, c.why);
    }
}

TEST_F(RegularFileTest, CapHoldsForAFileLongerThanItsStatedSize) {
    // Files under /proc state a size of 0 and hold more: only the read itself can stop.
    std::string bytes = "old";
    std::string why;
    EXPECT_EQ(host::ReadRegularFile("/proc/self/status", 16, bytes, why), FileFault::TooLarge);
    EXPECT_EQ(bytes, "old");
    EXPECT_EQ(host::ReadRegularFile("/proc/self/status", host::MiB, bytes, why), FileFault::None);
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
    for (host::NonRegularFile kind : host::NonRegularFiles) {
        SCOPED_TRACE(host::NonRegularFileName(kind));
        const std::filesystem::path path = root / ("odd" + std::to_string(static_cast<int>(kind)));
        host::MakeNonRegularFile(path, kind);
        const bool folder = kind == host::NonRegularFile::Folder;
        std::string bytes = "old";
        std::string why;
        EXPECT_EQ(host::ReadRegularFile(path, host::MiB, bytes, why),
                  folder ? FileFault::Folder : FileFault::NotRegular);
        EXPECT_EQ(bytes, "old");
        EXPECT_EQ(why, folder ? "is a folder, not a file" : "is not a regular file");

        // Opened for writing: a FIFO without a reader, a device, a folder.
        for (int flags : {O_WRONLY | O_CREAT | O_TRUNC, O_RDWR, O_WRONLY | O_APPEND}) {
            FileFault fault = FileFault::None;
            EXPECT_FALSE(host::OpenRegularFile(path, flags, fault));
            EXPECT_EQ(fault, folder ? FileFault::Folder : FileFault::NotRegular) << flags;
        }
    }
}

TEST_F(RegularFileTest, AFifoWithAReaderIsRefusedForWriting) {
    const std::filesystem::path path = root / "pipe";
    host::MakeNonRegularFile(path, host::NonRegularFile::Fifo);
    host::FileHandle reader(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_TRUE(reader);
    FileFault fault = FileFault::None;
    EXPECT_FALSE(host::OpenRegularFile(path, O_WRONLY | O_TRUNC, fault));
    EXPECT_EQ(fault, FileFault::NotRegular);
}

TEST_F(RegularFileTest, OpensAndCreatesRegularFilesForWriting) {
    FileFault fault = FileFault::Missing;
    host::FileHandle file = host::OpenRegularFile(root / "new.txt", O_WRONLY | O_CREAT, fault);
    ASSERT_TRUE(file);
    EXPECT_EQ(fault, FileFault::None);
    EXPECT_EQ(::write(file.Get(), "x", 1), 1);
    // Blocking again once opened, so writes are never cut short with EAGAIN.
    EXPECT_EQ(::fcntl(file.Get(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(ReadRaw("new.txt"), "x");
}

TEST_F(RegularFileTest, FilesOpenedToReadAreKnownByIdentity) {
    host::ForgetFilesOpenedToRead();
    WriteRaw("read.txt", "r");
    WriteRaw("written.txt", "w");
    std::filesystem::create_symlink("read.txt", root / "link.txt");
    host::FileFault fault = host::FileFault::None;
    EXPECT_TRUE(host::OpenRegularFile(root / "link.txt", O_RDONLY, fault));
    EXPECT_TRUE(host::OpenRegularFile(root / "written.txt", O_WRONLY, fault));
    const auto read = host::IdentityOf(root / "read.txt");
    const auto written = host::IdentityOf(root / "written.txt");
    ASSERT_TRUE(read && written);
    EXPECT_TRUE(host::WasOpenedToRead(*read));
    EXPECT_FALSE(host::WasOpenedToRead(*written));
    EXPECT_FALSE(host::IdentityOf(root / "absent.txt"));
    host::ForgetFilesOpenedToRead();
    EXPECT_FALSE(host::WasOpenedToRead(*read));
}

}  // namespace
