#include "host/ref/animatable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const Class_ID MarkedId(0x7E57, 1);

class Marked : public Animatable {
public:
    Class_ID ClassID() override { return MarkedId; }
};

// Counts the marked animatables it is shown, and asks for no more once it has seen `limit`.
struct MarkedCounter : EnumAnimList {
    explicit MarkedCounter(int limit = 1000) : limit(limit) {}
    bool proc(Animatable* anim) override {
        seen += anim->ClassID() == MarkedId;
        return seen < limit;
    }
    int limit;
    int seen = 0;
};

int LiveMarked() {
    MarkedCounter counter;
    Animatable::EnumerateAllAnimatables(counter);
    return counter.seen;
}

TEST(Animatable, EnumerationVisitsEveryLiveAnimatableOnce) {
    EXPECT_EQ(LiveMarked(), 0);
    auto a = std::make_unique<Marked>();
    auto b = std::make_unique<Marked>();
    auto c = std::make_unique<Marked>();
    EXPECT_EQ(LiveMarked(), 3);
    b.reset();
    EXPECT_EQ(LiveMarked(), 2);
    // A proc that answers false ends the walk.
    MarkedCounter first(1);
    Animatable::EnumerateAllAnimatables(first);
    EXPECT_EQ(first.seen, 1);
    a.reset();
    c.reset();
    EXPECT_EQ(LiveMarked(), 0);
}

}  // namespace
