#pragma once
// Tests stand for several starts of the host in one process: each start settles the
// user-interface language afresh.

#include "frame/language.h"

// Forgets the settled language and id bases, so the next use settles them again, as at the
// host's next start.
inline void ResetLanguageForTesting() {
    settledLanguage = {};
}
