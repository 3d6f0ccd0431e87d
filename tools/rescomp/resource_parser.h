#pragma once
// Reads one resource text file (see resources/README.md for the format).

#include <string>
#include <string_view>

#include "tools/rescomp/resource_set.h"

namespace rescomp {

// Appends the resources of `content` (UTF-8, LF or CR LF) to `set`. Throws ResourceError
// naming fileName and the line at the first problem; `set` is then unchanged.
void ParseResourceFile(std::string_view content, const std::string& fileName, ResourceSet& set);

}  // namespace rescomp
