#pragma once
// The plug-in module's entry point and the exports the host calls after loading it.

#include "host/base/win_types.h"

class ClassDesc;

// The module handle, kept by DllMain; every string, dialog, bitmap and menu resource is
// loaded through it. Null until the entry point has run.
extern HINSTANCE ModuleInstanceHandle;

extern "C" {
[[gnu::visibility("default")]] BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
[[gnu::visibility("default")]] const wchar_t* LibDescription();
[[gnu::visibility("default")]] int LibNumberClasses();
[[gnu::visibility("default")]] ClassDesc* LibClassDesc(int i);
[[gnu::visibility("default")]] ULONG LibVersion();
[[gnu::visibility("default")]] int LibInitialize();
[[gnu::visibility("default")]] ULONG CanAutoDefer();
// The module's image instance, which the loader hands back to DllMain.
[[gnu::visibility("default")]] HINSTANCE HostModuleImage();
}
