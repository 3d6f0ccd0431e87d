#include "line/lnt4_line_interface.h"

namespace {
// Bound to the line effect's descriptor when the library initialises.
FPInterfaceDesc lineInterfaceDesc(LNT4_LINE_INTERFACE_ID, L"Lnt4Line", 0, nullptr, FP_MIXIN, {});
}  // namespace

FPInterfaceDesc* GetLnt4LineInterfaceDesc() {
    return &lineInterfaceDesc;
}
