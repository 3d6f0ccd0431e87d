#include "host/scene/viewport.h"

void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsilon, IPoint2* p) {
    hr.type = type;
    hr.crossing = crossing;
    hr.epsilon = epsilon;
    hr.pt = p ? *p : IPoint2();
}
