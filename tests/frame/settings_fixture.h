#pragma once
// The host fixture for the settings tests: each test starts from a reset host with its
// own root folder (the Windows paths of the test map below it) and with the frame's
// folder and language caches forgotten.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/folders.h"
#include "frame/language.h"
#include "host/core/interface.h"
#include "host/os/file_system.h"
#include "host/testkit/host_fixture.h"
#include "tests/frame/language_reset.h"

class SettingsFixture : public host::HostFixture {
protected:
    void SetUp() override {
        // The test program's own root comes back afterwards, for the tests that run on
        // the program-wide plug-in environment.
        previousRoot = host::FileSystemRoot();
        // The host makes its main window on first request; make it before the fixture
        // counts the live windows, so a message box does not count as a window left.
        GetCOREInterface()->GetMAXHWnd();
        HostFixture::SetUp();
        std::filesystem::create_directories(host::MapPath(L"C:\\"));
    }
    void TearDown() override {
        ForgetFrameCaches();
        HostFixture::TearDown();
        host::SetFileSystemRoot(previousRoot);
    }
    void ResetHost() override {
        HostFixture::ResetHost();
        ForgetFrameCaches();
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

private:
    static void ForgetFrameCaches() {
        FreeFolderPaths();
        ResetLanguageForTesting();
    }
    std::filesystem::path previousRoot;
};
