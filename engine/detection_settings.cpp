#include "engine/detection_settings.h"

#include "engine/settings_compare.h"

namespace Lnt4Lib {

bool EdgeKindFlags::operator==(const EdgeKindFlags& other) const {
    if (kindEnabled != other.kindEnabled) return false;
    auto on = [&](EdgeKind kind) { return kindEnabled[static_cast<int>(kind)]; };
    if (on(EdgeKind::Outline) &&
        (openEdgeOutline != other.openEdgeOutline || groupOutline != other.groupOutline))
        return false;
    if (on(EdgeKind::Object) && openEdgeObject != other.openEdgeObject) return false;
    if (on(EdgeKind::Intersection) && selfIsect != other.selfIsect) return false;
    if (on(EdgeKind::NormalAngle) && (!SettingsFloatEqual(cosNormalMax, other.cosNormalMax) ||
                                      !SettingsFloatEqual(cosNormalMin, other.cosNormalMin)))
        return false;
    return true;
}

bool LineSetEdgeFlags::operator==(const LineSetEdgeFlags& other) const {
    return maskHiddenLinesOfOtherLinesets == other.maskHiddenLinesOfOtherLinesets &&
           visible == other.visible && hidden == other.hidden;
}

bool ClipPlane::operator==(const ClipPlane& other) const {
    return SettingsFloatEqual(a, other.a) && SettingsFloatEqual(b, other.b) &&
           SettingsFloatEqual(c, other.c) && SettingsFloatEqual(d, other.d);
}

bool LineDetectionSettings::operator==(const LineDetectionSettings& other) const {
    return SettingsFloatEqual(marginXMin, other.marginXMin) &&
           SettingsFloatEqual(marginXMax, other.marginXMax) &&
           SettingsFloatEqual(marginYMin, other.marginYMin) &&
           SettingsFloatEqual(marginYMax, other.marginYMax) &&
           lineSetEdgeFlags == other.lineSetEdgeFlags && objectSettings == other.objectSettings &&
           clipPlanes == other.clipPlanes;
}

}  // namespace Lnt4Lib
