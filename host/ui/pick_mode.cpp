#include "host/ui/pick_mode.h"

#include "host/core/core_interface.h"
#include "host/core/interface.h"
#include "host/scene/host_viewport.h"

namespace {

struct PickState {
    PickModeCallback* mode = nullptr;
    INode* underCursor = nullptr;  // the staged click's node while it is tested
};

PickState& ThePickState() {
    static PickState s;
    return s;
}

}  // namespace

void host::CoreInterface::SetPickMode(PickModeCallback* mode) {
    PickState& s = ThePickState();
    if (s.mode == mode) return;
    ClearPickMode();
    s.mode = mode;
    if (mode) mode->EnterMode(host::ObjParam());
}

void host::CoreInterface::ClearPickMode() {
    PickState& s = ThePickState();
    PickModeCallback* mode = s.mode;
    s.mode = nullptr;
    if (mode) mode->ExitMode(host::ObjParam());
}

PickModeCallback* host::CoreInterface::GetCurPickMode() {
    return ThePickState().mode;
}

INode* host::CoreInterface::PickNode(HWND /*hWnd*/, IPoint2 /*pt*/, PickNodeCallback* filt) {
    INode* node = ThePickState().underCursor;
    if (node && filt && !filt->Filter(node)) return nullptr;
    return node;
}

namespace host {

bool ScriptViewportClick(INode* node) {
    PickState& s = ThePickState();
    PickModeCallback* mode = s.mode;
    if (!mode) return false;
    s.underCursor = node;
    host::HostViewport viewport(
        GetCOREInterface()->PickNode(nullptr, IPoint2(), mode->GetFilter()));
    const BOOL hit = mode->HitTest(host::ObjParam(), nullptr, &viewport, IPoint2(), 0);
    s.underCursor = nullptr;
    if (hit && mode->Pick(host::ObjParam(), &viewport) && s.mode == mode)
        GetCOREInterface()->ClearPickMode();
    return true;
}

}  // namespace host
