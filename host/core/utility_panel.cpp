#include "host/core/utility_panel.h"

#include "host/pb2/param_block_desc2.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/superclass_ids.h"

namespace {

struct UtilityPanelState {
    bool available = true;
    std::vector<ClassDesc*> opened;
};

UtilityPanelState& TheUtilityPanelState() {
    static UtilityPanelState s;
    return s;
}

IUtilityPanel& TheUtilityPanel() {
    static IUtilityPanel panel(UtilityPanelInterfaceId, L"UtilityPanel", 0, nullptr, FP_CORE,
                               p_end);
    return panel;
}

}  // namespace

BOOL IUtilityPanel::OpenUtility(ClassDesc* utility) {
    if (!utility || utility->SuperClassID() != UTILITY_CLASS_ID) return FALSE;
    TheUtilityPanelState().opened.push_back(utility);
    return TRUE;
}

FPInterface* GetCOREInterface(Interface_ID id) {
    if (id == UtilityPanelInterfaceId)
        return TheUtilityPanelState().available ? &TheUtilityPanel() : nullptr;
    // Any other interface registered as a core one: the host's own and outside plug-ins'.
    FPInterfaceDesc* desc = host::FindInterfaceDesc(id);
    return desc && (desc->flags & FP_CORE) ? desc : nullptr;
}

namespace host {

void SetUtilityPanelAvailable(bool available) {
    TheUtilityPanelState().available = available;
}

std::vector<ClassDesc*> OpenedUtilities() {
    return TheUtilityPanelState().opened;
}

void ResetUtilityPanel() {
    TheUtilityPanelState() = UtilityPanelState{};
}

}  // namespace host
