#pragma once
// The plug-in's own files: preset lists, line settings and gradation files, and the vector
// files. Reading one whole is capped, so a path that names something other than such a
// file (a device that never ends, a file that keeps growing) cannot hang the plug-in or
// fill its memory. Writing one never leaves half a file behind and never writes through a
// link: the text goes to a new file beside the target, which replaces the target in one step
// only once it is complete.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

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

enum class WholeFileWrite {
    Written,
    OpenFailed,   // no name, a link, folder or device at the path, or no new file beside it
    WriteFailed,  // the text did not reach the disk whole, or the file could not replace it
};

// Writes the text to the file at the Windows path in text mode (each "\n" reaches the disk
// as CR LF). On failure the file there is as it was, no temporary file is left, and `why`
// says what went wrong in the system's words.
WholeFileWrite WriteWholeTextFile(const wchar_t* path, std::string_view text, std::string& why);
