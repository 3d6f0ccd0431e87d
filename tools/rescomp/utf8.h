#pragma once
// UTF-8 in and out for the resource compiler.

#include <optional>
#include <string>
#include <string_view>

namespace rescomp {

// Code points of `bytes`; empty optional for malformed, overlong or surrogate sequences and
// for code points above U+10FFFF.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes);

std::string EncodeUtf8(std::u32string_view text);

}  // namespace rescomp
