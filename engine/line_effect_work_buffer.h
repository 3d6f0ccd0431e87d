#pragma once
// The draw pass's scratch layers, kept between Draw calls by a caller that draws
// repeatedly so they are not allocated again.

#include <memory>

namespace Lnt4Lib {

class LineEffectWorkBuffer {
public:
    // The layers and their bookkeeping; the draw pass defines and fills it on first use.
    struct Impl;
    std::shared_ptr<Impl> impl;  // empty when created
};

}  // namespace Lnt4Lib
