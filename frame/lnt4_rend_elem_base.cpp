#include "frame/lnt4_rend_elem_base.h"

#include <hold.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <ref.h>
#include <windows.h>

#include "frame/current_time.h"
#include "frame/language.h"
#include "frame/module_seams.h"

namespace {

constexpr int RendElemSubAnimNameId = 80;

}  // namespace

Lnt4RendElemBase::Lnt4RendElemBase(Lnt4ClassDesc& classDesc, const MCHAR* effectName)
    : Lnt4BlockObjectOf<BaseRenderElement>(classDesc), elementDesc(classDesc) {
    SetElementName(effectName);
}

void Lnt4RendElemBase::SetEnabled(BOOL on) {
    SetSwitch(rendelem_enabled, on);
}

BOOL Lnt4RendElemBase::IsEnabled() const {
    return Switch(rendelem_enabled);
}

void Lnt4RendElemBase::SetFilterEnabled(BOOL on) {
    SetSwitch(rendelem_filterOn, on);
}

BOOL Lnt4RendElemBase::IsFilterEnabled() {
    return Switch(rendelem_filterOn);
}

void Lnt4RendElemBase::SetSwitch(ParamID id, BOOL on) {
    if (IParamBlock2* block = GetParamBlock(BlockRef)) block->SetValue(id, 0, on ? 1 : 0);
}

BOOL Lnt4RendElemBase::Switch(ParamID id) const {
    IParamBlock2* block = OwnBlock();
    return block && block->GetInt(id, 0) != 0 ? TRUE : FALSE;
}

void Lnt4RendElemBase::SetElementName(const MCHAR* newName) {
    if (IParamBlock2* block = GetParamBlock(BlockRef))
        block->SetValue(rendelem_elementName, 0, newName ? newName : L"");
}

const MCHAR* Lnt4RendElemBase::ElementName() {
    IParamBlock2* block = GetParamBlock(BlockRef);
    const MCHAR* name = block ? block->GetStr(rendelem_elementName, 0) : nullptr;
    return name ? name : L"";
}

void Lnt4RendElemBase::SetElementNameOlder(MCHAR* newName) {
    AnswerOlderElementNameSetter(*this, newName);
}

void Lnt4RendElemBase::SetPBBitmap(PBBitmap* output) {
    if (IParamBlock2* block = GetParamBlock(BlockRef)) block->SetValue(rendelem_bitmap, 0, output);
}

void Lnt4RendElemBase::GetPBBitmap(PBBitmap*& output) const {
    IParamBlock2* block = OwnBlock();
    output = block ? block->GetBitmap(rendelem_bitmap, 0) : nullptr;
}

IParamBlock2* Lnt4RendElemBase::OwnBlock() const {
    // The host's block accessors are not const; reading the block changes nothing here.
    return const_cast<Lnt4RendElemBase*>(this)->GetParamBlock(BlockRef);
}

IParamBlock2* Lnt4RendElemBase::GetParamBlock(int /*i*/) {
    return Lnt4BlockObjectOf<BaseRenderElement>::GetParamBlock(BlockRef);
}

void Lnt4RendElemBase::GetClassName(MSTR& s) {
    const MCHAR* effectName = GetName();
    s = effectName ? effectName : L"";
}

MSTR Lnt4RendElemBase::SubAnimName(int i) {
    return MSTR((i == BlockRef ? StringOrEmpty(RendElemSubAnimNameId) : std::wstring()).c_str());
}

IOResult Lnt4RendElemBase::Save(ISave* isave) {
    name = ElementName();
    return BaseRenderElement::Save(isave);
}

ReferenceTarget* Lnt4RendElemBase::FinishClone(Lnt4RendElemBase* clone, RemapDir& remap) {
    if (IParamBlock2* block = GetParamBlock(BlockRef)) {
        SuspendAll suspendUndo(TRUE, TRUE);
        if (ReferenceTarget* copy = remap.CloneRef(block)) clone->ReplaceReference(BlockRef, copy);
        if (IParamBlock2* cloned = clone->GetParamBlock(BlockRef)) cloned->SetOwner(clone);
    }
    BaseClone(this, clone, remap);
    return clone;
}

EffectParamDlg* Lnt4RendElemBase::CreateRollout(
    IRendParams* ip, const std::function<ParamMap2UserDlgProc*()>& makeProc) {
    IAutoEParamDlg* dlg = elementDesc.CreateParamDialogs(ip, this);
    IParamMap2* map = dlg ? dlg->GetMap() : nullptr;
    if (map && map->GetHWnd()) {
        ParamMap2UserDlgProc* proc = makeProc();
        map->SetUserDlgProc(proc);
        // The dialog exists before its procedure is installed, so its opening runs here.
        proc->DlgProc(CurrentTime(), map, map->GetHWnd(), WM_INITDIALOG, 0, 0);
    }
    return dlg;
}
