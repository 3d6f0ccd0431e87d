/*
 * Counts nested suspensions of reference messages; they resume once every disable is matched.
 */
#include "host/ref/ref_message_suspend.h"

namespace {
int suspendCount = 0;  // UI thread only
}  // namespace

void DisableRefMsgs() {
    ++suspendCount;
}

void EnableRefMsgs() {
    // An unmatched call stops at zero.
    if (suspendCount > 0) --suspendCount;
}

bool RefMsgsDisabled() {
    return suspendCount > 0;
}
