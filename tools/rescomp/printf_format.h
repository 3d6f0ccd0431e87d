#pragma once
// The printf conversions of a resource text, so that formats can be checked when the
// resources are built rather than when a message is shown.

#include <string>
#include <string_view>
#include <vector>

namespace rescomp {

// The argument list `text` takes as a printf format, one normalised entry per argument:
// "%" + length modifier + class, the class being d (d, i), u (o, u, x, X), f (e, f, g, a in
// either case), c, s, S or p. A '*' width or precision takes an int ("%d"). "%%" takes
// nothing. Throws std::invalid_argument for an incomplete or unknown conversion, "%n" and
// positional ("%1$s") conversions.
std::vector<std::string> PrintfConversions(std::u32string_view text);

// "%s %d %d", or "none" for an empty list.
std::string DescribeConversions(const std::vector<std::string>& conversions);

}  // namespace rescomp
