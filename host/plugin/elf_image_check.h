#pragma once
// A library file checked against its own ELF headers before it is mapped: a file cut
// short maps pages past its end, and the loader dies of a bus error touching them.

#include <filesystem>
#include <string>

namespace host {

// Whether the file is a 64-bit little-endian ELF shared object whose header tables,
// segments and sections all lie inside it; false with the reason in `why`.
bool CheckElfImage(const std::filesystem::path& path, std::string& why);

}  // namespace host
