#include "host/os/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/base/system.h"
#include "host/os/regular_file.h"
#include "host/testkit/non_regular_files.h"
#include "temp_root.h"

namespace {

constexpr const wchar_t* IniPath = L"C:\\Data\\test.ini";
const std::filesystem::path IniFile = "C/Data/test.ini";

class ProfileTest : public TempRootTest {
protected:
    void SetUp() override {
        TempRootTest::SetUp();
        std::filesystem::create_directories(root / "C" / "Data");
    }

    std::wstring Read(const wchar_t* section, const wchar_t* key, const wchar_t* def = L"",
                      DWORD size = 256, DWORD* answer = nullptr) {
        std::vector<wchar_t> buffer(size + 1, L'#');
        DWORD n = GetPrivateProfileStringW(section, key, def, buffer.data(), size, IniPath);
        if (answer) *answer = n;
        return std::wstring(buffer.data(), n);
    }

    // A double-NUL list as its items.
    static std::vector<std::wstring> Items(const std::vector<wchar_t>& buffer) {
        std::vector<std::wstring> items;
        for (const wchar_t* p = buffer.data(); *p; p += items.back().size() + 1)
            items.push_back(p);
        return items;
    }
};

TEST_F(ProfileTest, LooksUpWithoutCaseAndTrimsBlanks) {
    WriteRaw(
        IniFile,
        "[General]\r\n  Language =  1041  \r\nEmpty=\r\n[Material]\r\nlegacyViewportMode=1\r\n");
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* def;
        std::wstring expected;
    };
    for (const Case& c :
         {Case{L"General", L"Language", L"", L"1041"}, Case{L"GENERAL", L"language", L"", L"1041"},
          Case{L"material", L"LEGACYVIEWPORTMODE", L"", L"1"},
          Case{L"General", L"Empty", L"x", L""},  // present but empty
          Case{L"General", L"Missing", L"", L""}, Case{L"General", L"Missing", L"dflt  ", L"dflt"},
          Case{L"General", L"Missing", nullptr, L""}, Case{L"Nothing", L"Language", L"", L""},
          Case{L"Material", L"Language", L"", L""}}) {
        SCOPED_TRACE(std::wstring(c.section) + L"/" + c.key);
        EXPECT_EQ(Read(c.section, c.key, c.def), c.expected);
    }
}

TEST_F(ProfileTest, MissingFileReadsAsEmpty) {
    EXPECT_EQ(Read(L"General", L"Language", L"0"), L"0");
    std::vector<wchar_t> buffer(16, L'#');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer.data(), 16, L"C:\\None\\x.ini"), 0u);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(GetPrivateProfileSectionW(L"General", buffer.data(), 16, IniPath), 0u);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_FALSE(std::filesystem::exists(root / IniFile));
}

TEST_F(ProfileTest, ReadFaultThrowsForItsFileNameOnlyUntilSwitchedOff) {
    WriteRaw(IniFile, "[General]\r\nLanguage=1041\r\n");
    host::SetProfileReadThrowsFor(L"TEST.INI");
    EXPECT_THROW(Read(L"General", L"Language"), std::bad_alloc);
    EXPECT_THROW(WritePrivateProfileStringW(L"General", L"Language", L"1", IniPath),
                 std::bad_alloc);
    std::vector<wchar_t> buffer(16, L'#');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer.data(), 16, L"C:\\Data\\other.ini"), 0u);
    host::SetProfileReadThrowsFor(L"");
    EXPECT_EQ(Read(L"General", L"Language"), L"1041");
}

TEST_F(ProfileTest, ReadsLfOnlyFilesAndUtf8) {
    WriteRaw(IniFile, "[Presets]\nname=\xE7\xB7\x9A\xF0\x9F\x98\x80\nnext=2");
    EXPECT_EQ(Read(L"Presets", L"name"), L"\u7DDA\U0001F600");
    EXPECT_EQ(Read(L"Presets", L"next"), L"2");
}

