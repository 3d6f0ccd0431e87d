#pragma once
// The host's user-interface language.

#include <string>
#include <string_view>

#include "host/base/win_types.h"

namespace MaxSDK::Util {
// A Windows language id: 1033 English (the default), 1041 Japanese.
LANGID GetLanguageID();
}  // namespace MaxSDK::Util

namespace host {
void SetHostLanguage(LANGID language);

// The host's own progress titles, in its user-interface language as the plug-in's texts are
// in theirs: Japanese when the primary language is 0x11 (1041, 2065), else English.
enum class StatusTitle {
    PreparingObjects,  // "Preparing objects"
    RenderingImage,    // "Rendering image"
    Applying,          // "Applying NAME" (an effect; "an effect" when it has no name)
    Reading,           // "Reading NAME" (a file)
};
std::wstring StatusText(StatusTitle title, std::wstring_view name = {});
}  // namespace host
