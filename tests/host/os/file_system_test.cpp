#include "host/os/file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "host/base/strings.h"
#include "host/base/system.h"
#include "temp_root.h"

namespace {

using FileSystemTest = TempRootTest;

TEST_F(FileSystemTest, MapsWindowsPathsBelowTheRoot) {
    struct Case {
        const wchar_t* windows;
        std::filesystem::path expected;  // below the root
    };
    for (const Case& c :
         {Case{L"C:\\Users\\Public\\Documents", "C/Users/Public/Documents"},
          Case{L"c:/a/b", "C/a/b"}, Case{L"C:\\a\\\\Presets\\\\x.txt", "C/a/Presets/x.txt"},
          Case{L"C:\\a\\b\\", "C/a/b"}, Case{L"D:\\tools", "D/tools"}, Case{L"\\a\\b", "C/a/b"},
          Case{L"rel\\x.ini", "rel/x.ini"}, Case{L"C:\\a\\.\\b\\..\\c", "C/a/c"},
          Case{L"C:\\..\\..\\x", "C/x"}, Case{L"..\\..\\x", "x"}}) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(host::MapPath(c.windows), root / c.expected);
    }
}

TEST_F(FileSystemTest, RelativePathsResolveAgainstTheCurrentFolder) {
    const std::filesystem::path current = root / "elsewhere" / "pictures";
    std::filesystem::create_directories(current / "Sub");
    host::SetCurrentFolder(current);
    struct Case {
        const wchar_t* windows;
        std::filesystem::path expected;
    };
    for (const Case& c :
         {Case{L"lines.eps", current / "lines.eps"}, Case{L"sub\\x.eps", current / "Sub/x.eps"},
          Case{L"..\\..\\x.eps", current / "x.eps"}, Case{L"C:\\a\\x.eps", root / "C/a/x.eps"},
          Case{L"\\a\\x.eps", root / "C/a/x.eps"}}) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(host::MapPath(c.windows), c.expected);
    }
    host::SetCurrentFolder({});
    EXPECT_EQ(host::MapPath(L"lines.eps"), root / "lines.eps");
}

TEST_F(FileSystemTest, FindsExistingNamesWithoutCase) {
    WriteRaw("C/Data/Presets/lintra4_preset_stroke.txt", "x");
    EXPECT_EQ(host::MapPath(L"C:\\DATA\\presets\\LINTRA4_Preset_Stroke.TXT"),
              root / "C/Data/Presets/lintra4_preset_stroke.txt");
    EXPECT_EQ(PathFileExistsW(L"c:\\data\\\\PRESETS\\lintra4_preset_stroke.txt"), TRUE);
    EXPECT_EQ(PathFileExistsW(L"C:\\Data\\Presets"), TRUE);
    EXPECT_EQ(PathFileExistsW(L"C:\\Data\\Presets\\other.txt"), FALSE);
    EXPECT_EQ(PathFileExistsW(L""), FALSE);
    EXPECT_EQ(PathFileExistsW(nullptr), FALSE);
    // A new name below an existing folder keeps the folder's own spelling.
    EXPECT_EQ(host::MapPath(L"C:\\data\\New\\a.ini"), root / "C/Data/New/a.ini");
}

TEST_F(FileSystemTest, ExactSpellingWinsOverOtherCasesInEveryFolder) {
    WriteRaw("C/Data/Item.txt", "x");
    WriteRaw("C/Data/item.txt", "x");
    WriteRaw("C/data/item.txt", "x");
    struct Case {
        const wchar_t* windows;
        std::filesystem::path expected;  // below the root
    };
    for (const Case& c : {Case{L"C:\\Data\\item.txt", "C/Data/item.txt"},
                          Case{L"C:\\Data\\ITEM.txt", "C/Data/Item.txt"},
                          Case{L"C:\\data\\ITEM.txt", "C/data/item.txt"},
                          Case{L"C:\\DATA\\item.txt", "C/Data/item.txt"},
                          Case{L"C:\\Data\\New.txt", "C/Data/New.txt"},
                          Case{L"C:\\DATA\\new\\x.txt", "C/Data/new/x.txt"}}) {
        SCOPED_TRACE(c.windows);
        EXPECT_EQ(host::MapPath(c.windows), root / c.expected);
    }
}

