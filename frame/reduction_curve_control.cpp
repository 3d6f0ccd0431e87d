#include "frame/reduction_curve_control.h"

#include <bitarray.h>
#include <hold.h>
#include <icurvctl.h>
#include <plugapi.h>

namespace {

constexpr Class_ID CurveControlCreateID{0x14585773, 0x483A7DCF};

}  // namespace

ICurveCtl* SetUpReductionCurveControl(ReferenceTarget& owner, int ref, DWORD flags) {
    if (!owner.GetReference(ref)) {
        SuspendAll suspendUndo(TRUE, TRUE);
        auto* control =
            static_cast<ReferenceTarget*>(CreateInstance(REF_MAKER_CLASS_ID, CurveControlCreateID));
        owner.ReplaceReference(ref, control);
    }
    auto* control = dynamic_cast<ICurveCtl*>(owner.GetReference(ref));
    if (!control) return nullptr;
    control->RegisterResourceMaker(&owner);
    control->SetCCFlags(flags);
    control->SetXRange(0.0f, 1.0f, TRUE);
    control->SetYRange(0.0f, 1.0f);
    BitArray displayMode(32);
    displayMode.Set(0);
    control->SetDisplayMode(displayMode);
    control->SetNumCurves(1, FALSE);
    return control;
}
