#pragma once
// Writes a checked resource set as a C++ source of constant tables plus the module's image
// accessor (see host/res/module_image.h).

#include <span>
#include <string>
#include <string_view>

#include "tools/rescomp/resource_set.h"

namespace rescomp {

// `set` must have passed CheckAndSort. inputNames only go into the header comment.
std::string WriteResourceSource(const ResourceSet& set, std::string_view accessorName,
                                std::span<const std::string> inputNames);

// A C++ wide string literal holding `text` exactly; every character outside printable
// ASCII is written as an escape, so the source is plain ASCII.
std::string WideLiteral(std::u32string_view text);

}  // namespace rescomp
