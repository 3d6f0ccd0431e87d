#include "frame/settings_file.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <random>

#include <shlobj.h>
#include <windows.h>

#include "frame/text_format.h"

namespace {

// The system's text for an error code, without the closing full stop and line break.
std::string SystemText(DWORD code) {
    wchar_t text[256];
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       text, static_cast<DWORD>(std::size(text)), nullptr) == 0)
        return Lnt4Text::Format("system error %lu", static_cast<unsigned long>(code));
    std::string out = Lnt4Text::ToUtf8(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.'))
        out.pop_back();
    return out;
}

std::string ErrnoText(int error) {
    return error != 0 ? std::strerror(error) : "the system gave no reason";
}

// The folder part of a path, its closing separator included; empty for a bare name.
std::wstring FolderOf(std::wstring_view path) {
    const std::size_t end = path.find_last_of(L"\\/:");
    return end == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, end + 1));
}

// A new file of a unique name in `folder`, opened for text; null with errno set when none
// can be made.
FilePtr CreateBeside(const std::wstring& folder, std::wstring& temporary) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[32];
        std::swprintf(name, std::size(name), L"~lintra4-%08x.tmp", static_cast<unsigned>(random()));
        temporary = folder + name;
        errno = 0;
        FilePtr file(_wfopen(temporary.c_str(), L"wtx"));
        if (file || errno != EEXIST) return file;
    }
    return nullptr;
}

}  // namespace

SettingsFileRead ReadSettingsFile(const wchar_t* path, std::string& bytes, std::size_t maxBytes) {
    if (path == nullptr || *path == 0) return SettingsFileRead::Failed;
    errno = 0;
    FilePtr file(_wfopen(path, L"rb"));
    if (!file) return errno == ENOENT ? SettingsFileRead::Missing : SettingsFileRead::Failed;
    // Reading on past the cap tells a file over it from one exactly at it.
    std::string read;
    char chunk[4096];
    std::size_t got = 0;
    while (read.size() <= maxBytes && (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        read.append(chunk, got);
    if (std::ferror(file.get()) || read.size() > maxBytes) return SettingsFileRead::Failed;
    bytes = std::move(read);
    return SettingsFileRead::Read;
}

WholeFileWrite WriteWholeTextFile(const wchar_t* path, std::string_view text, std::string& why) {
    if (path == nullptr || *path == 0) {
        why = "no file name";
        return WholeFileWrite::OpenFailed;
    }
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            why = error == ERROR_PATH_NOT_FOUND ? "its folder does not exist" : SystemText(error);
            return WholeFileWrite::OpenFailed;
        }
    } else if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                              FILE_ATTRIBUTE_DEVICE)) != 0) {
        // The rename would replace a link or a device; a folder it cannot replace.
        why = "it is not a regular file; only a file is replaced";
        return WholeFileWrite::OpenFailed;
    }
    std::wstring temporary;
    FilePtr file = CreateBeside(FolderOf(path), temporary);
    if (!file) {
        why = ErrnoText(errno);
        return WholeFileWrite::OpenFailed;
    }
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    int error = errno;
    // Buffered bytes fail only now on a full disk.
    if (std::fclose(file.release()) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        DeleteFileW(temporary.c_str());
        why = ErrnoText(error);
        return WholeFileWrite::WriteFailed;
    }
    if (!MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
        const DWORD moveError = GetLastError();
        DeleteFileW(temporary.c_str());
        why = SystemText(moveError);
        return WholeFileWrite::WriteFailed;
    }
    return WholeFileWrite::Written;
}
