#pragma once
// The plug-in module's entry point and the exports the host calls after loading it. No
// exception leaves an export: the host calls them as C functions and would not catch it.

#include <windows.h>

class ClassDesc;

// The module handle, kept by DllMain; every string, dialog, bitmap and menu resource is
// loaded through it. Null until the entry point has run.
extern HINSTANCE ModuleInstanceHandle;

extern "C" {
[[gnu::visibility("default")]] BOOL DllMain(HINSTANCE instance, DWORD reason,
                                            LPVOID reserved) noexcept;
// Null when the description cannot be loaded.
[[gnu::visibility("default")]] const wchar_t* LibDescription() noexcept;
[[gnu::visibility("default")]] int LibNumberClasses() noexcept;
[[gnu::visibility("default")]] ClassDesc* LibClassDesc(int i) noexcept;
[[gnu::visibility("default")]] ULONG LibVersion() noexcept;
// 1, or 0 when building the menu or setting up the class list failed (the reason goes to
// the debug output).
[[gnu::visibility("default")]] int LibInitialize() noexcept;
[[gnu::visibility("default")]] ULONG CanAutoDefer() noexcept;
// The module's image instance, which the loader hands back to DllMain.
[[gnu::visibility("default")]] HINSTANCE HostModuleImage() noexcept;
}
