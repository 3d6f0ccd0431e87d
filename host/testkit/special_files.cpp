#include "host/testkit/special_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace host {

void MakeSpecialFile(const std::filesystem::path& path, SpecialFile kind) {
    std::filesystem::create_directories(path.parent_path());
    switch (kind) {
        case SpecialFile::Folder:
            std::filesystem::create_directory(path);
            break;
        case SpecialFile::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path << ": " << std::strerror(errno);
            break;
        case SpecialFile::EndlessDevice:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
    }
}

std::string SpecialFileName(SpecialFile kind) {
    switch (kind) {
        case SpecialFile::Folder:
            return "folder";
        case SpecialFile::Fifo:
            return "FIFO";
        case SpecialFile::EndlessDevice:
            return "/dev/zero";
    }
    return {};
}

}  // namespace host
