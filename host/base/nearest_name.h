#pragma once
// The known name a mistyped one most likely meant, for "did you mean" hints in messages.

#include <span>
#include <string>
#include <string_view>

namespace host {

// The name of `known` nearest to `typed` by edits of single characters (case ignored), or
// empty when none is near enough to be a typo of it: at most a third of the typed name's
// length, and at least one edit allowed. The first of equally near names wins.
std::string NearestName(std::string_view typed, std::span<const std::string> known);

// " (did you mean "NAME"?)" for the nearest name, or empty.
std::string DidYouMean(std::string_view typed, std::span<const std::string> known);

}  // namespace host
