#include "host/core/command_panel.h"

#include "host/core/core_interface.h"
#include "host/core/interface.h"
#include "host/ref/hold.h"
#include "host/ref/single_ref_maker.h"

namespace {

struct PanelState {
    int taskMode = 0;
    SingleRefMaker edited;  // the current edit object
    INode* node = nullptr;
};

PanelState& ThePanelState() {
    static PanelState s;
    return s;
}

// The panel's own bookkeeping is not part of the user's undo step, and letting go of an
// object here never deletes it.
void KeepEdited(ReferenceTarget* object) {
    SuspendAll suspend(TRUE, FALSE);
    ThePanelState().edited.ReplaceReference(0, object, FALSE);
}

}  // namespace

void host::CoreInterface::SetCommandPanelTaskMode(int mode) {
    ThePanelState().taskMode = mode;
}

int host::CoreInterface::GetCommandPanelTaskMode() {
    return ThePanelState().taskMode;
}

void host::CoreInterface::SetCurEditObject(ReferenceTarget* object, INode* node) {
    PanelState& s = ThePanelState();
    ReferenceTarget* previous = static_cast<ReferenceTarget*>(s.edited.GetRef());
    if (previous == object) {
        s.node = node;
        return;
    }
    if (previous) previous->EndEditParams(host::ObjParam(), 0, object);
    KeepEdited(object);
    s.node = object ? node : nullptr;
    if (object) object->BeginEditParams(host::ObjParam(), 0, previous);
}

ReferenceTarget* host::CoreInterface::GetCurEditObject() {
    return static_cast<ReferenceTarget*>(ThePanelState().edited.GetRef());
}

namespace host {

IObjParam* ObjParam() {
    return &CoreInterface::Instance();
}

INode* CurrentEditNode() {
    return GetCOREInterface7()->GetCurEditObject() ? ThePanelState().node : nullptr;
}

void ResetCommandPanel() {
    GetCOREInterface7()->SetCurEditObject(nullptr);
    ThePanelState().taskMode = 0;
}

}  // namespace host
