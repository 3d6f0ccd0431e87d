#include "host/notify/event_user.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Counting : public EventUser {
public:
    Counting(std::vector<int>& log, int id) : log(log), id(id) {}
    void Notify() override {
        log.push_back(id);
        if (removeSelf) host::UnRegisterDeleteUser(this);
    }
    bool removeSelf = false;

private:
    std::vector<int>& log;
    int id;
};

TEST(DeleteEvents, GoToEachUserInOrderUntilUnregistered) {
    std::vector<int> log;
    Counting a(log, 1), b(log, 2);
    b.removeSelf = true;
    host::RegisterDeleteUser(&a);
    host::RegisterDeleteUser(&b);
    host::BroadcastDeleteEvent();
    host::BroadcastDeleteEvent();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
    host::UnRegisterDeleteUser(&a);
    EXPECT_EQ(host::DeleteUserCount(), 0u);
}

}  // namespace
