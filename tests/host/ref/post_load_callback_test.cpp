#include "host/ref/post_load_callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recording : public PostLoadCallback {
public:
    Recording(std::vector<std::string>& log, std::string name, int priority)
        : log(log), name(std::move(name)), priority(priority) {}
    void proc(ILoad*) override {
        log.push_back(name);
        if (follower != nullptr) host::RegisterPostLoadCallback(follower);
    }
    int Priority() override { return priority; }
    PostLoadCallback* follower = nullptr;

private:
    std::vector<std::string>& log;
    std::string name;
    int priority;
};

TEST(PostLoadCallback, RunOnceByPriorityThenForgotten) {
    host::ClearPostLoadCallbacks();
    std::vector<std::string> log;
    Recording late(log, "late", 7), first(log, "first", 5), second(log, "second", 5),
        early(log, "early", 0), added(log, "added", 1);
    second.follower = &added;  // registered while running; runs in the same pass
    for (Recording* cb : {&late, &first, &second, &early})
        host::RegisterPostLoadCallback(cb);
    host::RunPostLoadCallbacks(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "first", "second", "added", "late"}));
    EXPECT_EQ(host::PendingPostLoadCallbackCount(), 0u);
    host::RunPostLoadCallbacks(nullptr);
    EXPECT_EQ(log.size(), 5u);
}

}  // namespace
