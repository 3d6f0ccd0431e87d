#include "host/ref/post_load_callback.h"

#include <gtest/gtest.h>

#include <memory>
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

// Counts how often the loader asks its priority; logs its number when it runs.
class Counted : public PostLoadCallback {
public:
    Counted(std::vector<int>& log, int number, int priority, int& asked)
        : log(log), number(number), priority(priority), asked(asked) {}
    void proc(ILoad*) override { log.push_back(number); }
    int Priority() override {
        ++asked;
        return priority;
    }

private:
    std::vector<int>& log;
    int number;
    int priority;
    int& asked;
};

// A large scene file registers tens of thousands of callbacks: the pass asks each for its
// priority a bounded number of times, whatever their count, and keeps registration order
// within a priority.
TEST(PostLoadCallback, APassAsksEachCallbackItsPriorityAFewTimes) {
    host::ClearPostLoadCallbacks();
    constexpr int Count = 4000;
    std::vector<int> log;
    int asked = 0;
    std::vector<std::unique_ptr<Counted>> callbacks;
    for (int i = 0; i < Count; ++i) {
        callbacks.push_back(std::make_unique<Counted>(log, i, i % 3 == 0 ? 2 : 5, asked));
        host::RegisterPostLoadCallback(callbacks.back().get());
    }
    host::RunPostLoadCallbacks(nullptr);
    EXPECT_LE(asked, 2 * Count);
    std::vector<int> expected;
    for (int priority : {2, 5})
        for (int i = 0; i < Count; ++i)
            if ((i % 3 == 0 ? 2 : 5) == priority) expected.push_back(i);
    EXPECT_EQ(log, expected);
}

}  // namespace
