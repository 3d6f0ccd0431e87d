#pragma once
// The progress window's window-less twin, for work outside a render's shared window: it
// forwards to the wrapped host callback, and without one it never aborts.

#include "line/modeless_check_abort_callback.h"

class DummyCheckAbortCallback : public ModelessCheckAbortCallback {
public:
    explicit DummyCheckAbortCallback(CheckAbortCallback* inner);

    BOOL Check() override;
    BOOL Progress(int done, int total) override;
    void SetTitle(const MCHAR* title) override;
    void SetCaption(const MCHAR* text) override;
    BOOL SetThreadProgress(int index, int done, int total) override;
    void SetThreadText(int index, const MCHAR* text) override;
};
