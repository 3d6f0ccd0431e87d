#include "host/core/language.h"

#include <atomic>

namespace {
// Read while plug-ins load and from render threads.
std::atomic<LANGID> hostLanguage{1033};
}  // namespace

LANGID MaxSDK::Util::GetLanguageID() {
    return hostLanguage.load();
}

void host::SetHostLanguage(LANGID language) {
    hostLanguage.store(language);
}
