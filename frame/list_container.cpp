#include "frame/list_container.h"

#include "host/ref/indirect_ref_targ_container.h"
#include "host/ref/reference_maker.h"
#include "host/ref/reference_target.h"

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

void NotifyChanged(ReferenceTarget* object) {
    if (object == nullptr) return;
    object->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, TRUE, nullptr, 0);
}
