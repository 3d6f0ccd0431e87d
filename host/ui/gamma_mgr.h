#pragma once
// The host's display gamma: a flag and the 8-bit table that colours pass through before they
// are shown. Test-settable; the default is off with gamma 2.2.

#include <array>

#include "host/base/win_types.h"

class GammaMgr {
public:
    bool enable = false;
    // Entry i: round(255 * (i / 255) ^ (1 / displayGamma)).
    std::array<BYTE, 256> dispGammaTable{};

    float DisplayGamma() const { return displayGamma; }
    // Refills the table; gammas outside 0.1 .. 10 are ignored.
    void SetDisplayGamma(float gamma);
    GammaMgr();

private:
    float displayGamma = 2.2f;
};

// The host's one gamma manager.
extern GammaMgr gammaMgr;

namespace host {
// Gamma off, display gamma 2.2.
void ResetGammaManager();
}  // namespace host
