#pragma once
// Stored pictures of the brush previews. A failing comparison leaves the picture drawn next
// to the test's temporary files; LNT4_REGENERATE_GOLDEN=1 rewrites the stored ones (only on
// purpose, after looking at them).

#include <string>

#include "host/gdi/gdi_types.h"

namespace preview_golden {

// Compares the bitmap with the stored picture `name`.png; a GoogleTest failure names the
// largest difference and where the drawn picture was left.
void ExpectMatchesGolden(HBITMAP surface, const std::string& name);

}  // namespace preview_golden
