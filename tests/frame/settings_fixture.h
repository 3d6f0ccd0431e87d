#pragma once
// A fresh host for each settings test: its own temporary root folder (the Windows paths
// of the test map below it), an empty registry, no message boxes, the host's defaults
// (not quiet, English) and the frame's folder and language caches forgotten.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "frame/folders.h"
#include "frame/language.h"
#include "host/core/interface.h"
#include "host/os/file_system.h"
#include "host/os/registry.h"
#include "host/win/message_box.h"

class SettingsFixture : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("lnt4_settings_" + std::to_string(::getpid()) + "_" + info->test_suite_name() +
                "_" + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        previousRoot = host::FileSystemRoot();
        host::SetFileSystemRoot(root);
        std::filesystem::create_directories(host::MapPath(L"C:\\"));
        ResetHost();
    }
    void TearDown() override {
        ResetHost();
        host::SetFileSystemRoot(previousRoot);
        std::filesystem::remove_all(root);
    }

    static std::string ReadBytes(const std::wstring& windowsPath) {
        std::ifstream in(host::MapPath(windowsPath), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const std::wstring& windowsPath, const std::string& bytes) {
        const std::filesystem::path path = host::MapPath(windowsPath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path root;

private:
    static void ResetHost() {
        FreeFolderPaths();
        ResetLanguageForTesting();
        host::ClearRegistry();
        host::ClearMessageBoxes();
        host::ResetCore();
    }
    std::filesystem::path previousRoot;
};
