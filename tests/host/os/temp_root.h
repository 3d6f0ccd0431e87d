#pragma once
// A fresh folder per test that serves as the file-system root of the stand-in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/os/file_system.h"

class TempRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lintra-host-os-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        host::SetFileSystemRoot(root);
    }
    void TearDown() override {
        host::ResetFileSystem();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // Writes bytes to a file below the root, creating its folders.
    void WriteRaw(const std::filesystem::path& relative, const std::string& bytes) {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream out(root / relative, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string ReadRaw(const std::filesystem::path& relative) {
        std::ifstream in(root / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path root;
};
