#include "frame/module_seams.h"

// The SDK version constant of 3ds Max 2018.
ULONG Lnt4HostSdkVersion() {
    return 0x4E203200;
}

bool Lnt4HostHasViewportShaderManager() {
    return true;
}
