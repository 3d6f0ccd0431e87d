#include "frame/mem_ini_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/settings_file.h"
#include "host/testkit/non_regular_files.h"
#include "tests/frame/settings_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

class MemIniHandlerTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        std::filesystem::create_directories(host::MapPath(L"C:\\Presets"));
    }
    static std::wstring Read(MemIniHandler& ini, const wchar_t* section, const wchar_t* key) {
        wchar_t buffer[IniTextBufferSize] = {};
        return ini.ReadString(section, key, buffer, IniTextBufferSize) ? buffer : L"<missing>";
    }

    static constexpr const wchar_t* File = L"C:\\Presets\\list.txt";
};

TEST_F(MemIniHandlerTest, WriteKeepsOrderAndReplacesValues) {
    MemIniHandler ini;
    EXPECT_EQ(ini.WriteString(L"B", L"x", L"1"), TRUE);
    EXPECT_EQ(ini.WriteString(L"A", L"y", L"2"), TRUE);
    EXPECT_EQ(ini.WriteString(L"B", L"z", L"3"), TRUE);
    EXPECT_EQ(ini.WriteString(L"B", L"x", L"4"), TRUE);

    ASSERT_EQ(ini.Sections().size(), 2u);
    EXPECT_EQ(ini.Sections()[0].name, L"B");
    EXPECT_EQ(ini.Sections()[1].name, L"A");
    ASSERT_EQ(ini.Sections()[0].entries.size(), 2u);
    EXPECT_EQ(ini.Sections()[0].entries[0].key, L"x");
    EXPECT_EQ(ini.Sections()[0].entries[0].value, L"4");
    EXPECT_EQ(ini.Sections()[0].entries[1].key, L"z");
}

TEST_F(MemIniHandlerTest, ReadComparesNamesExactly) {
    MemIniHandler ini;
    ini.WriteString(L"Soft", L"width", L"3");
    EXPECT_EQ(Read(ini, L"Soft", L"width"), L"3");
    EXPECT_EQ(Read(ini, L"Soft", L"Width"), L"<missing>");
    EXPECT_EQ(Read(ini, L"soft", L"width"), L"<missing>");
}

TEST_F(MemIniHandlerTest, ReadOfEmptyValueAnswersZeroWithEmptyBuffer) {
    MemIniHandler ini;
    ini.WriteString(L"S", L"empty", L"");
    ini.GetOrAddKey(ini.GetOrAddSection(L"S"), L"unset");
    for (const wchar_t* key : {L"empty", L"unset", L"absent"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(key)));
        wchar_t buffer[8] = L"junk";
        EXPECT_EQ(ini.ReadString(L"S", key, buffer, 8), FALSE);
        EXPECT_EQ(buffer[0], L'\0');
    }
}

TEST_F(MemIniHandlerTest, ReadCutsToBufferSize) {
    MemIniHandler ini;
    ini.WriteString(L"S", L"k", L"abcdef");
    wchar_t buffer[4] = {};
    EXPECT_EQ(ini.ReadString(L"S", L"k", buffer, 4), TRUE);
    EXPECT_EQ(std::wstring(buffer), L"abc");
}

TEST_F(MemIniHandlerTest, DeleteSectionRemovesOnlyTheExactName) {
    MemIniHandler ini;
    ini.WriteString(L"Soft", L"a", L"1");
    ini.WriteString(L"soft", L"a", L"2");
    EXPECT_EQ(ini.DeleteSection(L"SOFT"), FALSE);
    EXPECT_EQ(ini.DeleteSection(L"soft"), TRUE);
    ASSERT_EQ(ini.Sections().size(), 1u);
    EXPECT_EQ(Read(ini, L"Soft", L"a"), L"1");
    ini.Clear();
    EXPECT_TRUE(ini.Sections().empty());
}

TEST_F(MemIniHandlerTest, SaveWritesHeadersAndEntriesWithCrLf) {
    MemIniHandler ini;
    ini.WriteString(L"First", L"width", L"1.500000");
    ini.WriteString(L"First", L"name", L"");
    ini.GetOrAddSection(L"Empty");
    ini.WriteString(L"Third", L"k", L"v w");
    ASSERT_TRUE(ini.SaveToFile(File));
    EXPECT_EQ(ReadBytes(File),
              "[First]\r\nwidth = 1.500000\r\nname = \r\n[Empty]\r\n[Third]\r\nk = v w\r\n");
}

