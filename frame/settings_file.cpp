#include "frame/settings_file.h"

#include <cerrno>

#include "host/os/text_file.h"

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
