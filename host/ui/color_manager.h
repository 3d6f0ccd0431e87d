#pragma once
// The host's interface colour table. The stand-in answers fixed, documented defaults so
// drawing code gives the same pixels on every machine; tests may override single ids.
//
// Defaults (Windows colour values, RGB(r, g, b)):
//   0   drawing              RGB(230, 230, 230)
//   1   text                 RGB(220, 220, 220)
//   36  highlighted text     RGB(255, 255, 255)
//   41  item highlight       RGB(86, 128, 180)
//   90  selected drawing     RGB(255, 200, 40)
//   112 window               RGB(40, 40, 40)
//   116 shadow               RGB(30, 30, 30)
//   117 highlight            RGB(100, 100, 100)
// Any other id answers black, RGB(0, 0, 0).

#include "host/base/geom.h"
#include "host/base/win_types.h"

using ColorId = DWORD;

class IColorManager {
public:
    IColorManager(const IColorManager&) = delete;
    IColorManager& operator=(const IColorManager&) = delete;
    virtual ~IColorManager() = default;

    virtual COLORREF GetColor(ColorId id) = 0;

protected:
    IColorManager() = default;
};

// The one colour manager of the host session; never deleted by callers.
IColorManager* GetColorManager();

// The colour of an id as viewport drawing takes it: red, green and blue in 0..1.
Point3 GetUIColor(int id);

namespace host {
// Overrides one colour id until the next ResetColorManager.
void SetCustomColor(int id, COLORREF color);
// Restores every id to its documented default.
void ResetColorManager();
}  // namespace host