TEST_F(ProfileTest, ListsSectionsAndEntriesInFileOrder) {
    WriteRaw(IniFile,
             "; lead\r\n[Soft]\r\n  a  =  1 \r\nb=\r\n  loose line \r\nc=3\r\n\r\n"
             "[ Hard ]\r\nx=y=z\r\n[soft]\r\na=9\r\n");
    std::vector<wchar_t> names(64, L'#');
    DWORD n = GetPrivateProfileSectionNamesW(names.data(), 64, IniPath);
    EXPECT_EQ(n, 15u);  // "Soft\0Hard\0soft\0"
    EXPECT_EQ(names[15], L'\0');
    EXPECT_EQ(Items(names), (std::vector<std::wstring>{L"Soft", L"Hard", L"soft"}));

    std::vector<wchar_t> entries(64, L'#');
    n = GetPrivateProfileSectionW(L"Soft", entries.data(), 64, IniPath);
    EXPECT_EQ(Items(entries), (std::vector<std::wstring>{L"a=1", L"b=", L"loose line", L"c=3"}));
    EXPECT_EQ(n, 22u);
    // The first of two sections that differ in case answers for both.
    GetPrivateProfileSectionW(L"soft", entries.data(), 64, IniPath);
    EXPECT_EQ(Items(entries).front(), L"a=1");
    GetPrivateProfileSectionW(L"HARD", entries.data(), 64, IniPath);
    EXPECT_EQ(Items(entries), (std::vector<std::wstring>{L"x=y=z"}));
    EXPECT_EQ(Read(L"Hard", L"x"), L"y=z");
}

TEST_F(ProfileTest, TooSmallBufferAnswersSizeMinusTwoWithTheListCut) {
    WriteRaw(IniFile, "[Alpha]\r\nkey=value\r\n[Beta]\r\n[Gamma]\r\n");
    std::vector<wchar_t> buffer(8, L'#');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer.data(), 8, IniPath), 6u);
    EXPECT_EQ(std::wstring(buffer.data(), 8), std::wstring(L"Alpha\0\0\0", 8));
    EXPECT_EQ(GetPrivateProfileSectionW(L"alpha", buffer.data(), 8, IniPath), 6u);
    EXPECT_EQ(std::wstring(buffer.data(), 8), std::wstring(L"key=va\0\0", 8));

    // The growth loop of the in-memory handler: grow by half until the answer is not
    // size - 2.
    DWORD size = 4;
    DWORD answer;
    for (;;) {
        buffer.assign(size, L'#');
        answer = GetPrivateProfileSectionNamesW(buffer.data(), size, IniPath);
        if (answer != size - 2) break;
        size += size / 2;
    }
    EXPECT_EQ(answer, 17u);
    EXPECT_EQ(Items(buffer), (std::vector<std::wstring>{L"Alpha", L"Beta", L"Gamma"}));
}

TEST_F(ProfileTest, TooSmallBufferCutsAValueToSizeMinusOne) {
    WriteRaw(IniFile, "[S]\r\nk=0123456789\r\n");
    DWORD answer = 0;
    EXPECT_EQ(Read(L"S", L"k", L"", 5, &answer), L"0123");
    EXPECT_EQ(answer, 4u);
}

TEST_F(ProfileTest, WritingCreatesFileAndSectionWithCrLf) {
    ASSERT_EQ(WritePrivateProfileStringW(L"General", L"Language", L"1041", IniPath), TRUE);
    EXPECT_EQ(ReadRaw(IniFile), "[General]\r\nLanguage=1041\r\n");
    ASSERT_EQ(WritePrivateProfileStringW(L"Material", L"legacyViewportMode", L"1", IniPath), TRUE);
    EXPECT_EQ(ReadRaw(IniFile),
              "[General]\r\nLanguage=1041\r\n[Material]\r\nlegacyViewportMode=1\r\n");
    EXPECT_EQ(Read(L"General", L"Language"), L"1041");
}

TEST_F(ProfileTest, WritingKeepsOtherLinesAndAppendsKeysAtTheirSectionsEnd) {
    WriteRaw(IniFile, "; note\n[A]\nx = 1\n\n[B]\ny=2\n");
    ASSERT_EQ(WritePrivateProfileStringW(L"a", L"new", L"n", IniPath), TRUE);
    ASSERT_EQ(WritePrivateProfileStringW(L"A", L"X", L"5", IniPath), TRUE);
    ASSERT_EQ(WritePrivateProfileStringW(L"B", L"z", L"3", IniPath), TRUE);
    // The replaced key keeps its spelling; every line now ends in CR LF.
    EXPECT_EQ(ReadRaw(IniFile), "; note\r\n[A]\r\nx=5\r\nnew=n\r\n\r\n[B]\r\ny=2\r\nz=3\r\n");
}

