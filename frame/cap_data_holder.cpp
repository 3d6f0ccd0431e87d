#include "frame/cap_data_holder.h"

#include <icurvctl.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <ref.h>

#include "frame/notification_registration.h"

CaPDataHolder::~CaPDataHolder() {
    SuspendAll suspend(TRUE, TRUE);
    DeleteAllRefs();
}

void CaPDataHolder::Set(int newKind, ReferenceTarget* ref0, ReferenceTarget* ref1) {
    // Holding a copy is bookkeeping, not an edit of the scene.
    SuspendAll suspend(TRUE, TRUE);
    DeleteAllRefs();
    kind = newKind;
    ReplaceReference(0, ref0);
    ReplaceReference(1, ref1);
}

ReferenceTarget* CaPDataHolder::CloneReference(int i) {
    ReferenceTarget* held = GetReference(i);
    if (!held) return nullptr;
    SuspendAll suspend(TRUE, TRUE);
    return CloneRefHierarchy(held);
}

RefTargetHandle CaPDataHolder::GetReference(int i) {
    return i >= 0 && i < 2 ? refs[i] : nullptr;
}

void CaPDataHolder::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < 2) refs[i] = target;
}

namespace {

CaPDataHolder& Holder() {
    static CaPDataHolder holder;
    return holder;
}

void ClearHolder(void*, NotifyInfo*) {
    Holder().Clear();
}

// Opening anything but a scene file (type 0) keeps what was copied.
void ClearHolderOnSceneOpen(void*, NotifyInfo* info) {
    const auto* fileType = info ? static_cast<const int*>(info->callParam) : nullptr;
    if (!fileType || *fileType == 0) Holder().Clear();
}

NotificationRegistration holderClearAtReset(ClearHolder, NOTIFY_SYSTEM_PRE_RESET);
NotificationRegistration holderClearAtNew(ClearHolder, NOTIFY_SYSTEM_PRE_NEW);
NotificationRegistration holderClearAtOpen(ClearHolderOnSceneOpen, NOTIFY_FILE_PRE_OPEN);

void MakePaste(ReferenceTarget* owner, int index, ReferenceTarget* object, PasteMode mode,
               PasteCallback callback, void* data) {
    if (!owner) return;
    auto* paste = new Paste(owner, index, object, mode, callback, data);
    // Applied before it is put: without an open hold the host deletes the record at once.
    paste->Redo();
    theHold.Put(paste);
}

}  // namespace

CaPDataHolder& GetCaPDataHolder() {
    return Holder();
}

Paste::Paste(ReferenceTarget* owner, int index, ReferenceTarget* pasted, PasteMode mode,
             PasteCallback callback, void* data)
    : owner(owner), index(index), mode(mode), callback(callback), data(data) {
    SuspendAll suspend(TRUE, TRUE);
    ReplaceReference(0, owner->GetReference(index));
    ReplaceReference(1, pasted);
}

Paste::~Paste() {
    SuspendAll suspend(TRUE, TRUE);
    DeleteAllRefs();
}

void Paste::Restore(int /*isUndo*/) {
    Apply(refs[0], refs[1]);
}

void Paste::Redo() {
    Apply(refs[1], refs[0]);
}

RefTargetHandle Paste::GetReference(int i) {
    return i >= 0 && i < 2 ? refs[i] : nullptr;
}

void Paste::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < 2) refs[i] = target;
}

void Paste::Apply(ReferenceTarget* target, ReferenceTarget* previous) {
    {
        SuspendAll suspend(TRUE, TRUE);
        IParamMap2* map = nullptr;
        if (mode == PasteMode::ParamBlockRebind && previous)
            map = static_cast<IParamBlock2*>(previous)->GetMap(0);
        BOOL wasActive = FALSE;
        if (mode == PasteMode::CurveControl && previous) {
            auto* control = static_cast<ICurveCtl*>(previous);
            wasActive = control->IsActive();
            control->SetActive(FALSE);
        }
        owner->ReplaceReference(index, target);
        if (map && target) map->SetParamBlock(static_cast<IParamBlock2*>(target));
        if (callback) callback(owner, previous, target, data);
        if (mode == PasteMode::CurveControl && target)
            static_cast<ICurveCtl*>(target)->SetActive(wasActive);
    }
    owner->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void PasteWithParamBlockRebind(ReferenceTarget* owner, int index, ReferenceTarget* object,
                               PasteCallback callback, void* data) {
    MakePaste(owner, index, object, PasteMode::ParamBlockRebind, callback, data);
}

void PasteCurveControl(ReferenceTarget* owner, int index, ReferenceTarget* object,
                       PasteCallback callback, void* data) {
    MakePaste(owner, index, object, PasteMode::CurveControl, callback, data);
}

void PasteWithoutRebind(ReferenceTarget* owner, int index, ReferenceTarget* object,
                        PasteCallback callback, void* data) {
    MakePaste(owner, index, object, PasteMode::WithoutRebind, callback, data);
}
