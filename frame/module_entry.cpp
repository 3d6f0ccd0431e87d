#include "frame/module_entry.h"

#include "frame/class_list.h"
#include "frame/host_version.h"
#include "frame/language.h"
#include "frame/menu.h"
#include "host/base/system.h"
#include "host/plugin/plugin_library.h"
#include "host/res/module_image.h"

HINSTANCE ModuleInstanceHandle = nullptr;

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        ModuleInstanceHandle = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

const wchar_t* LibDescription() {
    return GetString(1);
}

int LibNumberClasses() {
    return ClassListCount();
}

ClassDesc* LibClassDesc(int i) {
    return ClassListEntry(i);
}

ULONG LibVersion() {
    return Lnt4HostSdkVersion();
}

int LibInitialize() {
    BuildMenu();
    InitClassList();
    return 1;
}

// The host must load and initialise the library at its own start-up.
ULONG CanAutoDefer() {
    return 0;
}

HINSTANCE HostModuleImage() {
    return Lnt4ModuleImage();
}