TEST_F(ProfileTest, NullValueDeletesKeyNullKeyDeletesSection) {
    WriteRaw(IniFile, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    ASSERT_EQ(WritePrivateProfileStringW(L"A", L"X", nullptr, IniPath), TRUE);
    EXPECT_EQ(ReadRaw(IniFile), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    ASSERT_EQ(WritePrivateProfileStringW(L"b", nullptr, nullptr, IniPath), TRUE);
    EXPECT_EQ(ReadRaw(IniFile), "[A]\r\ny=2\r\n[C]\r\nw=4\r\n");
    // Deleting what is not there changes nothing.
    ASSERT_EQ(WritePrivateProfileStringW(L"Q", L"x", nullptr, IniPath), TRUE);
    ASSERT_EQ(WritePrivateProfileStringW(L"Q", nullptr, nullptr, IniPath), TRUE);
    EXPECT_EQ(ReadRaw(IniFile), "[A]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

TEST_F(ProfileTest, AllNullWriteOnlyFlushes) {
    WriteRaw(IniFile, "[A]\nx=1\n");
    EXPECT_EQ(WritePrivateProfileStringW(nullptr, nullptr, nullptr, IniPath), TRUE);
    EXPECT_EQ(ReadRaw(IniFile), "[A]\nx=1\n");
    EXPECT_EQ(WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr), TRUE);
}

TEST_F(ProfileTest, ReadsSeeTheFileOnDisk) {
    ASSERT_EQ(WritePrivateProfileStringW(L"General", L"Language", L"1041", IniPath), TRUE);
    EXPECT_EQ(Read(L"General", L"Language"), L"1041");
    WriteRaw(IniFile, "[General]\r\nLanguage=1033\r\n");
    EXPECT_EQ(Read(L"General", L"Language"), L"1033");
}

TEST_F(ProfileTest, FailedWritesChangeNothing) {
    WriteRaw(IniFile, "[A]\r\nx=1\r\n");
    // A value with no UTF-8 form.
    EXPECT_EQ(WritePrivateProfileStringW(L"A", L"x", L"bad\xD800", IniPath), FALSE);
    EXPECT_EQ(ReadRaw(IniFile), "[A]\r\nx=1\r\n");
    // A folder that does not exist.
    EXPECT_EQ(WritePrivateProfileStringW(L"A", L"x", L"1", L"C:\\Missing\\a.ini"), FALSE);
    EXPECT_FALSE(std::filesystem::exists(root / "C" / "Missing"));
    // A key without a section.
    EXPECT_EQ(WritePrivateProfileStringW(nullptr, L"x", L"1", IniPath), FALSE);
}

TEST_F(ProfileTest, PathIsMappedWithoutCase) {
    WriteRaw(IniFile, "[A]\r\nx=1\r\n");
    std::vector<wchar_t> buffer(16);
    EXPECT_EQ(GetPrivateProfileStringW(L"A", L"x", L"", buffer.data(), 16, L"c:\\DATA\\\\Test.INI"),
              1u);
    EXPECT_EQ(WritePrivateProfileStringW(L"A", L"y", L"2", L"C:\\data\\TEST.ini"), TRUE);
    EXPECT_EQ(ReadRaw(IniFile), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST_F(ProfileTest, WhatCannotBeReadAsAFileAnswersTheDefaultsAndTakesNoWrite) {
    const auto check = [this](const char* what) {
        SCOPED_TRACE(what);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(Read(L"General", L"Language", L"1033"), L"1033");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        std::vector<wchar_t> buffer(16, L'#');
        EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer.data(), 16, IniPath), 0u);
        EXPECT_EQ(buffer[0], L'\0');
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(WritePrivateProfileStringW(L"General", L"Language", L"1041", IniPath), FALSE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    };
    for (host::NonRegularFile kind : host::NonRegularFiles) {
        host::MakeNonRegularFile(root / IniFile, kind);
        check(host::NonRegularFileName(kind).c_str());
        EXPECT_EQ(std::filesystem::is_directory(root / IniFile),
                  kind == host::NonRegularFile::Folder);
        std::filesystem::remove(root / IniFile);
    }
    const std::string oversized =
        "[General]\r\nLanguage=1041\r\n" + std::string(host::ProfileFileMaxBytes, ';');
    WriteRaw(IniFile, oversized);
    check("oversized");
    EXPECT_EQ(std::filesystem::file_size(root / IniFile), oversized.size());
}

}  // namespace
