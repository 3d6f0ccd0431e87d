#include "host/ui/gamma_mgr.h"

#include <cmath>

GammaMgr gammaMgr;

GammaMgr::GammaMgr() {
    SetDisplayGamma(2.2f);
}

void GammaMgr::SetDisplayGamma(float gamma) {
    if (!(gamma >= 0.1f && gamma <= 10.0f)) return;
    displayGamma = gamma;
    for (int i = 0; i < 256; ++i)
        dispGammaTable[static_cast<std::size_t>(i)] =
            static_cast<BYTE>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / gamma)));
}

namespace host {

void ResetGammaManager() {
    gammaMgr.enable = false;
    gammaMgr.SetDisplayGamma(2.2f);
}

}  // namespace host
