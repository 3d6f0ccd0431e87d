#include "frame/module_seams.h"

// The SDK version constant of 3ds Max 2016.
ULONG Lnt4HostSdkVersion() {
    return 0x46502E00;
}

bool Lnt4HostHasViewportShaderManager() {
    return true;
}