TEST_F(MemIniHandlerTest, SaveAndLoadRoundTripKeepsCaseVariantsApart) {
    MemIniHandler saved;
    saved.WriteString(L"Soft", L"width", L"1");
    saved.WriteString(L"soft", L"width", L"2");
    saved.WriteString(L"soft", L"color", L"0.5 0.5 0.5");
    saved.WriteString(L"\u65e5\u672c", L"\u540d\u524d", L"\u5024 \U0001F600");
    ASSERT_TRUE(saved.SaveToFile(File));

    MemIniHandler loaded;
    loaded.WriteString(L"Old", L"k", L"v");
    ASSERT_TRUE(loaded.LoadFromFile(File));
    ASSERT_EQ(loaded.Sections().size(), 3u);
    EXPECT_EQ(loaded.Sections()[0].name, L"Soft");
    EXPECT_EQ(loaded.Sections()[0].entries.size(), 1u);
    EXPECT_EQ(Read(loaded, L"Soft", L"width"), L"1");
    EXPECT_EQ(Read(loaded, L"soft", L"width"), L"2");
    EXPECT_EQ(Read(loaded, L"soft", L"color"), L"0.5 0.5 0.5");
    EXPECT_EQ(Read(loaded, L"\u65e5\u672c", L"\u540d\u524d"), L"\u5024 \U0001F600");
    EXPECT_EQ(Read(loaded, L"Old", L"k"), L"<missing>");
}

TEST_F(MemIniHandlerTest, LoadKeepsEntriesAfterAnEmptyValue) {
    WriteBytes(File, "[S]\r\na = 1\r\nempty = \r\nb = 2\r\n[T]\r\nc=3\r\n");
    MemIniHandler ini;
    ASSERT_TRUE(ini.LoadFromFile(File));
    ASSERT_EQ(ini.Sections().size(), 2u);
    ASSERT_EQ(ini.Sections()[0].entries.size(), 3u);
    EXPECT_EQ(ini.Sections()[0].entries[1].key, L"empty");
    EXPECT_EQ(ini.Sections()[0].entries[1].value, L"");
    EXPECT_EQ(Read(ini, L"S", L"empty"), L"<missing>");
    EXPECT_EQ(Read(ini, L"S", L"b"), L"2");
    EXPECT_EQ(Read(ini, L"T", L"c"), L"3");
}

TEST_F(MemIniHandlerTest, LoadParsesHeadersBlanksAndLineEnds) {
    // LF and CR LF mixed; blanks around keys and values; a header name holding "]";
    // a line before the first header and a line without "=" belong to no entry.
    WriteBytes(File,
               "stray = 1\n[a]b]\n  key\t=  spaced value  \r\nno equals sign\r\n"
               "k2 = x = y\n\n  [Next]  \nlast=\n");
    MemIniHandler ini;
    ASSERT_TRUE(ini.LoadFromFile(File));
    ASSERT_EQ(ini.Sections().size(), 2u);
    EXPECT_EQ(ini.Sections()[0].name, L"a]b");
    ASSERT_EQ(ini.Sections()[0].entries.size(), 2u);
    EXPECT_EQ(ini.Sections()[0].entries[0].key, L"key");
    EXPECT_EQ(ini.Sections()[0].entries[0].value, L"spaced value");
    EXPECT_EQ(ini.Sections()[0].entries[1].key, L"k2");
    EXPECT_EQ(ini.Sections()[0].entries[1].value, L"x = y");
    EXPECT_EQ(ini.Sections()[1].name, L"Next");
    ASSERT_EQ(ini.Sections()[1].entries.size(), 1u);
    EXPECT_EQ(ini.Sections()[1].entries[0].value, L"");
}

TEST_F(MemIniHandlerTest, LoadOfMissingFileEmptiesTheHandler) {
    MemIniHandler ini;
    ini.WriteString(L"S", L"k", L"v");
    EXPECT_TRUE(ini.LoadFromFile(L"C:\\Presets\\absent.txt"));
    EXPECT_TRUE(ini.Sections().empty());
}

