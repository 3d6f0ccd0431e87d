#include "frame/list_container.h"

#include <IRefTargContainer.h>
#include <hold.h>
#include <iparamb2.h>
#include <ref.h>

namespace {

// The entry's target, or null for an index the table does not have.
ReferenceTarget* EntryTarget(Tab<PB2Value>* tab, int index) {
    if (tab == nullptr || index < 0 || index >= tab->Count()) return nullptr;
    return (*tab)[index].r;
}

}  // namespace

void Param2IRefTargContainerAccessor::TabChanged(tab_changes change, Tab<PB2Value>* tab,
                                                 ReferenceMaker* owner, ParamID id, int tabIndex,
                                                 int count) {
    auto* user = dynamic_cast<Param2IRefTargContainerUser*>(owner);
    if (user == nullptr) return;
    IIndirectRefTargContainer* container = user->GetContainer(id);
    if (container == nullptr) return;
    switch (change) {
        case tab_insert:
            for (int k = 0; k < count; ++k) {
                container->InsertItem(tabIndex + k, EntryTarget(tab, tabIndex + k));
            }
            break;
        case tab_append:
            for (int k = 0; k < count; ++k) {
                container->AppendItem(EntryTarget(tab, tabIndex + k));
            }
            break;
        case tab_delete:
            for (int k = 0; k < count; ++k)
                container->RemoveItem(tabIndex);
            break;
        default:
            break;
    }
}

void Param2IRefTargContainerAccessor::Align(Tab<PB2Value>* tab,
                                            IIndirectRefTargContainer* container) {
    if (!tab || !container) return;
    while (container->GetNumItems() > tab->Count())
        container->RemoveItem(container->GetNumItems() - 1);
    for (int i = 0; i < tab->Count(); ++i) {
        if (i < container->GetNumItems() && container->GetItem(i) == (*tab)[i].r) continue;
        container->SetItem(i, (*tab)[i].r);
        (*tab)[i].r = container->GetItem(i);
    }
}

IIndirectRefTargContainer* ContainerListAccessor::ContainerOf(ReferenceMaker* owner, ParamID id) {
    auto* user = dynamic_cast<Param2IRefTargContainerUser*>(owner);
    return user ? user->GetContainer(id) : nullptr;
}

void ContainerListAccessor::Get(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex,
                                TimeValue /*t*/, Interval& /*valid*/) {
    if (IIndirectRefTargContainer* container = ContainerOf(owner, id))
        v.r = container->GetItem(tabIndex);
}

void ContainerListAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex,
                                TimeValue /*t*/) {
    if (IIndirectRefTargContainer* container = ContainerOf(owner, id)) {
        container->SetItem(tabIndex, v.r);
        v.r = container->GetItem(tabIndex);
    }
    ListChanged(owner, id);
}

void ContainerListAccessor::TabChanged(tab_changes change, Tab<PB2Value>* tab,
                                       ReferenceMaker* owner, ParamID id, int tabIndex, int count) {
    Param2IRefTargContainerAccessor::TabChanged(change, tab, owner, id, tabIndex, count);
    // Count changes, and undo and redo putting entries back, are mirrored whole.
    Align(tab, ContainerOf(owner, id));
    ListChanged(owner, id);
}

void DropDeletedEntries(IParamBlock2* block, ParamID id, IIndirectRefTargContainer* container,
                        ReferenceTarget* owner) {
    Tab<PB2Value>* entries = block ? block->GetTab(id) : nullptr;
    if (!entries || !container) return;
    SuspendAll suspend;
    for (int i = 0; i < entries->Count(); ++i)
        if ((*entries)[i].r && !container->GetItem(i))
            block->SetValue(id, 0, static_cast<ReferenceTarget*>(nullptr), i);
    NotifyChanged(owner);
}

void NotifyChanged(ReferenceTarget* object) {
    if (object == nullptr) return;
    object->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, TRUE, nullptr, 0);
}
