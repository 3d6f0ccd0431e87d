#include "engine/line_effect_delegate.h"

namespace Lnt4Lib {

std::weak_ptr<LineEffectDelegate> DefaultLineEffectDelegate() {
    static const std::shared_ptr<LineEffectDelegate> instance =
        std::make_shared<LineEffectDelegateDefault>();
    return instance;
}

}  // namespace Lnt4Lib
