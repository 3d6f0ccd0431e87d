#include "frame/folders.h"
#include "frame/module_seams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/os/file_system.h"
#include "host/os/registry.h"
#include "host/res/module_image.h"
#include "tests/frame/settings_fixture.h"

namespace {

const std::wstring Documents = L"C:\\Users\\Public\\Documents";
const std::wstring Product = Documents + L"\\QUOLT\\Lintra 4 for 3ds Max\\";

class FoldersTest : public SettingsFixture {
protected:
    void TearDown() override {
        host::SetCreateDirectoryFails(false);
        Lnt4ModuleImage()->SetFileName(keptModuleName);
        SettingsFixture::TearDown();
    }
    static bool Exists(const std::wstring& windowsPath) {
        return std::filesystem::is_directory(host::MapPath(windowsPath));
    }
    static void SeedFolder(const wchar_t* value, std::wstring_view folder) {
        host::SeedRegistryString(HKEY_LOCAL_MACHINE, InstallRegistryKey, value, folder);
    }
    void SetModuleFile(const wchar_t* name) { Lnt4ModuleImage()->SetFileName(name); }

    const std::wstring keptModuleName{Lnt4ModuleImage()->FileName()};
};

TEST_F(FoldersTest, FoldersAreBuiltInWindowsFormAndCreated) {
    EXPECT_EQ(std::wstring(GetMakerDataDir()), Documents + L"\\QUOLT");
    EXPECT_EQ(std::wstring(GetUserDataDir()), Product);
    EXPECT_EQ(std::wstring(GetConfigsDir()), Product + L"\\Configs\\");
    EXPECT_EQ(std::wstring(GetPresetsDir()), Product + L"\\Presets\\");
    for (const wchar_t* folder :
         {GetMakerDataDir(), GetUserDataDir(), GetConfigsDir(), GetPresetsDir()}) {
        EXPECT_TRUE(Exists(folder)) << testing::PrintToString(std::wstring(folder));
    }
}

TEST_F(FoldersTest, PathsAreKeptUntilFreed) {
    const wchar_t* configs = GetConfigsDir();
    EXPECT_EQ(GetConfigsDir(), configs);
    std::filesystem::remove_all(host::MapPath(Product));
    EXPECT_EQ(GetConfigsDir(), configs);  // not built, so not created, again
    EXPECT_FALSE(Exists(configs));
    FreeFolderPaths();
    EXPECT_EQ(std::wstring(GetConfigsDir()), Product + L"\\Configs\\");
    EXPECT_TRUE(Exists(GetConfigsDir()));
}

TEST_F(FoldersTest, FailedCreationStillAnswersThePath) {
    host::SetCreateDirectoryFails(true);
    EXPECT_EQ(std::wstring(GetPresetsDir()), Product + L"\\Presets\\");
    EXPECT_FALSE(Exists(GetPresetsDir()));
}

TEST_F(FoldersTest, PluginFolderIsDriveAndFolderOfTheModuleFile) {
    SetModuleFile(L"D:\\Max 2017\\plugins\\Lintra4_2017.dlt");
    EXPECT_EQ(std::wstring(GetPluginDir()), L"D:\\Max 2017\\plugins\\");
    EXPECT_FALSE(Exists(GetPluginDir()));
}

TEST_F(FoldersTest, RegistryReadsStringValuesOnly) {
    const wchar_t* key = InstallRegistryKey;
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, key, L"sz", L"C:\\Manuals");
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, key, L"open", L"C:\\Open", false);
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, key, L"expand", L"%X%\\y", true, REG_EXPAND_SZ);
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, key, L"nul", std::wstring(L"ab\0cd", 5));
    host::SeedRegistryString(HKEY_LOCAL_MACHINE, key, L"multi", L"a", true, REG_MULTI_SZ);
    host::SeedRegistryDword(HKEY_LOCAL_MACHINE, key, L"dword", 0x41414141);
    const BYTE odd[] = {'a', 0, 0, 0, 'b'};
    host::SeedRegistryValue(HKEY_LOCAL_MACHINE, key, L"odd", REG_SZ, odd);
    struct Case {
        const wchar_t* subKey;
        const wchar_t* value;
        const wchar_t* text;
    };
    for (const Case& c :
         {Case{key, L"sz", L"C:\\Manuals"}, Case{key, L"open", L"C:\\Open"},
          Case{key, L"expand", L"%X%\\y"}, Case{key, L"nul", L"ab"}, Case{key, L"odd", L"ab"},
          Case{key, L"multi", L""}, Case{key, L"dword", L""}, Case{key, L"absent", L""},
          Case{L"SOFTWARE\\QUOLT\\Absent", L"sz", L""}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
        EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, c.subKey, c.value), c.text);
    }
    EXPECT_EQ(host::OpenRegistryKeyCount(), 0);
}

TEST_F(FoldersTest, InstalledFileIsFoundInTheFirstFolderThatHoldsIt) {
    const wchar_t* file = L"QUOLT Lintra 4 for 3ds Max Manual EN.chm";
    const std::wstring fixed = L"C:\\Program Files\\QUOLT\\Lintra 4 for 3ds Max\\";
    SetModuleFile(L"C:\\Max\\plugins\\Lintra4_2017.dlt");
    EXPECT_EQ(FindInstalledFile(file), L"");

    WriteBytes(fixed + file, "x");
    EXPECT_EQ(FindInstalledFile(file), fixed + file);
    WriteBytes(std::wstring(L"C:\\Max\\plugins\\") + file, "x");
    EXPECT_EQ(FindInstalledFile(file), std::wstring(L"C:\\Max\\plugins\\") + file);
    SeedFolder(ToolsDirValue, L"C:\\Tools");
    WriteBytes(std::wstring(L"C:\\Tools\\") + file, "x");
    EXPECT_EQ(FindInstalledFile(file), std::wstring(L"C:\\Tools\\") + file);
    SeedFolder(ManualDirValue, L"C:\\Manuals");  // does not hold the file
    EXPECT_EQ(FindInstalledFile(file), std::wstring(L"C:\\Tools\\") + file);
    WriteBytes(std::wstring(L"C:\\Manuals\\") + file, "x");
    EXPECT_EQ(FindInstalledFile(file), std::wstring(L"C:\\Manuals\\") + file);
}

TEST_F(FoldersTest, RegistryFolderWithOrWithoutClosingBackslashGivesOnePath) {
    WriteBytes(L"C:\\Manuals\\tool.exe", "x");
    for (const wchar_t* folder : {L"C:\\Manuals", L"C:\\Manuals\\"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(folder)));
        SeedFolder(ManualDirValue, folder);
        EXPECT_EQ(FindInstalledFile(L"tool.exe"), L"C:\\Manuals\\tool.exe");
    }
}

TEST_F(FoldersTest, NothingIsFoundInTheCurrentFolder) {
    // The root is the host's current folder: a file planted there must never be taken.
    WriteBytes(L"Lintra4_HWShader.exe", "planted");
    ASSERT_TRUE(std::filesystem::exists(Root() / "Lintra4_HWShader.exe"));
    EXPECT_EQ(FindInstalledFile(L"Lintra4_HWShader.exe"), L"");
    SeedFolder(ManualDirValue, L"");
    SeedFolder(ToolsDirValue, L"");
    EXPECT_EQ(FindInstalledFile(L"Lintra4_HWShader.exe"), L"");
}

}  // namespace
