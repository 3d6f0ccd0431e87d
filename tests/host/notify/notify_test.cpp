#include "host/notify/notify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each handler appends "<tag>:<code>" to the shared log.
struct Recorder {
    std::vector<std::string> log;
};

struct Tagged {
    Recorder* rec;
    std::string tag;
};

void LogProc(void* param, NotifyInfo* info) {
    auto* t = static_cast<Tagged*>(param);
    t->rec->log.push_back(t->tag + ":" + std::to_string(info->intcode));
}

class NotifyTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Remove whatever a test left, so the global registry starts empty for the next.
        for (auto& [proc, param, code] : registered)
            while (UnRegisterNotification(proc, param, code) != 0) {
            }
        EXPECT_EQ(host::NotificationRegistrationCount(), baseCount);
    }
    void Register(NOTIFYPROC proc, void* param, int code) {
        ASSERT_EQ(RegisterNotification(proc, param, code), 1);
        registered.push_back({proc, param, code});
    }
    struct Triple {
        NOTIFYPROC proc;
        void* param;
        int code;
    };
    std::vector<Triple> registered;
    std::size_t baseCount = host::NotificationRegistrationCount();
    Recorder rec;
};

TEST_F(NotifyTest, DeliversInRegistrationOrderOnlyToTheCode) {
    Tagged a{&rec, "a"}, b{&rec, "b"}, c{&rec, "c"};
    Register(LogProc, &b, NOTIFY_PRE_RENDER);
    Register(LogProc, &a, NOTIFY_PRE_RENDER);
    Register(LogProc, &c, NOTIFY_POST_RENDER);
    BroadcastNotification(NOTIFY_PRE_RENDER);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"b:20", "a:20"}));
}

TEST_F(NotifyTest, DuplicatesAreCalledTwiceAndUnregisterRemovesOne) {
    Tagged a{&rec, "a"};
    Register(LogProc, &a, NOTIFY_SYSTEM_PRE_RESET);
    Register(LogProc, &a, NOTIFY_SYSTEM_PRE_RESET);
    EXPECT_EQ(host::NotificationRegistrationCount(NOTIFY_SYSTEM_PRE_RESET), 2u);
    BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
    EXPECT_EQ(rec.log.size(), 2u);

    EXPECT_EQ(UnRegisterNotification(LogProc, &a, NOTIFY_SYSTEM_PRE_RESET), 1);
    EXPECT_EQ(host::NotificationRegistrationCount(NOTIFY_SYSTEM_PRE_RESET), 1u);
    rec.log.clear();
    BroadcastNotification(NOTIFY_SYSTEM_PRE_RESET);
    EXPECT_EQ(rec.log.size(), 1u);
}

TEST_F(NotifyTest, UnregisterNeedsTheWholeTriple) {
    Tagged a{&rec, "a"}, b{&rec, "b"};
    Register(LogProc, &a, NOTIFY_SYSTEM_PRE_NEW);
    EXPECT_EQ(UnRegisterNotification(LogProc, &b, NOTIFY_SYSTEM_PRE_NEW), 0);
    EXPECT_EQ(UnRegisterNotification(LogProc, &a, NOTIFY_FILE_PRE_OPEN), 0);
    EXPECT_EQ(RegisterNotification(nullptr, &a, NOTIFY_SYSTEM_PRE_NEW), 0);
    EXPECT_EQ(host::NotificationRegistrationCount(NOTIFY_SYSTEM_PRE_NEW), 1u);
}

TEST_F(NotifyTest, CallParamReachesTheHandler) {
    struct Seen {
        int code = 0;
        void* param = nullptr;
    } seen;
    auto proc = [](void* p, NotifyInfo* info) {
        auto* s = static_cast<Seen*>(p);
        s->code = info->intcode;
        s->param = info->callParam;
    };
    Register(proc, &seen, NOTIFY_FILE_PRE_OPEN);
    int fileType = 1;
    BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &fileType);
    EXPECT_EQ(seen.code, NOTIFY_FILE_PRE_OPEN);
    EXPECT_EQ(seen.param, &fileType);
}

// A handler that, on its call, unregisters a victim and registers a newcomer.
struct Mutator {
    Recorder* rec;
    Tagged* victim;
    Tagged* newcomer;
    int code;
};

void MutatingProc(void* param, NotifyInfo* info) {
    auto* m = static_cast<Mutator*>(param);
    m->rec->log.push_back("m:" + std::to_string(info->intcode));
    UnRegisterNotification(LogProc, m->victim, m->code);
    RegisterNotification(LogProc, m->newcomer, m->code);
}

TEST_F(NotifyTest, HandlerMayRegisterAndUnregisterDuringDelivery) {
    Tagged victim{&rec, "victim"}, newcomer{&rec, "new"};
    Mutator m{&rec, &victim, &newcomer, NOTIFY_FILE_PRE_MERGE};
    Register(MutatingProc, &m, NOTIFY_FILE_PRE_MERGE);
    Register(LogProc, &victim, NOTIFY_FILE_PRE_MERGE);
    registered.push_back({LogProc, &newcomer, NOTIFY_FILE_PRE_MERGE});

    BroadcastNotification(NOTIFY_FILE_PRE_MERGE);
    // The victim was removed before its turn; the newcomer waits for the next broadcast.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"m:11"}));

    rec.log.clear();
    UnRegisterNotification(MutatingProc, &m, NOTIFY_FILE_PRE_MERGE);
    BroadcastNotification(NOTIFY_FILE_PRE_MERGE);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"new:11"}));
}

void OneShotProc(void* param, NotifyInfo* info) {
    auto* t = static_cast<Tagged*>(param);
    t->rec->log.push_back(t->tag);
    UnRegisterNotification(OneShotProc, param, info->intcode);
}

TEST_F(NotifyTest, HandlerMayUnregisterItselfWithoutDisturbingTheRest) {
    Tagged once{&rec, "once"}, after{&rec, "after"};
    Register(OneShotProc, &once, NOTIFY_SYSTEM_SHUTDOWN);
    Register(LogProc, &after, NOTIFY_SYSTEM_SHUTDOWN);
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"once", "after:73", "after:73"}));
    EXPECT_EQ(host::NotificationRegistrationCount(NOTIFY_SYSTEM_SHUTDOWN), 1u);
}

}  // namespace
