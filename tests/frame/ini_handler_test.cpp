#include "frame/ini_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/folders.h"
#include "frame/mem_ini_handler.h"
#include "host/os/profile.h"
#include "tests/frame/settings_fixture.h"

namespace {

class IniHandlerTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        std::filesystem::create_directories(host::MapPath(L"C:\\Configs"));
    }
    IniHandler ini{L"C:\\Configs\\", L"\\test.ini"};
};

TEST_F(IniHandlerTest, PathJoinsFolderAndFileNameOrStaysEmpty) {
    EXPECT_EQ(std::wstring(ini.GetPath()), L"C:\\Configs\\\\test.ini");
    EXPECT_FALSE(IniHandler().HasPath());
    EXPECT_FALSE(IniHandler(nullptr, L"\\a.ini").HasPath());
    EXPECT_FALSE(IniHandler(L"C:\\Configs", nullptr).HasPath());
    EXPECT_FALSE(IniHandler(L"", L"\\a.ini").HasPath());

    // 1023 characters fit; one more is refused rather than cut into another file's path.
    const std::wstring folder = L"C:\\" + std::wstring(1014, L'd');
    EXPECT_TRUE(IniHandler(folder.c_str(), L"\\a.ini").HasPath());
    EXPECT_FALSE(IniHandler(folder.c_str(), L"\\ab.ini").HasPath());
    IniHandler pathless;
    wchar_t buffer[8] = L"junk";
    EXPECT_EQ(pathless.WriteString(L"S", L"k", L"v"), FALSE);
    EXPECT_EQ(pathless.ReadString(L"S", L"k", buffer, 8), FALSE);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST_F(IniHandlerTest, FileBackedReadIgnoresLetterCaseUnlikeTheInMemoryOne) {
    MemIniHandler memory;
    for (IniHandler* handler : {&ini, static_cast<IniHandler*>(&memory)}) {
        ASSERT_EQ(handler->WriteString(L"General", L"Language", L"1041"), TRUE);
    }
    wchar_t buffer[IniTextBufferSize];
    EXPECT_EQ(ini.ReadString(L"GENERAL", L"language", buffer, IniTextBufferSize), TRUE);
    EXPECT_EQ(std::wstring(buffer), L"1041");
    EXPECT_EQ(memory.ReadString(L"GENERAL", L"language", buffer, IniTextBufferSize), FALSE);
}

TEST_F(IniHandlerTest, EmptyValueReadsAsMissing) {
    ASSERT_EQ(ini.WriteString(L"S", L"empty", L""), TRUE);
    wchar_t buffer[IniTextBufferSize] = L"junk";
    EXPECT_EQ(ini.ReadString(L"S", L"empty", buffer, IniTextBufferSize), FALSE);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST_F(IniHandlerTest, TypedWritersUseTheirTextForms) {
    WriteIniInt(ini, L"S", L"int", -42);
    WriteIniUInt(ini, L"S", L"uint", 4294967295u);
    WriteIniUIntPair(ini, L"S", L"pair", 0x58BE6864u, 0x373456EBu);
    WriteIniFloat(ini, L"S", L"float", 0.5f);
    WriteIniColor(ini, L"S", L"color", Color(1.0f, 0.25f, 0.0f));
    WriteIniString(ini, L"S", L"string", L"text \u65e5\u672c");
    EXPECT_EQ(ReadBytes(ini.GetPath()),
              "[S]\r\nint=-42\r\nuint=4294967295\r\npair=1488873572 926177003\r\n"
              "float=0.500000\r\ncolor=1.000000 0.250000 0.000000\r\n"
              "string=text \xe6\x97\xa5\xe6\x9c\xac\r\n");
}

TEST_F(IniHandlerTest, TypedReadersReadBackWhatWasWritten) {
    WriteIniInt(ini, L"S", L"int", -42);
    WriteIniUIntPair(ini, L"S", L"pair", 7u, 9u);
    WriteIniFloat(ini, L"S", L"float", 0.125f);
    WriteIniColor(ini, L"S", L"color", Color(1.0f, 0.25f, 0.5f));
    int i = 0;
    unsigned a = 0, b = 0;
    float f = 0.0f;
    Color c;
    EXPECT_EQ(ReadIniInt(ini, L"S", L"int", i), TRUE);
    EXPECT_EQ(ReadIniUIntPair(ini, L"S", L"pair", a, b), TRUE);
    EXPECT_EQ(ReadIniFloat(ini, L"S", L"float", f), TRUE);
    EXPECT_EQ(ReadIniColor(ini, L"S", L"color", c), TRUE);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 9u);
    EXPECT_EQ(f, 0.125f);
    EXPECT_EQ(c, Color(1.0f, 0.25f, 0.5f));
}

TEST_F(IniHandlerTest, ReadersLeaveTheTargetWhenMissingOrNotANumber) {
    ini.WriteString(L"S", L"text", L"abc");
    ini.WriteString(L"S", L"short", L"1 2");
    int i = 5;
    unsigned u = 6, a = 1, b = 2;
    float f = 7.0f;
    Color c(1, 2, 3);
    EXPECT_EQ(ReadIniInt(ini, L"S", L"missing", i), FALSE);
    EXPECT_EQ(ReadIniUInt(ini, L"S", L"missing", u), FALSE);
    EXPECT_EQ(ReadIniInt(ini, L"S", L"text", i), TRUE);
    EXPECT_EQ(ReadIniFloat(ini, L"S", L"text", f), TRUE);
    EXPECT_EQ(ReadIniUIntPair(ini, L"S", L"text", a, b), TRUE);
    EXPECT_EQ(ReadIniColor(ini, L"S", L"short", c), TRUE);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(u, 6u);
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, Color(1, 2, 3));
}

TEST_F(IniHandlerTest, LongValuesAndKeysAreCutTo127Characters) {
    const std::wstring longText(200, L'x');
    WriteIniString(ini, L"S", L"long", longText.c_str());
    wchar_t buffer[IniTextBufferSize];
    EXPECT_EQ(ReadIniString(ini, L"S", L"long", buffer, IniTextBufferSize), TRUE);
    EXPECT_EQ(std::wstring(buffer), std::wstring(127, L'x'));
    EXPECT_EQ(CutToIniText(longText), std::wstring(127, L'x'));
    EXPECT_EQ(CutToIniText(L"short"), L"short");
}

TEST_F(IniHandlerTest, NodeNameWriterWritesNothingWithoutANode) {
    EXPECT_EQ(WriteIniNodeName(ini, L"S", L"node", nullptr), TRUE);
    wchar_t buffer[IniTextBufferSize];
    EXPECT_EQ(ini.ReadString(L"S", L"node", buffer, IniTextBufferSize), FALSE);
}

TEST_F(IniHandlerTest, MainSettingsFileLiesInTheProductFolder) {
    LintraIni settings;
    EXPECT_EQ(std::wstring(settings.GetPath()),
              L"C:\\Users\\Public\\Documents\\QUOLT\\Lintra 4 for 3ds Max\\\\lintra4.ini");
    ASSERT_EQ(WriteIniInt(settings, L"Material", L"legacyViewportMode", 1), TRUE);
    int mode = 0;
    LintraIni fresh;
    EXPECT_EQ(ReadIniInt(fresh, L"Material", L"legacyViewportMode", mode), TRUE);
    EXPECT_EQ(mode, 1);
}

}  // namespace
