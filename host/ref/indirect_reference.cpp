#include "host/ref/indirect_reference.h"

#include "host/ref/hold.h"
#include "host/ref/reference_target.h"

RefTargMonitorRefMaker::RefTargMonitorRefMaker(IRefTargMonitor& owner, RefTargetHandle target)
    : owner(owner) {
    if (target != nullptr) SetRef(target);
}

RefTargMonitorRefMaker::~RefTargMonitorRefMaker() {
    // The monitor never keeps its target alive, so letting go deletes nothing; and a
    // record for a maker about to go would restore nothing.
    if (ref == nullptr) return;
    SuspendAll noUndo(TRUE, FALSE);
    ReplaceReference(0, nullptr, FALSE);
}

RefResult RefTargMonitorRefMaker::NotifyRefChanged(const Interval& changeInt,
                                                   RefTargetHandle hTarget, PartID& partID,
                                                   RefMessage message, BOOL propagate) {
    return owner.ProcessRefTargMonitorMsg(changeInt, hTarget, partID, message, hTarget == ref,
                                          propagate != FALSE, this);
}
