#pragma once
// A dependent of one target that keeps the messages it hears, for tests of what a target
// tells its dependents.

#include <algorithm>
#include <vector>

#include "host/ref/single_ref_maker.h"

namespace host_test {

class MessageListener : public SingleRefMaker {
public:
    RefResult NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle /*hTarget*/,
                               PartID& /*partID*/, RefMessage message,
                               BOOL /*propagate*/) override {
        heard.push_back(message);
        return REF_SUCCEED;
    }
    bool Heard(RefMessage message) const {
        return std::find(heard.begin(), heard.end(), message) != heard.end();
    }
    std::vector<RefMessage> heard;
};

}  // namespace host_test