TEST_F(FileSystemTest, CommonDocumentsFolderExists) {
    wchar_t path[MAX_PATH] = L"junk";
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, path),
              S_OK);
    EXPECT_STREQ(path, L"C:\\Users\\Public\\Documents");
    EXPECT_TRUE(std::filesystem::is_directory(root / "C/Users/Public/Documents"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0005, nullptr, 0, path), E_INVALIDARG);
    EXPECT_STREQ(path, L"");
}

TEST_F(FileSystemTest, CreateDirectoryMakesOneLevel) {
    wchar_t docs[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, docs);
    const std::wstring maker = std::wstring(docs) + L"\\QUOLT";
    EXPECT_EQ(CreateDirectoryW(maker.c_str(), nullptr), TRUE);
    EXPECT_TRUE(std::filesystem::is_directory(root / "C/Users/Public/Documents/QUOLT"));

    EXPECT_EQ(CreateDirectoryW(maker.c_str(), nullptr), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    // The doubled backslash the product folder paths carry.
    const std::wstring configs = maker + L"\\Lintra 4 for 3ds Max\\\\Configs\\";
    EXPECT_EQ(CreateDirectoryW(configs.c_str(), nullptr), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(CreateDirectoryW((maker + L"\\Lintra 4 for 3ds Max\\").c_str(), nullptr), TRUE);
    EXPECT_EQ(CreateDirectoryW(configs.c_str(), nullptr), TRUE);
    EXPECT_TRUE(std::filesystem::is_directory(
        root / "C/Users/Public/Documents/QUOLT/Lintra 4 for 3ds Max/Configs"));
}

TEST_F(FileSystemTest, CreateDirectoryCanBeMadeToFail) {
    host::SetCreateDirectoryFails(true);
    EXPECT_EQ(CreateDirectoryW(L"C:\\x", nullptr), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(std::filesystem::exists(root / "C"));
    host::SetCreateDirectoryFails(false);
    EXPECT_EQ(CreateDirectoryW(L"C:\\", nullptr), TRUE);
}

TEST_F(FileSystemTest, FileAttributesTellWhatStandsAtThePath) {
    WriteRaw("C/Out/file.txt", "x");
    std::filesystem::create_symlink("file.txt", root / "C" / "Out" / "link.txt");
    struct Case {
        const wchar_t* path;
        DWORD attributes;
        DWORD error;  // for INVALID_FILE_ATTRIBUTES
    };
    for (const Case& c :
         {Case{L"C:\\Out\\file.txt", FILE_ATTRIBUTE_NORMAL, 0},
          Case{L"C:\\OUT\\FILE.TXT", FILE_ATTRIBUTE_NORMAL, 0},
          Case{L"C:\\Out\\link.txt", FILE_ATTRIBUTE_REPARSE_POINT, 0},
          Case{L"C:\\Out", FILE_ATTRIBUTE_DIRECTORY, 0},
          Case{L"C:\\Out\\none.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
          Case{L"C:\\None\\x.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND}}) {
        SCOPED_TRACE(testing::Message() << host::ToUtf8(c.path));
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(c.path), c.attributes);
        if (c.attributes == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}

TEST_F(FileSystemTest, MoveReplacesAFileOrALinkInOneStepButNeverAFolder) {
    WriteRaw("C/Out/a.txt", "a");
    WriteRaw("C/Out/b.txt", "b");
    WriteRaw("C/Out/victim.txt", "victim");
    std::filesystem::create_symlink("victim.txt", root / "C" / "Out" / "link.txt");
    std::filesystem::create_directories(root / "C" / "Out" / "folder");
    EXPECT_EQ(MoveFileExW(L"C:\\Out\\a.txt", L"C:\\Out\\b.txt", 0), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(MoveFileExW(L"C:\\Out\\a.txt", L"C:\\Out\\folder", MOVEFILE_REPLACE_EXISTING), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(MoveFileExW(L"C:\\Out\\a.txt", L"C:\\Out\\b.txt", MOVEFILE_REPLACE_EXISTING), TRUE);
    EXPECT_EQ(ReadRaw("C/Out/b.txt"), "a");
    EXPECT_FALSE(std::filesystem::exists(root / "C" / "Out" / "a.txt"));
    EXPECT_EQ(MoveFileExW(L"C:\\Out\\b.txt", L"C:\\Out\\link.txt", MOVEFILE_REPLACE_EXISTING),
              TRUE);
    EXPECT_EQ(ReadRaw("C/Out/link.txt"), "a");
    EXPECT_FALSE(std::filesystem::is_symlink(root / "C" / "Out" / "link.txt"));
    EXPECT_EQ(ReadRaw("C/Out/victim.txt"), "victim");
    EXPECT_EQ(MoveFileExW(L"C:\\Out\\none.txt", L"C:\\Out\\c.txt", 0), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(DeleteFileW(L"C:\\Out\\folder"), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(DeleteFileW(L"C:\\Out\\link.txt"), TRUE);
    EXPECT_EQ(DeleteFileW(L"C:\\Out\\link.txt"), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileSystemTest, RootComesFromTheEnvironmentWhenNotSet) {
    host::SetFileSystemRoot({});
    const char* old = std::getenv("LINTRA_HOST_ROOT");
    const std::string saved = old ? old : "";
    setenv("LINTRA_HOST_ROOT", root.c_str(), 1);
    EXPECT_EQ(host::FileSystemRoot(), root);
    unsetenv("LINTRA_HOST_ROOT");
    EXPECT_NE(host::FileSystemRoot(), root);
    if (old) setenv("LINTRA_HOST_ROOT", saved.c_str(), 1);
}

TEST(SplitPath, SplitsDriveFolderNameAndExtension) {
    struct Case {
        const wchar_t* path;
        host::PathParts expected;
    };
    for (const Case& c :
         {Case{L"C:\\Program Files\\Autodesk\\plugins\\Lintra4_2018.dlt",
               {L"C:", L"\\Program Files\\Autodesk\\plugins\\", L"Lintra4_2018", L".dlt"}},
          Case{L"dir.d\\file", {L"", L"dir.d\\", L"file", L""}},
          Case{L"C:/a/b.tar.gz", {L"C:", L"/a/", L"b.tar", L".gz"}},
          Case{L"C:", {L"C:", L"", L"", L""}}, Case{L"", {}}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(host::SplitPath(c.path), c.expected);
    }
}

TEST(SplitPath, SafeFormChecksItsBuffers) {
    const wchar_t* path = L"C:\\Program Files\\x\\Lintra4_2018.dlt";
    wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    ASSERT_EQ(_wsplitpath_s(path, drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0), 0);
    EXPECT_STREQ(drive, L"C:");
    EXPECT_STREQ(dir, L"\\Program Files\\x\\");

    wchar_t small[4] = L"abc";
    EXPECT_EQ(_wsplitpath_s(path, drive, _MAX_DRIVE, small, 4, name, _MAX_FNAME, ext, _MAX_EXT),
              ERANGE);
    EXPECT_STREQ(drive, L"");
    EXPECT_STREQ(small, L"");
    EXPECT_STREQ(name, L"");
    EXPECT_EQ(_wsplitpath_s(nullptr, drive, _MAX_DRIVE, nullptr, 0, nullptr, 0, nullptr, 0),
              EINVAL);
    EXPECT_EQ(_wsplitpath_s(path, drive, 0, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
}

TEST(SplitPath, BitmapManagerSplitKeepsTheDriveWithTheFolder) {
    struct Case {
        const wchar_t* name;
        const wchar_t* folder;
        const wchar_t* file;
        const wchar_t* ext;
    };
    for (const Case& c :
         {Case{L"C:\\out\\lines.eps", L"C:\\out\\", L"lines", L".eps"},
          Case{L"lines", L"", L"lines", L""}, Case{L"D:a.b.eps", L"D:", L"a.b", L".eps"},
          Case{L"\\\\server\\x\\", L"\\\\server\\x\\", L"", L""}, Case{nullptr, L"", L"", L""}}) {
        SCOPED_TRACE(c.name ? c.name : L"(null)");
        MSTR folder = L"stale", file = L"stale", ext = L"stale";
        BMMSplitFilename(c.name, folder, file, ext);
        EXPECT_STREQ(folder.data(), c.folder);
        EXPECT_STREQ(file.data(), c.file);
        EXPECT_STREQ(ext.data(), c.ext);
    }
}

}  // namespace
