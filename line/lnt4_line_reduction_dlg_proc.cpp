#include "line/lnt4_line_reduction_dlg_proc.h"

#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>

#include "line/lnt4_line_reduction.h"

Lnt4LineReductionDlgProc::Lnt4LineReductionDlgProc(Lnt4LineReduction* reduction)
    : reduction(reduction) {}

void Lnt4LineReductionDlgProc::SetThing(ReferenceTarget* m) {
    SetCurveActive(false);
    reduction = AsLineReduction(m);
    LayoutCurveControl();
    Update(GetCOREInterface()->GetTime());
}

ReferenceTarget* Lnt4LineReductionDlgProc::EditedObject() const {
    return reduction;
}

void Lnt4LineReductionDlgProc::Update(TimeValue t) {
    CurveCapDlgProc::Update(t);
    UpdateEnableState(t);
}

void Lnt4LineReductionDlgProc::UpdateEnableState(TimeValue t) {
    IParamBlock2* block = reduction ? reduction->GetParamBlock(0) : nullptr;
    IParamMap2* map = block ? block->GetMap(0) : nullptr;
    if (!map) return;
    map->Enable(reduction_objectNode, block->GetInt(reduction_objectEnable, t) != 0);
}

int Lnt4LineReductionDlgProc::GetCurveRefIndex() {
    return Lnt4LineReduction::CurveRef;
}

int Lnt4LineReductionDlgProc::GetBlockRefIndex() {
    return Lnt4LineReduction::BlockRef;
}
