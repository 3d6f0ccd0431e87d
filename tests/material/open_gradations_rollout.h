#pragma once
// The toon material's Gradations rollout opened as the material editor opens it: the "grad"
// block's automatic map first, then the procedure the material installs in it.

#include "frame/language.h"
#include "frame/module_entry.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_map2.h"
#include "host/win/win_api.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_grad_dlg_proc.h"

namespace material_test {

// The rollout's map (the caller destroys it), or null when the material has no "grad" block.
inline IParamMap2* OpenGradationsRollout(Lnt4Mtl* mtl) {
    IParamBlock2* block = mtl->GetParamBlock(Lnt4Mtl::REF_GRAD_BLOCK);
    if (!block) return nullptr;
    IParamMap2* map =
        CreateMParamMap2(0, block, nullptr, ModuleInstanceHandle,
                         MAKEINTRESOURCEW(LocalizedDialogID(Lnt4MtlGradDlgProc::DialogId)),
                         L"Gradations", 0, nullptr, nullptr, 4000);
    if (map) InstallGradationDlgProc(mtl, nullptr, map);
    return map;
}

}  // namespace material_test
