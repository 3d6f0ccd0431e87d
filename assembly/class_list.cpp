/*
 * Holds one static descriptor per plugin class and builds the class list that the host reads
 * through ClassListCount and ClassListEntry. InitClassList fills the list, then binds each
 * parameter-block descriptor and three interface descriptors to their class descriptors. It then
 * loads the preset and defaults files and maps every rollout's dialog and title ids to the
 * user-interface language. The getters hand out the same file-scope descriptors, so they work
 * before and after InitClassList. Only the first call to InitClassList does this work, because
 * later calls see a non-empty list and return at once.
 */
#include <iparamb2.h>

#include "frame/module_seams.h"

#include <span>
#include <vector>

#include "frame/language.h"
#include "frame/lnt4_single_ref_holder.h"
#include "frame/lnt4_user_defined.h"
#include "frame/static_interface.h"
#include "line/brush_preset_lists.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"
#include "line/lnt4_fileout.h"
#include "line/lnt4_helper_line_merge.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_interface.h"
#include "line/lnt4_line_reduction.h"
#include "line/lnt4_line_rend_elem.h"
#include "line/lnt4_line_xref.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_mtl_line.h"
#include "line/lnt4_ref_map.h"
#include "material/gradation_files.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "material/lnt4_mtl_rend_elem.h"
#include "material/lnt4_stroke.h"
#include "material/lnt4_zone.h"
#include "material/zw_polygon_ctrl.h"
#include "modifiers/lnt4_normcpy_mod.h"
#include "modifiers/lnt4_persp_cam_mod.h"
#include "modifiers/lnt4_persp_obj_mod.h"
#include "modifiers/lnt4_persp_sw_point.h"
#include "modifiers/lnt4_select_edge_mod.h"

