#include "host/plugin/class_desc.h"

#include <algorithm>

#include "host/core/interface.h"
#include "host/pb2/auto_rollouts.h"
#include "host/pb2/function_publishing.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/ref/reference_maker.h"
#include "host/render/render_effect.h"

ClassDesc::~ClassDesc() {
    // Interfaces outliving their class must not point back at it.
    for (FPInterface* fpi : std::vector<FPInterface*>(interfaces)) {
        if (FPInterfaceDesc* d = fpi->GetDesc(); d && d == fpi && d->cd == this)
            d->SetClassDesc(nullptr);
    }
}

void ClassDesc::AddInterface(FPInterface* fpi) {
    if (fpi && std::find(interfaces.begin(), interfaces.end(), fpi) == interfaces.end())
        interfaces.push_back(fpi);
}

void ClassDesc::RemoveInterface(FPInterface* fpi) {
    interfaces.erase(std::remove(interfaces.begin(), interfaces.end(), fpi), interfaces.end());
}

FPInterface* ClassDesc::GetInterfaceAt(int i) const {
    return i >= 0 && i < NumInterfaces() ? interfaces[static_cast<std::size_t>(i)] : nullptr;
}

FPInterface* ClassDesc::GetInterface(Interface_ID id) const {
    for (FPInterface* fpi : interfaces)
        if (fpi->GetID() == id) return fpi;
    return nullptr;
}

namespace {

// Descriptors are built and destroyed while modules load and unload, never while they render.
std::vector<ClassDesc2*>& AliveDescs() {
    static std::vector<ClassDesc2*> alive;
    return alive;
}

}  // namespace

ClassDesc2::ClassDesc2() {
    AliveDescs().push_back(this);
}

std::vector<ClassDesc2*> ClassDesc2::Alive() {
    return AliveDescs();
}

ClassDesc2::~ClassDesc2() {
    std::erase(AliveDescs(), this);
    // Block descriptors outliving their class must not point back at it.
    for (ParamBlockDesc2* d : std::vector<ParamBlockDesc2*>(pbDescs))
        if (d->cd == this) d->SetClassDesc(nullptr);
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) {
    return i >= 0 && i < static_cast<int>(pbDescs.size()) ? pbDescs[static_cast<std::size_t>(i)]
                                                          : nullptr;
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockID id) const {
    for (ParamBlockDesc2* d : pbDescs)
        if (d->ID == id) return d;
    return nullptr;
}

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* desc) {
    if (desc && std::find(pbDescs.begin(), pbDescs.end(), desc) == pbDescs.end())
        pbDescs.push_back(desc);
}

void ClassDesc2::RemoveParamBlockDesc(ParamBlockDesc2* desc) {
    pbDescs.erase(std::remove(pbDescs.begin(), pbDescs.end(), desc), pbDescs.end());
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
    if (!owner) return;
    for (ParamBlockDesc2* d : pbDescs) {
        if ((d->flags & P_AUTO_CONSTRUCT) == 0) continue;
        IParamBlock2* block = CreateParameterBlock2(d, owner);
        // A refused reference (bad slot) would leave the block unowned; delete it.
        if (owner->ReplaceReference(d->ref_no, block) != REF_SUCCEED) block->DeleteThis();
    }
}

void ClassDesc2::Reset(ReferenceTarget* obj, BOOL updateUI, BOOL callSetHandlers) {
    if (!obj) return;
    for (ParamBlockDesc2* d : pbDescs) {
        IParamBlock2* block = obj->GetParamBlockByID(d->ID);
        if (block && block->GetDesc() == d) block->ResetAll(updateUI, callSetHandlers);
    }
}

IAutoEParamDlg* ClassDesc2::CreateParamDialogs(IRendParams* ip, SpecialFX* obj) {
    return host::CreateAutoEffectParamDlg(this, ip, obj);
}

IAutoMParamDlg* ClassDesc2::CreateParamDlgs(HWND hwMtlEdit, IMtlParams* ip, ReferenceTarget* obj) {
    return host::CreateAutoMtlParamDlg(this, hwMtlEdit, ip, obj);
}

void ClassDesc2::BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags,
                                 Animatable* prev) {
    host::BeginAutoRollouts(this, ip, obj, flags, prev);
}

void ClassDesc2::EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next) {
    host::EndAutoRollouts(this, ip, obj, flags, next);
}

// The automatic rollouts show one map of a block, the one of map id 0.
IParamMap2* ClassDesc2::GetParamMap(ParamBlockDesc2* pbd, MapID id) {
    return id == 0 ? host::AutoRolloutMap(pbd) : nullptr;
}

void ClassDesc2::SetUserDlgProc(ParamBlockDesc2* pbd, ParamMap2UserDlgProc* proc) {
    host::SetAutoRolloutDlgProc(pbd, proc);
}
