#include "line/lnt4_mtl_line.h"

#include <iterator>

#include <IRefTargContainer.h>
#include <hold.h>
#include <inode.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>
#include <windows.h>

#include "frame/language.h"
#include "frame/module_seams.h"
#include "frame/open_rollout.h"
#include "frame/slot_kinds.h"
#include "frame/tab_params.h"
#include "line/lnt4_mtl_line_dlg_proc.h"

namespace {

// Switch, colour and amount of edge kinds 0 to 7; kinds 8 and 9 have none.
struct ReplaceParams {
    ParamID enable;
    ParamID color;
    ParamID amount;
};
constexpr ReplaceParams replaceParams[] = {
    {4, 10, 16}, {5, 11, 17}, {6, 12, 18},  {7, 13, 19},
    {8, 14, 20}, {9, 15, 21}, {22, 23, 24}, {25, 26, 27},
};
constexpr int ReplaceKindCount = static_cast<int>(std::size(replaceParams));

bool IsReplaceKind(int kind) {
    return kind >= 0 && kind < ReplaceKindCount;
}

#define MTLLINE_FUNCTION_SWITCH(id, name, control, label)                                          \
    id, name, TYPE_BOOL, P_ANIMATABLE, label, p_default, false, p_ui, TYPE_SINGLECHEKBOX, control, \
        p_end

#define MTLLINE_REPLACE_COLOR(id, name, control, label)                                 \
    id, name, TYPE_RGBA, P_ANIMATABLE, label, p_default, Color(0.0f, 0.0f, 0.0f), p_ui, \
        TYPE_COLORSWATCH, control, p_end

// A percentage, 100 replacing the line colour fully.
#define MTLLINE_REPLACE_AMOUNT(id, name, edit, spinner, label)                               \
    id, name, TYPE_FLOAT, P_ANIMATABLE, label, p_default, 100.0f, p_range, 0.0, 100.0, p_ui, \
        TYPE_SPINNER, EDITTYPE_FLOAT, edit, spinner, 0.1f, p_end

// The four target lists keep their entries in the material's containers, which reference
// them: reads and writes go through the container, and table edits are replayed on it.
class MtlLinePBAccessor : public ContainerListAccessor {
protected:
    void ListChanged(ReferenceMaker* owner, ParamID id) override {
        Lnt4MtlLine::RefreshListOfParam(owner, id);
    }
    // Align's table holds no deleted target: the material clears those entries at once.
};
MtlLinePBAccessor mtlLinePBAccessor;

// The material's own container references the listed targets; the block does not.
#define MTLLINE_TARGET_TABLE(id, name, type, label) \
    id, name, type, 0, P_VARIABLE_SIZE | P_NO_REF, label, p_accessor, &mtlLinePBAccessor, p_end

// The list a container mirrors, by reference index; 0 for other references.
ParamID ListOfRef(int ref) {
    switch (ref) {
        case Lnt4MtlLineRefsDef::REF_MASKING_OFF_OBJECTS:
            return mtlline_maskingOffObjects;
        case Lnt4MtlLineRefsDef::REF_MASKING_OFF_MTLS:
            return mtlline_maskingOffMtls;
        case Lnt4MtlLineRefsDef::REF_MASK_HIDDEN_LINES_OBJECTS:
            return mtlline_maskHiddenLinesObjects;
        case Lnt4MtlLineRefsDef::REF_MASK_HIDDEN_LINES_MTLS:
            return mtlline_maskHiddenLinesMtls;
        default:
            return 0;
    }
}

bool IsTargetList(ParamID id) {
    return id >= mtlline_maskingOffObjects && id <= mtlline_maskHiddenLinesMtls;
}

constexpr int MtlLineBlockTitle = 10301;

// clang-format off
ParamBlockDesc2 basicBlock(
    0, L"basic", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    9120, 10301, 0, 0, nullptr,
    MTLLINE_FUNCTION_SWITCH(0, L"isectDisable", 1061, 310),
    MTLLINE_FUNCTION_SWITCH(1, L"maskingDisable", 1062, 311),
    MTLLINE_FUNCTION_SWITCH(2, L"maskingOffTargetsEnable", 1063, 312),
    MTLLINE_FUNCTION_SWITCH(3, L"maskHiddenLinesTargetsEnable", 1064, 313),
    MTLLINE_FUNCTION_SWITCH(4, L"replaceEnableOutline", 1115, 320),
    MTLLINE_FUNCTION_SWITCH(5, L"replaceEnableObject", 1049, 321),
    MTLLINE_FUNCTION_SWITCH(6, L"replaceEnableIsect", 1116, 322),
    MTLLINE_FUNCTION_SWITCH(7, L"replaceEnableSmooth", 1050, 323),
    MTLLINE_FUNCTION_SWITCH(8, L"replaceEnableMatid", 1117, 324),
    MTLLINE_FUNCTION_SWITCH(25, L"replaceEnableSel", 1058, 327),
    MTLLINE_FUNCTION_SWITCH(9, L"replaceEnableNormal", 1054, 325),
    MTLLINE_FUNCTION_SWITCH(22, L"replaceEnableWire", 1057, 326),
    MTLLINE_REPLACE_COLOR(10, L"replaceColorOutline", 1107, 330),
    MTLLINE_REPLACE_COLOR(11, L"replaceColorObject", 1108, 331),
    MTLLINE_REPLACE_COLOR(12, L"replaceColorISect", 1109, 332),
    MTLLINE_REPLACE_COLOR(13, L"replaceColorSmooth", 1110, 333),
    MTLLINE_REPLACE_COLOR(14, L"replaceColorMatid", 1111, 334),
    MTLLINE_REPLACE_COLOR(26, L"replaceColorSel", 1131, 337),
    MTLLINE_REPLACE_COLOR(15, L"replaceColorNormal", 1112, 335),
    MTLLINE_REPLACE_COLOR(23, L"replaceColorWire", 1128, 336),
    MTLLINE_REPLACE_AMOUNT(16, L"replaceAmountOutline", 1113, 1114, 340),
    MTLLINE_REPLACE_AMOUNT(17, L"replaceAmountObject", 1118, 1119, 341),
    MTLLINE_REPLACE_AMOUNT(18, L"replaceAmountISect", 1120, 1121, 342),
    MTLLINE_REPLACE_AMOUNT(19, L"replaceAmountSmooth", 1122, 1123, 343),
    MTLLINE_REPLACE_AMOUNT(20, L"replaceAmountMatid", 1124, 1125, 344),
    MTLLINE_REPLACE_AMOUNT(27, L"replaceAmountSel", 1132, 1133, 347),
    MTLLINE_REPLACE_AMOUNT(21, L"replaceAmountNormal", 1126, 1127, 345),
    MTLLINE_REPLACE_AMOUNT(24, L"replaceAmountWire", 1129, 1130, 346),
    MTLLINE_TARGET_TABLE(28, L"maskingOffObjects", TYPE_INODE_TAB, 348),
    MTLLINE_TARGET_TABLE(29, L"maskingOffMtls", TYPE_MTL_TAB, 349),
    MTLLINE_TARGET_TABLE(30, L"maskHiddenLinesObjects", TYPE_INODE_TAB, 350),
    MTLLINE_TARGET_TABLE(31, L"maskHiddenLinesMtls", TYPE_MTL_TAB, 351),
    p_end);
// clang-format on
ParamBlockDesc2* const mtlLineBlockDescs[] = {&basicBlock};

}  // namespace