namespace {

// The descriptors live from load to unload. They are defined here, in list order and
// before the class list, so that the list is freed before any descriptor goes away.
CDescLnt4Mtl lnt4MtlDesc;
CDescLnt4Zone lnt4ZoneDesc;
CDescLnt4MtlEx lnt4MtlExDesc;
CDescLnt4MtlLine lnt4MtlLineDesc;
CDescLnt4Stroke lnt4StrokeDesc;
CDescLnt4RefMap lnt4RefMapDesc;
CDescLnt4Line lnt4LineDesc;
CDescLnt4Lineset lnt4LinesetDesc;
CDescLnt4Brush lnt4BrushDesc;
CDescLnt4BrushDetail lnt4BrushDetailDesc;
CDescLnt4LineReduction lnt4LineReductionDesc;
CDescLnt4Fileout lnt4FileoutDesc;
CDescLnt4NormcpyMod lnt4NormcpyModDesc;
CDescLnt4PerspectiveCamMod lnt4PerspectiveCamModDesc;
CDescLnt4PerspectiveSWPoint lnt4PerspectiveSWPointDesc;
CDescLnt4PerspectiveObjMod lnt4PerspectiveObjModDesc;
CDescLnt4SelectEdgeMod lnt4SelectEdgeModDesc;
CDescLnt4MtlRendElem lnt4MtlRendElemDesc;
CDescLnt4LineRendElem lnt4LineRendElemDesc;
CDescLnt4HelperLineMerge lnt4HelperLineMergeDesc;
CDescLnt4LineXref lnt4LineXrefDesc;
CDescLnt4UserDefined lnt4UserDefinedDesc;
// In this file this descriptor appears only in the class list: it has no getter and no block
// binding.
CDescLnt4SingleRefHolder lnt4SingleRefHolderDesc;

// Empty until InitClassList runs, so before then ClassListCount gives 0 and ClassListEntry gives
// nullptr for every index. Its order is the order the host receives the classes in.
std::vector<ClassDesc*> classList;

// Pairs a class descriptor with a view of the block descriptors it owns; the span only views the
// arrays the Get…BlockDescs functions return and does not own them.
struct BlockBinding {
    Lnt4ClassDesc* classDesc;
    std::span<ParamBlockDesc2* const> blocks;
};

// Every block descriptor built without a class descriptor, in binding order. The polygon
// control's block carries its descriptor from construction.
std::vector<BlockBinding> BlockBindings() {
    // Builds a fresh vector of 22 bindings on each call; the polygon control and the
    // single-reference holder have no entry here.
    return {
        {&lnt4MtlDesc, GetLnt4MtlBlockDescs()},
        {&lnt4ZoneDesc, GetLnt4ZoneBlockDescs()},
        {&lnt4MtlExDesc, GetLnt4MtlExBlockDescs()},
        {&lnt4MtlLineDesc, GetLnt4MtlLineBlockDescs()},
        {&lnt4StrokeDesc, GetLnt4StrokeBlockDescs()},
        {&lnt4RefMapDesc, GetLnt4RefMapBlockDescs()},
        {&lnt4LineDesc, GetLnt4LineBlockDescs()},
        {&lnt4BrushDesc, GetLnt4BrushBlockDescs()},
        {&lnt4BrushDetailDesc, GetLnt4BrushDetailBlockDescs()},
        {&lnt4LinesetDesc, GetLnt4LinesetBlockDescs()},
        {&lnt4LineReductionDesc, GetLnt4LineReductionBlockDescs()},
        {&lnt4FileoutDesc, GetLnt4FileoutBlockDescs()},
        {&lnt4NormcpyModDesc, GetLnt4NormcpyModBlockDescs()},
        {&lnt4PerspectiveCamModDesc, GetLnt4PerspectiveCamModBlockDescs()},
        {&lnt4PerspectiveSWPointDesc, GetLnt4PerspectiveSWPointBlockDescs()},
        {&lnt4PerspectiveObjModDesc, GetLnt4PerspectiveObjModBlockDescs()},
        {&lnt4SelectEdgeModDesc, GetLnt4SelectEdgeModBlockDescs()},
        {&lnt4MtlRendElemDesc, GetLnt4MtlRendElemBlockDescs()},
        {&lnt4LineRendElemDesc, GetLnt4LineRendElemBlockDescs()},
        {&lnt4HelperLineMergeDesc, GetLnt4HelperLineMergeBlockDescs()},
        {&lnt4LineXrefDesc, GetLnt4LineXrefBlockDescs()},
        {&lnt4UserDefinedDesc, GetLnt4UserDefinedBlockDescs()},
    };
}

// Maps each rollout's dialog and title ids to the user-interface language, in place.
// Runs once, so no id is mapped twice.
void LocalizeRollouts() {
    // The static_cast relies on every class-list entry being a ClassDesc2; the blocks it visits
    // are the ones bound to each class descriptor before this runs.
    for (ClassDesc* entry : classList) {
        auto* classDesc = static_cast<ClassDesc2*>(entry);
        for (int i = 0; i < classDesc->NumParamBlockDescs(); ++i) {
            ParamBlockDesc2* block = classDesc->GetParamBlockDesc(i);
            block->dlg_template = LocalizedDialogID(block->dlg_template);
            block->title = LocalizedStringID(block->title);
        }
    }
}

}  // namespace

// Each getter returns the address of a file-scope descriptor, valid from load to unload and usable
// before InitClassList.
Lnt4ClassDesc* GetLnt4MtlDesc() {
    return &lnt4MtlDesc;
}
Lnt4ClassDesc* GetLnt4ZoneDesc() {
    return &lnt4ZoneDesc;
}
Lnt4ClassDesc* GetLnt4MtlExDesc() {
    return &lnt4MtlExDesc;
}
Lnt4ClassDesc* GetLnt4MtlLineDesc() {
    return &lnt4MtlLineDesc;
}
Lnt4ClassDesc* GetLnt4StrokeDesc() {
    return &lnt4StrokeDesc;
}
Lnt4ClassDesc* GetLnt4RefMapDesc() {
    return &lnt4RefMapDesc;
}
Lnt4ClassDesc* GetLnt4LineDesc() {
    return &lnt4LineDesc;
}
Lnt4ClassDesc* GetLnt4LinesetDesc() {
    return &lnt4LinesetDesc;
}
Lnt4ClassDesc* GetLnt4BrushDesc() {
    return &lnt4BrushDesc;
}
Lnt4ClassDesc* GetLnt4BrushDetailDesc() {
    return &lnt4BrushDetailDesc;
}
Lnt4ClassDesc* GetLnt4LineReductionDesc() {
    return &lnt4LineReductionDesc;
}
Lnt4ClassDesc* GetLnt4FileoutDesc() {
    return &lnt4FileoutDesc;
}
Lnt4ClassDesc* GetLnt4NormcpyModDesc() {
    return &lnt4NormcpyModDesc;
}
Lnt4ClassDesc* GetLnt4PerspectiveCamModDesc() {
    return &lnt4PerspectiveCamModDesc;
}
Lnt4ClassDesc* GetLnt4PerspectiveSWPointDesc() {
    return &lnt4PerspectiveSWPointDesc;
}
Lnt4ClassDesc* GetLnt4PerspectiveObjModDesc() {
    return &lnt4PerspectiveObjModDesc;
}
Lnt4ClassDesc* GetLnt4SelectEdgeModDesc() {
    return &lnt4SelectEdgeModDesc;
}
Lnt4ClassDesc* GetLnt4MtlRendElemDesc() {
    return &lnt4MtlRendElemDesc;
}
Lnt4ClassDesc* GetLnt4LineRendElemDesc() {
    return &lnt4LineRendElemDesc;
}
Lnt4ClassDesc* GetLnt4HelperLineMergeDesc() {
    return &lnt4HelperLineMergeDesc;
}
Lnt4ClassDesc* GetLnt4LineXrefDesc() {
    return &lnt4LineXrefDesc;
}
Lnt4ClassDesc* GetLnt4UserDefinedDesc() {
    return &lnt4UserDefinedDesc;
}

