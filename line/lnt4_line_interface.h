#pragma once
// The line effect's function-published interface "Lnt4Line": two maintenance functions
// for the material lists of its line sets, callable from scripts.

#include <ifnpub.h>

inline constexpr Interface_ID LNT4_LINE_INTERFACE_ID(0x73DC283A, 0x4D4178B2);

enum : FunctionID {
    lnt4line_solveDuplicatedMtlsByName = 0,
    lnt4line_removeUnusedMtls = 1,
};

class Lnt4LineInterface : public FPMixinInterface {
public:
    // Scene materials that replace listed namesakes no scene node uses; answers how many
    // were moved into line sets.
    virtual int solveDuplicatedMtlsByName() = 0;
    // Listed materials no scene node uses; answers how many were removed.
    virtual int removeUnusedMtls() = 0;

    FPInterfaceDesc* GetDesc() override;

    BEGIN_FUNCTION_MAP
    FN_0(lnt4line_solveDuplicatedMtlsByName, TYPE_INT, solveDuplicatedMtlsByName)
    FN_0(lnt4line_removeUnusedMtls, TYPE_INT, removeUnusedMtls)
    END_FUNCTION_MAP
};

FPInterfaceDesc* GetLnt4LineInterfaceDesc();
