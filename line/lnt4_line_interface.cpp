#include "line/lnt4_line_interface.h"

#include <iparamb2.h>

namespace {
// Bound to the line effect's descriptor when the library initialises.
// clang-format off
FPInterfaceDesc lineInterfaceDesc(
    LNT4_LINE_INTERFACE_ID, L"Lnt4Line", 0, nullptr, FP_MIXIN,
    lnt4line_solveDuplicatedMtlsByName, L"solveDuplicatedMtlsByName", 0, TYPE_INT, 0, 0,
    lnt4line_removeUnusedMtls, L"removeUnusedMtls", 0, TYPE_INT, 0, 0,
    p_end);
// clang-format on
}  // namespace

FPInterfaceDesc* GetLnt4LineInterfaceDesc() {
    return &lineInterfaceDesc;
}

FPInterfaceDesc* Lnt4LineInterface::GetDesc() {
    return GetLnt4LineInterfaceDesc();
}
