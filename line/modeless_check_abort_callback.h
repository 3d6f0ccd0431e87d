#pragma once
// The render's shared progress window: an overall bar, one labelled bar per worker and a
// Cancel button. It answers the abort question from the button, from the host and from
// the host's own abort callback that it wraps.

#include <vector>

#include <render.h>
#include <windows.h>

class ModelessCheckAbortCallback : public CheckAbortCallback {
public:
    // No window in the host's quiet mode or for a worker count below 1; every operation
    // then only answers or forwards.
    ModelessCheckAbortCallback(int threadCount, CheckAbortCallback* inner);
    ~ModelessCheckAbortCallback() override;
    ModelessCheckAbortCallback(const ModelessCheckAbortCallback&) = delete;
    ModelessCheckAbortCallback& operator=(const ModelessCheckAbortCallback&) = delete;

    BOOL Check() override;
    BOOL Progress(int done, int total) override;
    void SetTitle(const MCHAR* title) override;
    virtual void SetCaption(const MCHAR* text);
    // Rows outside 0..rows-1 are ignored.
    virtual BOOL SetThreadProgress(int index, int done, int total);
    virtual void SetThreadText(int index, const MCHAR* text);

    // Lays out one row per worker (at least one) and takes the new wrapped callback.
    void SetThreadCount(int threadCount, CheckAbortCallback* inner);

    HWND GetHWnd() const { return window; }
    int ThreadRowCount() const { return static_cast<int>(bars.size()); }
    // The row's label and bar, or null.
    HWND ThreadLabel(int index) const;
    HWND ThreadBar(int index) const;

protected:
    // A window-less object that only holds the wrapped callback.
    struct NoWindow {};
    ModelessCheckAbortCallback(NoWindow, CheckAbortCallback* inner) : inner(inner) {}

    CheckAbortCallback* Inner() const { return inner; }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    CheckAbortCallback* inner = nullptr;  // borrowed, may be null
    HWND window = nullptr;
    HWND titleText = nullptr;   // control 1002
    HWND overallBar = nullptr;  // control 1003
    std::vector<HWND> labels;   // per worker row; row 0 is the dialog's control 1006
    std::vector<HWND> bars;     // per worker row; row 0 is the dialog's control 1007
    int aborted = 0;            // set by Cancel, kept for the object's life
};

// A control's rectangle in its dialog's client coordinates.
RECT GetDlgItemClientRect(HWND dialog, int id);
// A window's rectangle in another window's client coordinates.
RECT GetWindowClientRectIn(HWND window, HWND reference);
