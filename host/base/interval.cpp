#include "host/base/max_types.h"

#include <algorithm>

Interval& Interval::operator&=(const Interval& o) {
    if (*this == NEVER || o == NEVER) {
        *this = NEVER;
        return *this;
    }
    start = std::max(start, o.start);
    end = std::min(end, o.end);
    if (end < start) SetEmpty();
    return *this;
}
