// Stands in for a deliverable of dlt/ when the floors below it link alone: the seams that
// differ between host versions. Nothing runs it; it only has to resolve the names.

#include "frame/module_seams.h"

ULONG Lnt4HostSdkVersion() {
    return 0;
}
bool Lnt4HostHasViewportShaderManager() {
    return false;
}
void AnswerOlderElementNameSetter(IRenderElement&, const MCHAR*) {}