CDescLnt4MtlLine::CDescLnt4MtlLine()
    : Lnt4ClassDesc({.internalName = L"Lintra4_MaterialLine",
                     .classId = Class_ID(0x20152057, 0x08140140),
                     .superClassId = MATERIAL_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 10300}) {}

void* CDescLnt4MtlLine::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4MtlLine>();
}

Lnt4MtlLine::Lnt4MtlLine() {
    GetLnt4MtlLineDesc()->MakeAutoParamBlocks(this);
    ResetLists();
}

Lnt4MtlLine::~Lnt4MtlLine() {
    DeleteAllRefs();
}

void Lnt4MtlLine::GetClassName(MSTR& s) {
    s = StringOrEmpty(LineMtlNameStringId).c_str();
}

Class_ID Lnt4MtlLine::ClassID() {
    return GetLnt4MtlLineDesc()->ClassID();
}

IParamBlock2* Lnt4MtlLine::Block() const {
    return static_cast<IParamBlock2*>(refs[REF_BLOCK]);
}

Animatable* Lnt4MtlLine::SubAnim(int i) {
    RefTargetHandle target = GetReference(i);
    if (target && target->SuperClassID() == REF_TARGET_CLASS_ID &&
        target->ClassID() == INDIRECT_REFTARG_CONTAINER_CLASS_ID)
        return nullptr;
    return target;
}

MSTR Lnt4MtlLine::SubAnimName(int i) {
    if (i != REF_BLOCK) return MSTR();
    return MSTR(StringOrEmpty(MtlLineBlockTitle).c_str());
}

