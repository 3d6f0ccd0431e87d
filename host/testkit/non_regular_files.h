#pragma once
// Things that stand where a reader expects a file: a folder, a FIFO (whose open would wait
// for a writer) and a device that never ends (a link to /dev/zero).

#include <filesystem>
#include <string>

namespace host {

enum class NonRegularFile { Folder, Fifo, EndlessDevice };

inline constexpr NonRegularFile NonRegularFiles[] = {NonRegularFile::Folder, NonRegularFile::Fifo,
                                                     NonRegularFile::EndlessDevice};

// Makes one at the path, creating its parent folders; fails the test when it cannot.
void MakeNonRegularFile(const std::filesystem::path& path, NonRegularFile kind);

std::string NonRegularFileName(NonRegularFile kind);

}  // namespace host
