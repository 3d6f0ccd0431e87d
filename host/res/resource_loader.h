#pragma once
// Loading resources by (module, type, id). A missing id or a null module answers 0 or null;
// nothing else can fail. Ids of the plug-in's code are mapped to the user-interface language
// before they get here; the host's language (MaxSDK::Util::GetLanguageID) only picks among
// the language variants of one id, such as the two variants of the material picker's
// template.

#include "host/base/win_types.h"
#include "host/res/dialog_template.h"
#include "host/res/menu_template.h"

// Copies string `id` of the module into buffer, cut to bufferMax - 1 characters (whole code
// points: a wchar_t holds one), and terminates it. Answers the number of characters copied;
// 0 (and an empty buffer) when the string is missing or empty or the module is null. Unlike
// Win32, bufferMax 0 does not answer a pointer into the resource: it answers 0.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);

namespace host {

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, WORD id);
const MenuTemplate* FindMenuTemplate(HINSTANCE instance, WORD id);

}  // namespace host
