#include "frame/module_seams.h"

// The SDK version constant of 3ds Max 2017.
ULONG Lnt4HostSdkVersion() {
    return 0x4A383000;
}

bool Lnt4HostHasViewportShaderManager() {
    return true;
}
