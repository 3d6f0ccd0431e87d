#pragma once
// The plug-in's own settings files: preset lists, line settings and gradation files.
// Reading one whole is capped, so a path that names something other than such a
// file (a device that never ends, a file that keeps growing) cannot hang the plug-in or
// fill its memory.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
// A stream from _wfopen, closed when dropped.
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Far above any real settings file.
constexpr std::size_t SettingsFileMaxBytes = std::size_t{4} << 20;

enum class SettingsFileRead {
    Read,
    Missing,  // no file at the path
    Failed,   // it could not be opened or read, or it is over the cap
};

// Reads the file at the Windows path as bytes. On Missing and Failed `bytes` is left
// unchanged.
SettingsFileRead ReadSettingsFile(const wchar_t* path, std::string& bytes,
                                  std::size_t maxBytes = SettingsFileMaxBytes);
