#pragma once
// The host's user-interface language.

#include "host/base/win_types.h"

namespace MaxSDK::Util {
// A Windows language id: 1033 English (the default), 1041 Japanese.
LANGID GetLanguageID();
}  // namespace MaxSDK::Util

namespace host {
void SetHostLanguage(LANGID language);
}  // namespace host