// Returns 1 on every call. A repeat call stops at the empty check, so the blocks are not rebound,
// the files are not reloaded and the ids are not mapped a second time.
int InitClassList() {
    if (!classList.empty()) return 1;

    // 24 entries; the polygon control's descriptor comes from its own getter at the fifth place,
    // not from this file.
    classList = {
        &lnt4MtlDesc,
        &lnt4ZoneDesc,
        &lnt4MtlExDesc,
        &lnt4MtlLineDesc,
        GetZWPolygonCtrlDesc(),
        &lnt4StrokeDesc,
        &lnt4RefMapDesc,
        &lnt4LineDesc,
        &lnt4LinesetDesc,
        &lnt4BrushDesc,
        &lnt4BrushDetailDesc,
        &lnt4LineReductionDesc,
        &lnt4FileoutDesc,
        &lnt4NormcpyModDesc,
        &lnt4PerspectiveCamModDesc,
        &lnt4PerspectiveSWPointDesc,
        &lnt4PerspectiveObjModDesc,
        &lnt4SelectEdgeModDesc,
        &lnt4MtlRendElemDesc,
        &lnt4LineRendElemDesc,
        &lnt4HelperLineMergeDesc,
        &lnt4LineXrefDesc,
        &lnt4UserDefinedDesc,
        &lnt4SingleRefHolderDesc,
    };

    // Every block must know its class descriptor before LocalizeRollouts walks the blocks through
    // the class list.
    for (const BlockBinding& binding : BlockBindings())
        for (ParamBlockDesc2* block : binding.blocks)
            block->SetClassDesc(binding.classDesc);

    // Binds the line interface to the line descriptor, the perspective camera modifier's interface
    // to that modifier's descriptor, and the static interface to the material descriptor.
    GetLnt4LineInterfaceDesc()->SetClassDesc(&lnt4LineDesc);
    GetLnt4PerspectiveCamModInterfaceDesc()->SetClassDesc(&lnt4PerspectiveCamModDesc);
    GetLnt4StaticInterface()->SetClassDesc(&lnt4MtlDesc);

    // A missing defaults file leaves the compiled-in defaults.
    LoadStrokeIniDefaults();
    LoadBrushDetailIniDefaults();
    LoadRefMapIniDefaults();
    LoadBrushPresetLists();
    LoadLineElementPresets();
    LoadMtlElementPresets();
    LoadHighlightDesignPresets();
    LoadGradationFiles();

    // Runs last, once all the blocks are bound, so that every rollout is reached exactly once.
    LocalizeRollouts();
    return 1;
}

// 0 before InitClassList and 24 after it.
int ClassListCount() {
    return static_cast<int>(classList.size());
}

// Out-of-range indexes give nullptr instead of reading past the vector. For example, with 24
// entries, i = 24 and i = -1 both return nullptr.
ClassDesc* ClassListEntry(int i) {
    return i >= 0 && i < ClassListCount() ? classList[static_cast<std::size_t>(i)] : nullptr;
}
