#include "frame/settings_file.h"

#include <gtest/gtest.h>

#include <string>

#include "host/os/file_system.h"
#include "host/testkit/non_regular_files.h"
#include "tests/frame/settings_fixture.h"

namespace {

class SettingsFileTest : public SettingsFixture {
protected:
    static constexpr const wchar_t* File = L"C:\\Presets\\list.txt";
};

TEST_F(SettingsFileTest, ReadsAWholeFileUpToTheCap) {
    struct Case {
        const char* name;
        const char* content;  // null: no file
        std::size_t cap;
        SettingsFileRead result;
        std::string bytes;  // after the read, from "old" before it
    };
    for (const Case& c :
         {Case{"file", "[A]\r\nx = 1\r\n", 64, SettingsFileRead::Read, "[A]\r\nx = 1\r\n"},
          Case{"empty file", "", 64, SettingsFileRead::Read, ""},
          Case{"at the cap", "12345678", 8, SettingsFileRead::Read, "12345678"},
          Case{"over the cap", "123456789", 8, SettingsFileRead::Failed, "old"},
          Case{"no file", nullptr, 64, SettingsFileRead::Missing, "old"}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(host::MapPath(File));
        if (c.content != nullptr) WriteBytes(File, c.content);
        std::string bytes = "old";
        EXPECT_EQ(ReadSettingsFile(File, bytes, c.cap), c.result);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST_F(SettingsFileTest, WhatIsNotAFileFailsWithoutHanging) {
    for (host::NonRegularFile kind : host::NonRegularFiles) {
        SCOPED_TRACE(host::NonRegularFileName(kind));
        host::MakeNonRegularFile(host::MapPath(File), kind);
        std::string bytes = "old";
        EXPECT_EQ(ReadSettingsFile(File, bytes), SettingsFileRead::Failed);
        EXPECT_EQ(bytes, "old");
        std::filesystem::remove(host::MapPath(File));
    }
    std::string bytes;
    EXPECT_EQ(ReadSettingsFile(L"", bytes), SettingsFileRead::Failed);
    EXPECT_EQ(ReadSettingsFile(nullptr, bytes), SettingsFileRead::Failed);
}

}  // namespace
