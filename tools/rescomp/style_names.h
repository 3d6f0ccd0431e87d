#pragma once
// The window, dialog and control style names a dialog template may use, with their Win32
// values.

#include <cstdint>
#include <optional>
#include <string_view>

namespace rescomp {

std::optional<std::uint32_t> StyleValue(std::string_view name);

}  // namespace rescomp
