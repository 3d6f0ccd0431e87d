#pragma once
// Messages to the user: the system message box, never shown while the host runs
// without a user interface.

#include <string>
#include <string_view>

#include <windows.h>

// The host runs without a user interface (quiet mode).
bool IsQuietMode();

// The text as the box shows it: every CR LF pair becomes a single LF, then two tabs go
// before every LF and two more at the end.
std::wstring MessageBoxText(std::wstring_view text);

// Shows `text` (null counts as empty) captioned "Lintra 4" with the given owner and
// message-box flags and answers the box's answer; in quiet mode answers 2 (cancel) and
// shows nothing.
int MessageBoxUnlessQuiet(HWND owner, const wchar_t* text, UINT flags);

// MessageBoxUnlessQuiet owned by the host's main window.
int ShowMessage(const wchar_t* text, UINT flags);
