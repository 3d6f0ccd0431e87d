#pragma once
// The host's reference messages held back for a scope: a burst of changes made together
// (a list rebuilt, a table resized) tells dependents nothing until it ends. Nests as the
// host's DisableRefMsgs and EnableRefMsgs do.

#include <ref.h>

class RefMessagesOff {
public:
    RefMessagesOff() { DisableRefMsgs(); }
    ~RefMessagesOff() { EnableRefMsgs(); }
    RefMessagesOff(const RefMessagesOff&) = delete;
    RefMessagesOff& operator=(const RefMessagesOff&) = delete;
};
