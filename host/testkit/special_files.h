#pragma once
// Things that stand where a reader expects a file: a folder, a FIFO (whose open would wait
// for a writer) and a device that never ends (a link to /dev/zero).

#include <filesystem>
#include <string>

namespace host {

enum class SpecialFile { Folder, Fifo, EndlessDevice };

inline constexpr SpecialFile SpecialFiles[] = {SpecialFile::Folder, SpecialFile::Fifo,
                                               SpecialFile::EndlessDevice};

// Makes one at the path, creating its parent folders; fails the test when it cannot.
void MakeSpecialFile(const std::filesystem::path& path, SpecialFile kind);

std::string SpecialFileName(SpecialFile kind);

}  // namespace host
