#include "host/notify/time_change_callback.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Log {
    std::vector<std::pair<int, TimeValue>> calls;  // (callback id, time)
};

class Recording : public TimeChangeCallback {
public:
    Recording(Log& log, int id) : log(log), id(id) {}
    void TimeChanged(TimeValue t) override {
        log.calls.push_back({id, t});
        if (removeOnCall != nullptr) host::UnRegisterTimeChangeCallback(removeOnCall);
    }
    TimeChangeCallback* removeOnCall = nullptr;

private:
    Log& log;
    int id;
};

TEST(TimeChangeCallback, OrderedOnceEachAndRemovableDuringDelivery) {
    Log log;
    Recording a(log, 1), b(log, 2);
    a.removeOnCall = &b;
    host::RegisterTimeChangeCallback(&a);
    host::RegisterTimeChangeCallback(&b);
    host::RegisterTimeChangeCallback(&a);  // already there
    EXPECT_EQ(host::TimeChangeCallbackCount(), 2u);

    host::BroadcastTimeChange(160);
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, TimeValue>>{{1, 160}}));

    host::UnRegisterTimeChangeCallback(&a);
    host::UnRegisterTimeChangeCallback(&a);
    EXPECT_EQ(host::TimeChangeCallbackCount(), 0u);
    host::BroadcastTimeChange(320);
    EXPECT_EQ(log.calls.size(), 1u);
}

}  // namespace
