#include "line/dummy_check_abort_callback.h"

DummyCheckAbortCallback::DummyCheckAbortCallback(CheckAbortCallback* inner)
    : ModelessCheckAbortCallback(NoWindow{}, inner) {}

BOOL DummyCheckAbortCallback::Check() {
    return Inner() ? Inner()->Check() : FALSE;
}

BOOL DummyCheckAbortCallback::Progress(int done, int total) {
    if (!Inner()) return FALSE;
    // One step ahead first, then the real position: the host's bar then lands on it
    // without lagging behind.
    Inner()->Progress(done + 1, total);
    return Inner()->Progress(done, total);
}

void DummyCheckAbortCallback::SetTitle(const MCHAR* /*title*/) {}

void DummyCheckAbortCallback::SetCaption(const MCHAR* text) {
    if (Inner()) Inner()->SetTitle(text);
}

BOOL DummyCheckAbortCallback::SetThreadProgress(int /*index*/, int /*done*/, int /*total*/) {
    return FALSE;
}

void DummyCheckAbortCallback::SetThreadText(int /*index*/, const MCHAR* /*text*/) {}
