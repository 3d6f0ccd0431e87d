#include "material/display_override.h"

#include <IUtilityPanel.h>
#include <ifnpub.h>
#include <maxapi.h>

DisplayOverride DisplayOverrideRecord;

namespace {

constexpr FunctionID ViewportSwitchFn = 0;
constexpr FunctionID RenderSwitchFn = 1;
constexpr FunctionID ZoneColorFn = 2;
constexpr FunctionID HighlightColorFn = 3;

FPInterface* OverrideInterface() {
    static FPInterface* const found = GetCOREInterface(DisplayOverrideInterfaceId);
    return found;
}

bool Invoke(FPInterface& overrides, FunctionID fid, FPValue& result, FPParams* params = nullptr) {
    return overrides.Dispatch(fid, GetCOREInterface()->GetTime(), result, params) == FPS_OK;
}

Color ColorOf(const FPValue& v) {
    return Color(v.p.x, v.p.y, v.p.z);
}

}  // namespace

void SetDisplayOverride(const DisplayOverride& values) {
    DisplayOverrideRecord = values;
}

void ReadViewportOverrideInterface(void* /*param*/, NotifyInfo* /*info*/) {
    FPInterface* overrides = OverrideInterface();
    if (!overrides) return;
    FPValue result;
    if (Invoke(*overrides, ViewportSwitchFn, result))
        DisplayOverrideRecord.viewportSwitch = result.i;
    if (Invoke(*overrides, RenderSwitchFn, result)) DisplayOverrideRecord.renderSwitch = result.i;
    for (int i = 0; i < static_cast<int>(DisplayOverrideRecord.zoneColors.size()); ++i) {
        FPParams params;
        FPValue number;
        number.LoadInt(i);
        params.params.Append(1, &number);
        if (Invoke(*overrides, ZoneColorFn, result, &params))
            DisplayOverrideRecord.zoneColors[static_cast<std::size_t>(i)] = ColorOf(result);
    }
    if (Invoke(*overrides, HighlightColorFn, result))
        DisplayOverrideRecord.hiColor = ColorOf(result);
}
