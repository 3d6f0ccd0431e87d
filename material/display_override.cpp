/*
 * Pulls display-override values from an outside function-publishing interface into the module-wide
 * record that the shading reads. ReadViewportOverrideInterface finds the interface and calls each
 * of its functions at the host's current time. Each answer that comes back with success is copied
 * into the record, and a failed call leaves its field as it was. SetDisplayOverride replaces the
 * whole record at once.
 */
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
    // A function-local static: the lookup runs at the first call only, and its result, null
    // included, is returned to every later call.
    static FPInterface* const found = GetCOREInterface(DisplayOverrideInterfaceId);
    return found;
}

bool Invoke(FPInterface& overrides, FunctionID fid, FPValue& result, FPParams* params = nullptr) {
    return overrides.Invoke(fid, GetCOREInterface()->GetTime(), result, params) == FPS_OK;
}

// A colour answer without a point is black.
Color ColorOf(const FPValue& v) {
    // The point's x, y and z become red, green and blue.
    return v.p ? Color(v.p->x, v.p->y, v.p->z) : Color(0.0f, 0.0f, 0.0f);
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
    // One call per zone slot, passing the slot number as the single int parameter, so with four
    // slots the calls ask for 0 to 3.
    for (int i = 0; i < static_cast<int>(DisplayOverrideRecord.zoneColors.size()); ++i) {
        FPParams params(1, TYPE_INT, i);
        if (Invoke(*overrides, ZoneColorFn, result, &params))
            DisplayOverrideRecord.zoneColors[static_cast<std::size_t>(i)] = ColorOf(result);
    }
    if (Invoke(*overrides, HighlightColorFn, result))
        DisplayOverrideRecord.hiColor = ColorOf(result);
}
