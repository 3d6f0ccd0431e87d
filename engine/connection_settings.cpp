/*
 * Compares and scales the per-line-set connection settings: equality checks the weld flag, every
 * kind's brush slot and the link settings, with floats compared through SettingsFloatEqual, and
 * scaling changes only link lengths.
 */
#include "engine/connection_settings.h"

#include "engine/settings_compare.h"

namespace Lnt4Lib {

bool BrushLinkSettings::operator==(const BrushLinkSettings& other) const {
    // Both floats go through SettingsFloatEqual instead of ==.
    return SettingsFloatEqual(strokeSplitAngle, other.strokeSplitAngle) &&
           SettingsFloatEqual(linkLength, other.linkLength);
}

bool LineSetConnectSettings::operator==(const LineSetConnectSettings& other) const {
    // The cheapest difference is checked first; any mismatch returns false at once.
    if (weldEdgesBetweenObjects != other.weldEdgesBetweenObjects) return false;
    for (int k = 0; k < EdgeKindCount; ++k) {
        if (visibleBrushIndex[k] != other.visibleBrushIndex[k] ||
            hiddenBrushIndex[k] != other.hiddenBrushIndex[k] ||
            !(visibleBrushLinks[k] == other.visibleBrushLinks[k]) ||
            !(hiddenBrushLinks[k] == other.hiddenBrushLinks[k]))
            return false;
    }
    return true;
}

void ScaleLineConnectionSettings(LineConnectionSettings& settings, float factor) {
    for (LineSetConnectSettings& lineSet : settings.lineSets) {
        // Both halves are scaled alike; split angles stay, so the factor only changes distances.
        for (BrushLinkSettings& link : lineSet.visibleBrushLinks)
            link.linkLength *= factor;
        for (BrushLinkSettings& link : lineSet.hiddenBrushLinks)
            link.linkLength *= factor;
    }
}

}  // namespace Lnt4Lib