RefTargetHandle Lnt4MtlLine::GetReference(int i) {
    return i >= 0 && i < REF_COUNT ? refs[i] : nullptr;
}

void Lnt4MtlLine::SetReference(int i, RefTargetHandle target) {
    if (i == REF_BLOCK)
        refs[i] = KeepIfKind<IParamBlock2>(target);
    else if (i > REF_BLOCK && i < REF_COUNT)
        refs[i] = KeepIfKind<IIndirectRefTargContainer>(target);
}

IParamBlock2* Lnt4MtlLine::GetParamBlock(int i) {
    return i == 0 ? Block() : nullptr;
}

IParamBlock2* Lnt4MtlLine::GetParamBlockByID(short id) {
    IParamBlock2* block = Block();
    return block && block->ID() == id ? block : nullptr;
}

IIndirectRefTargContainer* Lnt4MtlLine::GetContainer(ParamID id) {
    if (!IsTargetList(id)) return nullptr;
    const int ref = REF_MASKING_OFF_OBJECTS + (id - mtlline_maskingOffObjects);
    return dynamic_cast<IIndirectRefTargContainer*>(refs[ref]);
}

RefResult Lnt4MtlLine::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                        PartID& /*partID*/, RefMessage message,
                                        BOOL /*propagate*/) {
    IParamBlock2* block = Block();
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        if (block && hTarget == block && GetDlgProc()) {
            basicBlock.InvalidateUI(block->LastNotifyParamID());
            GetDlgProc()->UpdateControls(GetCOREInterface()->GetTime());
        }
        return REF_SUCCEED;
    }
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        NotifyChanged(this);
        return REF_SUCCEED;
    }
    for (int ref = REF_MASKING_OFF_OBJECTS; ref < REF_COUNT; ++ref) {
        if (hTarget != refs[ref] || hTarget == nullptr) continue;
        if (message == REFMSG_REF_DELETED)
            DropDeletedEntries(block, ListOfRef(ref), GetContainer(ListOfRef(ref)), this);
        if (message == REFMSG_REF_DELETED || message == REFMSG_CONTAINER_ITEM_ADDED ||
            message == REFMSG_CONTAINER_ITEM_REMOVED || message == REFMSG_CONTAINER_ITEM_SET)
            RefreshListDisplay(ListOfRef(ref));
    }
    return REF_SUCCEED;
}

ReferenceTarget* Lnt4MtlLine::Clone(RemapDir& remap) {
    auto* clone = static_cast<Lnt4MtlLine*>(GetLnt4MtlLineDesc()->Create(FALSE));
    static_cast<MtlBase&>(*clone) = *this;
    {
        SuspendAll suspend(TRUE, TRUE);
        for (int i = 0; i < REF_COUNT; ++i)
            if (RefTargetHandle copy = refs[i] ? remap.CloneRef(refs[i]) : nullptr)
                clone->ReplaceReference(i, copy);
    }
    BaseClone(this, clone, remap);
    return clone;
}

void Lnt4MtlLine::Reset() {
    GetLnt4MtlLineDesc()->Reset(this, TRUE, TRUE);
    ResetLists();
}

void Lnt4MtlLine::ResetLists() {
    validity = NEVER;
    if (IParamBlock2* block = Block()) block->ResetAll(TRUE, TRUE);
    // Bookkeeping, not an edit: an undo must never leave the lists without containers.
    SuspendAll suspend(TRUE, TRUE);
    for (int ref = REF_MASKING_OFF_OBJECTS; ref < REF_COUNT; ++ref)
        ReplaceReference(ref, static_cast<IIndirectRefTargContainer*>(CreateInstance(
                                  REF_TARGET_CLASS_ID, INDIRECT_REFTARG_CONTAINER_CLASS_ID)));
}

void Lnt4MtlLine::Update(TimeValue t, Interval& valid) {
    if (!validity.InInterval(t)) validity = FOREVER;
    valid &= validity;
}

Interval Lnt4MtlLine::Validity(TimeValue t) {
    Interval valid = NEVER;
    Update(t, valid);
    return validity;
}

ParamDlg* Lnt4MtlLine::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    IAutoMParamDlg* dialog = GetLnt4MtlLineDesc()->CreateParamDlgs(hwMtlEdit, imp, this);
    IParamBlock2* block = Block();
    if (IParamMap2* map = block ? block->GetMap() : nullptr) {
        auto* proc = new Lnt4MtlLineDlgProc(this);
        InstallRolloutProc(map, proc);
    }
    GetLnt4MtlLineDesc()->RestoreRolloutState();
    return dialog;
}

