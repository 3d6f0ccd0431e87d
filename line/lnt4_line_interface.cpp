#include "line/lnt4_line_interface.h"

namespace {
// Bound to the line effect's descriptor when the library initialises.
FPInterfaceDesc lineInterfaceDesc(LNT4_LINE_INTERFACE_ID, L"Lnt4Line", 0, nullptr, FP_MIXIN,
                                  {{.id = lnt4line_solveDuplicatedMtlsByName,
                                    .internalName = L"solveDuplicatedMtlsByName",
                                    .resultType = TYPE_INT},
                                   {.id = lnt4line_removeUnusedMtls,
                                    .internalName = L"removeUnusedMtls",
                                    .resultType = TYPE_INT}});
}  // namespace

FPInterfaceDesc* GetLnt4LineInterfaceDesc() {
    return &lineInterfaceDesc;
}

FPInterfaceDesc* Lnt4LineInterface::GetDesc() {
    return GetLnt4LineInterfaceDesc();
}

FPStatus Lnt4LineInterface::Dispatch(FunctionID fid, TimeValue /*t*/, FPValue& result,
                                     FPParams* /*params*/) {
    switch (fid) {
        case lnt4line_solveDuplicatedMtlsByName:
            result.LoadInt(solveDuplicatedMtlsByName());
            return FPS_OK;
        case lnt4line_removeUnusedMtls:
            result.LoadInt(removeUnusedMtls());
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
    }
}
