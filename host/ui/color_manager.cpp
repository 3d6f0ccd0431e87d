#include "host/ui/color_manager.h"

#include <map>
#include <mutex>

#include "host/gdi/gdi_types.h"

namespace {

std::mutex colorMutex;
std::map<int, COLORREF> customColors;  // guarded by colorMutex

// Drawing colours (0, 41, 90) are light or saturated so that they read over the dark window
// and viewport background (112).
COLORREF DefaultColor(int id) {
    switch (id) {
        case 0:
            return RGB(230, 230, 230);
        case 1:
            return RGB(220, 220, 220);
        case 36:
            return RGB(255, 255, 255);
        case 41:
            return RGB(86, 128, 180);
        case 90:
            return RGB(255, 200, 40);
        case 112:
            return RGB(40, 40, 40);
        case 116:
            return RGB(30, 30, 30);
        case 117:
            return RGB(100, 100, 100);
        default:
            return RGB(0, 0, 0);
    }
}

}  // namespace

namespace host {

class ColorManager final : public IColorManager {
public:
    COLORREF GetColor(ColorId id) override {
        std::lock_guard lock(colorMutex);
        auto it = customColors.find(static_cast<int>(id));
        return it != customColors.end() ? it->second : DefaultColor(static_cast<int>(id));
    }
};

}  // namespace host

IColorManager* GetColorManager() {
    static host::ColorManager manager;
    return &manager;
}

Point3 GetUIColor(int id) {
    const COLORREF c = GetColorManager()->GetColor(id);
    return Point3(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f);
}

namespace host {

void SetCustomColor(int id, COLORREF color) {
    std::lock_guard lock(colorMutex);
    customColors[id] = color;
}

void ResetColorManager() {
    std::lock_guard lock(colorMutex);
    customColors.clear();
}

}  // namespace host