Lnt4MtlLineDlgProc* Lnt4MtlLine::GetDlgProc() {
    IParamBlock2* block = Block();
    IParamMap2* map = block ? block->GetMap() : nullptr;
    return map ? dynamic_cast<Lnt4MtlLineDlgProc*>(map->GetUserDlgProc()) : nullptr;
}

void Lnt4MtlLine::RefreshListDisplay(ParamID id) {
    if (!IsTargetList(id)) return;
    if (Lnt4MtlLineDlgProc* proc = GetDlgProc()) proc->ScheduleDelayedUpdate(id, 1);
}

void Lnt4MtlLine::RefreshListOfParam(ReferenceMaker* owner, ParamID id) {
    if (!IsOfClass(owner, GetLnt4MtlLineDesc())) return;
    static_cast<Lnt4MtlLine*>(owner)->RefreshListDisplay(id);
}

bool Lnt4MtlLine::IsIsectDisabled(TimeValue t) {
    IParamBlock2* block = Block();
    return block && block->GetInt(mtlline_isectDisable, t) != 0;
}

bool Lnt4MtlLine::IsMaskingDisabled(TimeValue t) {
    IParamBlock2* block = Block();
    return block && block->GetInt(mtlline_maskingDisable, t) != 0;
}

bool Lnt4MtlLine::IsMaskingOffTargetsEnabled(TimeValue t) {
    IParamBlock2* block = Block();
    return block && block->GetInt(mtlline_maskingOffTargetsEnable, t) != 0;
}

bool Lnt4MtlLine::IsMaskHiddenLinesTargetsEnabled(TimeValue t) {
    IParamBlock2* block = Block();
    return block && block->GetInt(mtlline_maskHiddenLinesTargetsEnable, t) != 0;
}

bool Lnt4MtlLine::GetReplaceEnable(TimeValue t, int kind) {
    IParamBlock2* block = Block();
    return block && IsReplaceKind(kind) && block->GetInt(replaceParams[kind].enable, t) != 0;
}

float Lnt4MtlLine::GetReplaceAmount(TimeValue t, int kind) {
    IParamBlock2* block = Block();
    return block && IsReplaceKind(kind) ? block->GetFloat(replaceParams[kind].amount, t) : 0.0f;
}

Color Lnt4MtlLine::GetReplaceColor(TimeValue t, int kind) {
    IParamBlock2* block = Block();
    return block && IsReplaceKind(kind) ? block->GetColor(replaceParams[kind].color, t)
                                        : Color(0.0f, 0.0f, 0.0f);
}

Tab<INode*> Lnt4MtlLine::GetMaskingOffObjects() {
    return GetNodeTabParam(Block(), mtlline_maskingOffObjects);
}

Tab<Mtl*> Lnt4MtlLine::GetMaskingOffMtls() {
    return GetMtlTabParam(Block(), mtlline_maskingOffMtls);
}

Tab<INode*> Lnt4MtlLine::GetMaskHiddenLinesObjects() {
    return GetNodeTabParam(Block(), mtlline_maskHiddenLinesObjects);
}

Tab<Mtl*> Lnt4MtlLine::GetMaskHiddenLinesMtls() {
    return GetMtlTabParam(Block(), mtlline_maskHiddenLinesMtls);
}

void Lnt4MtlLine::AddObjects(const Tab<INode*>& nodes, bool hiddenLines) {
    MergeNodeTabParam(
        Block(), hiddenLines ? mtlline_maskHiddenLinesObjects : mtlline_maskingOffObjects, nodes);
}

void Lnt4MtlLine::AddMaterials(const Tab<Mtl*>& mtls, bool hiddenLines) {
    MergeMtlTabParam(Block(), hiddenLines ? mtlline_maskHiddenLinesMtls : mtlline_maskingOffMtls,
                     mtls);
}

void Lnt4MtlLine::DeleteObjects(const Tab<INode*>& nodes, bool hiddenLines) {
    RemoveFromNodeTabParam(
        Block(), hiddenLines ? mtlline_maskHiddenLinesObjects : mtlline_maskingOffObjects, nodes);
}

void Lnt4MtlLine::DeleteMaterials(const Tab<Mtl*>& mtls, bool hiddenLines) {
    RemoveFromMtlTabParam(Block(),
                          hiddenLines ? mtlline_maskHiddenLinesMtls : mtlline_maskingOffMtls, mtls);
}

std::span<ParamBlockDesc2* const> GetLnt4MtlLineBlockDescs() {
    return mtlLineBlockDescs;
}
