#include "host/os/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "host/base/strings.h"
#include "host/base/system.h"

namespace fs = std::filesystem;

namespace {

constexpr std::wstring_view CommonDocuments = L"C:\\Users\\Public\\Documents";

struct FileSystemState {
    std::mutex mutex;
    fs::path root;             // guarded; empty: the environment decides
    fs::path current;          // guarded; empty: the root
    bool createFails = false;  // guarded
};

FileSystemState& TheFileSystemState() {
    static FileSystemState state;
    return state;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool HasDrive(std::wstring_view path) {
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// The entry of `folder` named `name` without regard to case: the exact name when it
// exists, else the smallest matching name (so the choice does not depend on the
// directory's order), else none.
std::optional<fs::path> FindNoCase(const fs::path& folder, const std::wstring& name) {
    std::error_code ec;
    fs::path exact = folder / host::ToUtf8(name);
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (host::EqualsNoCase(host::FromUtf8(entry), name) && (!best || entry < *best)) {
            best = entry;
        }
    }
    if (best) return folder / *best;
    return std::nullopt;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !ec;
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
    if (!path) return E_INVALIDARG;
    path[0] = 0;
    if ((csidl & 0xFF) != CSIDL_COMMON_DOCUMENTS) return E_INVALIDARG;
    CommonDocuments.copy(path, CommonDocuments.size());
    path[CommonDocuments.size()] = 0;
    std::error_code ec;
    fs::create_directories(host::MapPath(CommonDocuments), ec);
    return S_OK;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    {
        FileSystemState& state = TheFileSystemState();
        std::lock_guard lock(state.mutex);
        if (state.createFails) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    fs::path target = host::MapPath(path);
    if (Exists(target)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    std::error_code ec;
    if (!fs::is_directory(target.parent_path(), ec)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!fs::create_directory(target, ec) || ec) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL PathFileExistsW(LPCWSTR path) {
    if (!path || !*path) return FALSE;
    return Exists(host::MapPath(path)) ? TRUE : FALSE;
}

namespace {

// The system error of a failed file call, from errno.
DWORD FileError(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ENOTEMPTY:
        case EBUSY:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_GEN_FAILURE;
    }
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    const fs::path target = host::MapPath(path);
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        const int error = errno;
        struct stat folder {};
        const bool folderThere =
            ::stat(target.parent_path().c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
        SetLastError(error == ENOENT && folderThere ? ERROR_FILE_NOT_FOUND
                     : error == ENOENT              ? ERROR_PATH_NOT_FOUND
                                                    : FileError(error));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISLNK(info.st_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;
    if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    if (!S_ISREG(info.st_mode)) return FILE_ATTRIBUTE_DEVICE;
    return FILE_ATTRIBUTE_NORMAL;
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newPath, DWORD flags) {
    if (!existing || !*existing || !newPath || !*newPath ||
        (flags & ~MOVEFILE_REPLACE_EXISTING) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const fs::path from = host::MapPath(existing);
    const fs::path to = host::MapPath(newPath);
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        // Windows never replaces a folder, and without the flag nothing at all.
        if (S_ISDIR(info.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(FileError(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const fs::path target = host::MapPath(path);
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(target.c_str()) != 0) {
        SetLastError(FileError(errno));
        return FALSE;
    }
    return TRUE;
}

errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, size_t driveSize, wchar_t* dir,
                      size_t dirSize, wchar_t* name, size_t nameSize, wchar_t* ext,
                      size_t extSize) {
    struct Out {
        wchar_t* buffer;
        std::size_t size;
    };
    const Out outs[] = {{drive, driveSize}, {dir, dirSize}, {name, nameSize}, {ext, extSize}};
    auto clearAll = [&] {
        for (const Out& o : outs) {
            if (o.buffer && o.size > 0) o.buffer[0] = 0;
        }
    };
    bool consistent = true;
    for (const Out& o : outs)
        consistent = consistent && ((o.buffer == nullptr) == (o.size == 0));
    if (!path || !consistent) {
        clearAll();
        return EINVAL;
    }
    host::PathParts parts = host::SplitPath(path);
    const std::wstring* texts[] = {&parts.drive, &parts.folder, &parts.name, &parts.extension};
    for (int i = 0; i < 4; ++i) {
        if (outs[i].buffer && texts[i]->size() + 1 > outs[i].size) {
            clearAll();
            return ERANGE;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (!outs[i].buffer) continue;
        texts[i]->copy(outs[i].buffer, texts[i]->size());
        outs[i].buffer[texts[i]->size()] = 0;
    }
    return 0;
}

void BMMSplitFilename(const MCHAR* name, MSTR& folder, MSTR& file, MSTR& ext) {
    const host::PathParts parts = host::SplitPath(name ? name : L"");
    folder = (parts.drive + parts.folder).c_str();
    file = parts.name.c_str();
    ext = parts.extension.c_str();
}

namespace host {

PathParts SplitPath(std::wstring_view path) {
    PathParts parts;
    if (HasDrive(path)) {
        parts.drive = std::wstring(path.substr(0, 2));
        path.remove_prefix(2);
    }
    std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring_view::npos) {
        parts.folder = std::wstring(path.substr(0, slash + 1));
        path.remove_prefix(slash + 1);
    }
    std::size_t dot = path.rfind(L'.');
    if (dot != std::wstring_view::npos) {
        parts.extension = std::wstring(path.substr(dot));
        path = path.substr(0, dot);
    }
    parts.name = std::wstring(path);
    return parts;
}

void SetFileSystemRoot(const fs::path& root) {
    FileSystemState& state = TheFileSystemState();
    std::lock_guard lock(state.mutex);
    state.root = root;
}

fs::path FileSystemRoot() {
    {
        FileSystemState& state = TheFileSystemState();
        std::lock_guard lock(state.mutex);
        if (!state.root.empty()) return state.root;
    }
    if (const char* env = std::getenv("LINTRA_HOST_ROOT"); env && *env) return env;
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "lintra-host";
    }
    return fs::temp_directory_path() / "lintra-host";
}

bool FileSystemRootIsInTemporaryFolder() {
    {
        FileSystemState& state = TheFileSystemState();
        std::lock_guard lock(state.mutex);
        if (!state.root.empty()) return false;
    }
    for (const char* name : {"LINTRA_HOST_ROOT", "HOME"})
        if (const char* env = std::getenv(name); env && *env) return false;
    return true;
}

void SetCurrentFolder(const fs::path& folder) {
    FileSystemState& state = TheFileSystemState();
    std::lock_guard lock(state.mutex);
    state.current = folder;
}

fs::path CurrentFolder() {
    FileSystemState& state = TheFileSystemState();
    std::lock_guard lock(state.mutex);
    return state.current;
}

std::wstring PathText(const fs::path& path) {
    return FileNameText(path.native());
}

fs::path TextPath(std::wstring_view text) {
    return fs::path(FileNameBytes(text));
}

fs::path MapPath(std::wstring_view windowsPath) {
    // Components below the root: the drive folder first for an absolute path.
    std::vector<std::wstring> components;
    std::size_t fixed = 0;  // leading components ".." cannot remove
    fs::path result;
    if (!HasDrive(windowsPath) && (windowsPath.empty() || !IsSeparator(windowsPath[0]))) {
        FileSystemState& state = TheFileSystemState();
        std::lock_guard lock(state.mutex);
        result = state.current;
    }
    if (result.empty()) result = FileSystemRoot();
    if (HasDrive(windowsPath)) {
        wchar_t letter = windowsPath[0];
        if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - L'a' + L'A');
        components.emplace_back(1, letter);
        windowsPath.remove_prefix(2);
        fixed = 1;
    } else if (!windowsPath.empty() && IsSeparator(windowsPath[0])) {
        components.emplace_back(L"C");
        fixed = 1;
    }
    std::size_t i = 0;
    while (i < windowsPath.size()) {
        while (i < windowsPath.size() && IsSeparator(windowsPath[i]))
            ++i;
        std::size_t start = i;
        while (i < windowsPath.size() && !IsSeparator(windowsPath[i]))
            ++i;
        std::wstring_view part = windowsPath.substr(start, i - start);
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            if (components.size() > fixed) components.pop_back();
            continue;
        }
        components.emplace_back(part);
    }

    // Where the given spelling exists, every step of the search below finds its exact name:
    // one look-up of the whole path, or of its folder, then stands for a look-up per
    // component.
    std::error_code ec;
    fs::path exact = result;
    for (const std::wstring& component : components)
        exact /= ToUtf8(component);
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
    std::size_t searchFrom = 0;
    if (components.size() > 1) {
        const fs::path folder = exact.parent_path();
        if (fs::status(folder, ec).type() == fs::file_type::directory && !ec) {
            result = folder;
            searchFrom = components.size() - 1;
        }
    }

    bool searching = true;  // once a component is missing, nothing below it can exist
    for (std::size_t c = searchFrom; c < components.size(); ++c) {
        const std::wstring& component = components[c];
        if (searching) {
            if (auto found = FindNoCase(result, component)) {
                result = *found;
                continue;
            }
            searching = false;
        }
        result /= ToUtf8(component);
    }
    return result;
}

void SetCreateDirectoryFails(bool fails) {
    FileSystemState& state = TheFileSystemState();
    std::lock_guard lock(state.mutex);
    state.createFails = fails;
}

void ResetFileSystem() {
    FileSystemState& state = TheFileSystemState();
    std::lock_guard lock(state.mutex);
    state.root.clear();
    state.current.clear();
    state.createFails = false;
}

}  // namespace host
