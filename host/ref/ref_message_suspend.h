#pragma once
// Suspension of reference messages, separate from undo suspension: while disabled,
// NotifyDependents sends nothing except the deletion message.

void DisableRefMsgs();
void EnableRefMsgs();  // nests with DisableRefMsgs; extra calls do nothing
bool RefMsgsDisabled();

class RefMsgSuspend {
public:
    RefMsgSuspend() { DisableRefMsgs(); }
    ~RefMsgSuspend() { EnableRefMsgs(); }
    RefMsgSuspend(const RefMsgSuspend&) = delete;
    RefMsgSuspend& operator=(const RefMsgSuspend&) = delete;
};