TEST_F(MemIniHandlerTest, LoadOfWhatCannotBeReadFailsAndChangesNothing) {
    MemIniHandler ini;
    ini.WriteString(L"S", L"k", L"v");
    for (host::NonRegularFile kind : host::NonRegularFiles) {
        SCOPED_TRACE(host::NonRegularFileName(kind));
        host::MakeNonRegularFile(host::MapPath(File), kind);
        EXPECT_FALSE(ini.LoadFromFile(File));
        std::filesystem::remove(host::MapPath(File));
    }
    WriteBytes(File, "[Big]\r\n" + std::string(SettingsFileMaxBytes, ';'));
    EXPECT_FALSE(ini.LoadFromFile(File));
    ASSERT_EQ(ini.Sections().size(), 1u);
    EXPECT_EQ(Read(ini, L"S", L"k"), L"v");
}

TEST_F(MemIniHandlerTest, EmptyOrTooLongPathIsRefusedAndChangesNothing) {
    MemIniHandler ini;
    ini.WriteString(L"S", L"k", L"v");
    const std::wstring tooLong = L"C:\\" + std::wstring(1021, L'a');  // 1024 characters
    for (const wchar_t* path : {static_cast<const wchar_t*>(nullptr), L"", tooLong.c_str()}) {
        EXPECT_FALSE(ini.LoadFromFile(path));
        EXPECT_FALSE(ini.SaveToFile(path));
    }
    EXPECT_EQ(Read(ini, L"S", L"k"), L"v");
}

TEST_F(MemIniHandlerTest, SaveIntoMissingFolderFails) {
    MemIniHandler ini;
    ini.WriteString(L"S", L"k", L"v");
    EXPECT_FALSE(ini.SaveToFile(L"C:\\NoSuchFolder\\list.txt"));
}

TEST_F(MemIniHandlerTest, SaveOfTextWithoutEightBitFormLeavesFileUntouched) {
    WriteBytes(File, "[Kept]\r\nk = v\r\n");
    MemIniHandler ini;
    ini.WriteString(L"Good", L"k", L"v");
    const wchar_t loneSurrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
    ini.WriteString(loneSurrogate, L"k", L"v");
    EXPECT_FALSE(ini.SaveToFile(File));
    EXPECT_EQ(ReadBytes(File), "[Kept]\r\nk = v\r\n");
    EXPECT_EQ(ini.Sections().size(), 2u);
}

// A save cut short (here by a file-size limit far below the text) or refused leaves the file
// there as it was and no temporary file beside it, and says why: a preset list or a line
// settings file is never half written.
TEST_F(MemIniHandlerTest, SaveIsWholeOrLeavesTheFileAsItWas) {
    WriteBytes(File, "[Kept]\r\nk = v\r\n");
    MemIniHandler ini;
    for (int i = 0; i < 2000; ++i)
        ini.WriteString(L"Big", (L"key" + std::to_wstring(i)).c_str(), L"a value of some length");
    std::string why;
    {
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Applied());
        EXPECT_FALSE(ini.SaveToFile(File, why));
    }
    EXPECT_EQ(why, "File too large");
    EXPECT_EQ(ReadBytes(File), "[Kept]\r\nk = v\r\n");
    const std::filesystem::path folder = host::MapPath(L"C:\\Presets");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "list.txt");
    // A link at the path is refused, not written through.
    std::filesystem::create_symlink("list.txt", folder / "link.txt");
    EXPECT_FALSE(ini.SaveToFile(L"C:\\Presets\\link.txt", why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    EXPECT_EQ(ReadBytes(File), "[Kept]\r\nk = v\r\n");
    ASSERT_TRUE(ini.SaveToFile(File, why)) << why;
    EXPECT_TRUE(ReadBytes(File).starts_with("[Big]\r\nkey0 = a value of some length\r\n"));
}

TEST_F(MemIniHandlerTest, ConstructionJoinsFolderAndFileName) {
    MemIniHandler ini(L"C:\\Presets\\", L"\\lintra4_preset_line_brush.txt");
    EXPECT_EQ(std::wstring(ini.GetPath()), L"C:\\Presets\\\\lintra4_preset_line_brush.txt");
    EXPECT_FALSE(MemIniHandler(nullptr, L"\\x.txt").HasPath());
}

}  // namespace
