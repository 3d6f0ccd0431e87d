#pragma once
// Windows paths on the host machine. The plug-in keeps its paths in Windows form
// ("C:\Users\Public\Documents\QUOLT", doubled backslashes included); only this boundary
// maps them to a folder below one test-controlled root:
//   "C:\a\b"  -> root/C/a/b      (any drive letter, upper-cased)
//   "\a\b"    -> root/C/a/b      (the current drive is C:)
//   "a\b"     -> current/a/b     (the current folder is the root unless a host program
//                                 sets one; nothing resolves against the process's own
//                                 current folder)
// Backslashes and slashes both separate, repeated separators count as one, "." is dropped
// and ".." never climbs above the root, nor above the current folder. Windows names are
// case-insensitive, so each component that exists below the root under another letter case
// is found.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/base/str_class.h"
#include "host/base/win_types.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength = 0;
    LPVOID lpSecurityDescriptor = nullptr;
    BOOL bInheritHandle = FALSE;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Shell special folders.
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002e;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Answers the folder's Windows path in `path` (MAX_PATH characters). The only folder
// known is CSIDL_COMMON_DOCUMENTS, "C:\Users\Public\Documents"; it always exists, so it
// is created below the root when missing. Other folders answer E_INVALIDARG.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);
// Creates one folder. Fails (FALSE, last error set) when it exists, when its parent is
// missing, or when a test made creation fail.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
// TRUE when a file or folder exists at the path.
BOOL PathFileExistsW(LPCWSTR path);

// What stands at the path, the path itself (a link is not followed): a folder, a link
// (a reparse point), something that is not a file (a device, here also a FIFO or socket),
// or a normal file. INVALID_FILE_ATTRIBUTES (last error ERROR_FILE_NOT_FOUND, or
// ERROR_PATH_NOT_FOUND when a folder on the way is missing) when nothing is there.
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
DWORD GetFileAttributesW(LPCWSTR path);
// Renames a file; with MOVEFILE_REPLACE_EXISTING a file at the new path is replaced in one
// step (a link there is replaced, not followed), a folder never. FALSE with the last error
// set on failure.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newPath, DWORD flags);
// Removes a file (not a folder). FALSE with the last error set on failure.
BOOL DeleteFileW(LPCWSTR path);

// Sizes of the parts of a split path, terminator included.
constexpr std::size_t _MAX_DRIVE = 3;
constexpr std::size_t _MAX_DIR = 256;
constexpr std::size_t _MAX_FNAME = 256;
constexpr std::size_t _MAX_EXT = 256;

// The C runtime's error-number type.
using errno_t = int;

// Splits a path into drive ("C:"), folder (with its closing separator), name and
// extension (with its dot). Any part may be skipped with a null buffer and size 0.
// Answers 0; EINVAL for a null path or a null buffer with a size (or the reverse);
// ERANGE when a part does not fit its buffer, with every buffer emptied.
errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir,
                      size_t dirSize, wchar_t* name, size_t nameSize, wchar_t* ext, size_t extSize);

// The bitmap manager's split of a file name: folder (drive and directory, with its closing
// separator), base name and extension (with its dot). A null name gives three empty parts.
void BMMSplitFilename(const MCHAR* name, MSTR& folder, MSTR& file, MSTR& ext);

namespace host {

struct PathParts {
    std::wstring drive;   // "C:" or empty
    std::wstring folder;  // "\dir\sub\" with its closing separator, or empty
    std::wstring name;
    std::wstring extension;  // ".ext" or empty
    bool operator==(const PathParts&) const = default;
};
PathParts SplitPath(std::wstring_view path);

// The root: the one set by a test, else $LINTRA_HOST_ROOT, else
// ~/.local/share/lintra-host. An empty path removes the test's setting.
void SetFileSystemRoot(const std::filesystem::path& root);
std::filesystem::path FileSystemRoot();
// Whether FileSystemRoot is the last fallback, "lintra-host" in the system's temporary
// folder (no root set, no $LINTRA_HOST_ROOT, no $HOME): a folder any user could prepare.
bool FileSystemRootIsInTemporaryFolder();

// The folder relative paths resolve against: a folder of the machine running the host
// (lintra-host sets the output picture's), or the root again when empty.
void SetCurrentFolder(const std::filesystem::path& folder);
std::filesystem::path CurrentFolder();

// The host path of a Windows path (see above). Components that do not exist keep the
// letter case given.
std::filesystem::path MapPath(std::wstring_view windowsPath);

// A path of this machine as host wide text and back, byte for byte (FileNameText): the
// wide conversions of std::filesystem follow the process's locale and throw on a name it
// cannot spell, which under the C locale is every name beyond ASCII.
std::wstring PathText(const std::filesystem::path& path);
std::filesystem::path TextPath(std::wstring_view text);

// Makes every later CreateDirectoryW fail (ERROR_ACCESS_DENIED) until switched off.
void SetCreateDirectoryFails(bool fails);

// Drops the root and current folder settings and the creation failure.
void ResetFileSystem();

}  // namespace host
