#include "host/testkit/non_regular_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace host {

void MakeNonRegularFile(const std::filesystem::path& path, NonRegularFile kind) {
    std::filesystem::create_directories(path.parent_path());
    switch (kind) {
        case NonRegularFile::Folder:
            std::filesystem::create_directory(path);
            break;
        case NonRegularFile::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path << ": " << std::strerror(errno);
            break;
        case NonRegularFile::EndlessDevice:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
    }
}

std::string NonRegularFileName(NonRegularFile kind) {
    switch (kind) {
        case NonRegularFile::Folder:
            return "folder";
        case NonRegularFile::Fifo:
            return "FIFO";
        case NonRegularFile::EndlessDevice:
            return "/dev/zero";
    }
    return {};
}

}  // namespace host
