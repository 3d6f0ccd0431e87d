#include "line/lnt4_line_reduction.h"

#include "frame/class_desc_accessors.h"
#include "frame/language.h"
#include "frame/sub_object_editor.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0},
    {
        {.id = reduction_start,
         .internalName = L"start",
         .type = TYPE_WORLD,
         .flags = P_ANIMATABLE,
         .defaultValue = 100.0f,
         .range = {1.0, 1000000.0},
         .ui = {.control = ParamControl::WorldSpinner, .ids = {1071, 1072}, .scale = 0.1f},
         .labelId = 1510},
        {.id = reduction_end,
         .internalName = L"end",
         .type = TYPE_WORLD,
         .flags = P_ANIMATABLE,
         .defaultValue = 1000.0f,
         .range = {1.0, 1000000.0},
         .ui = {.control = ParamControl::WorldSpinner, .ids = {1073, 1074}, .scale = 0.1f},
         .labelId = 1511},
        {.id = reduction_objectEnable,
         .internalName = L"objectEnable",
         .type = TYPE_BOOL,
         .flags = P_ANIMATABLE,
         .defaultValue = false,
         .ui = {.control = ParamControl::CheckBox, .ids = {1149}},
         .labelId = 1512},
        {.id = reduction_objectNode,
         .internalName = L"objectNode",
         .type = TYPE_INODE,
         .ui = {.control = ParamControl::NodePickButton, .ids = {1150}},
         .labelId = 1513},
    });
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4LineReduction::CDescLnt4LineReduction()
    : Lnt4ClassDesc({.internalName = L"Lintra4_LineReduction",
                     .classId = Class_ID(0x4f331e9a, 0x665178d7),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 11500}) {}

void* CDescLnt4LineReduction::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4LineReduction>();
}

Lnt4LineReduction::Lnt4LineReduction() : Lnt4BlockObject(*GetLnt4LineReductionDesc()) {}

void Lnt4LineReduction::DeleteThis() {
    DestroySubObjectEditors(this);
    delete this;
}

ReferenceTarget* Lnt4LineReduction::Clone(RemapDir& remap) {
    auto* clone = new Lnt4LineReduction();  // the remap's caller takes ownership
    {
        SuspendAll suspendUndo;
        for (int i = 0; i < NumRefs(); ++i) {
            ReferenceTarget* source = GetReference(i);
            if (!source) continue;
            if (ReferenceTarget* copy = remap.CloneRef(source)) clone->ReplaceReference(i, copy);
        }
        for (int i = 0; i < clone->NumParamBlocks(); ++i)
            if (IParamBlock2* block = clone->GetParamBlock(i)) block->SetOwner(clone);
    }
    BaseClone(this, clone, remap);
    clone->SetName(name + L"_");
    return clone;
}

RefResult Lnt4LineReduction::NotifyDependents(const Interval& changeInt, PartID partMask,
                                              RefMessage message, SClass_ID sclass, BOOL propagate,
                                              RefTargetHandle hTarg, int option) {
    if (message == REFMSG_NODE_NAMECHANGE) RefreshSubObjectEditorTitles(this);
    return Lnt4BlockObject::NotifyDependents(changeInt, partMask, message, sclass, propagate, hTarg,
                                             option);
}

void Lnt4LineReduction::RefDeleted() {
    CloseOrphanedSubObjectEditors(this);
}

void Lnt4LineReduction::RefDeletedUndoRedo() {
    CloseOrphanedSubObjectEditors(this);
}

void Lnt4LineReduction::SetModelessName(const std::wstring& newName) {
    name = newName;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

void Lnt4LineReduction::SetNumberedName(int n) {
    const wchar_t* prefix = GetString(11500);
    name = std::wstring(prefix ? prefix : L"") + L"#" + std::to_wstring(n);
}

std::shared_ptr<Lnt4Lib::ReductionSettings> Lnt4LineReduction::ToReductionSettings(TimeValue t) {
    auto settings = std::make_shared<Lnt4Lib::ReductionSettings>();
    if (IParamBlock2* block = GetParamBlock(0)) {
        settings->start = block->GetFloat(reduction_start, t);
        settings->end = block->GetFloat(reduction_end, t);
    }
    return settings;
}

std::span<ParamBlockDesc2* const> GetLnt4LineReductionBlockDescs() {
    return blockDescs;
}
