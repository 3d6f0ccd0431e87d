/*
 * Tests the render state that the core interface exposes. This covers an ordered effect list that
 * deletes an entry's effect when nothing else references it, time type and image aspect setters
 * that refuse out-of-range values, and an abort request kept apart from the cancel state. These
 * are globals, so the fixture's teardown resets them after each test, which also frees any effects
 * still listed.
 */
#include "host/core/render_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/core/interface.h"
#include "host/ref/single_ref_maker.h"
#include "host/render/check_abort_callback.h"
#include "host/render/render_effect.h"

namespace {

// An effect that tells when it is deleted.
class TestEffect : public Effect {
public:
    // Writes true through the pointer when destroyed, so a test can tell whether the list or a
    // reference freed it; a null pointer turns the report off.
    explicit TestEffect(bool* deleted) : deleted(deleted) {}
    ~TestEffect() override {
        if (deleted) *deleted = true;
    }

private:
    bool* deleted;
};

class RenderStateTest : public ::testing::Test {
protected:
    void TearDown() override { host::ResetRenderState(); }
    Interface* core = GetCOREInterface();
    bool gone[3] = {false, false, false};  // outlives the effects the teardown deletes
};

TEST_F(RenderStateTest, EffectListKeepsOrderAndDeletesAtIndex) {
    TestEffect* e[3] = {new TestEffect(&gone[0]), new TestEffect(&gone[1]),
                        new TestEffect(&gone[2])};
    for (TestEffect* x : e)
        core->AddEffect(x);
    ASSERT_EQ(core->NumEffects(), 3);
    EXPECT_EQ(core->GetEffect(0), e[0]);
    EXPECT_EQ(core->GetEffect(2), e[2]);
    // Indexes past the end or below zero return null rather than failing.
    EXPECT_EQ(core->GetEffect(3), nullptr);
    EXPECT_EQ(core->GetEffect(-1), nullptr);

    core->DeleteEffect(1);
    EXPECT_TRUE(gone[1]) << "an effect nothing else holds goes with its entry";
    ASSERT_EQ(core->NumEffects(), 2);
    EXPECT_EQ(core->GetEffect(0), e[0]);
    EXPECT_EQ(core->GetEffect(1), e[2]);

    core->DeleteEffect(5);  // out of range: nothing happens
    EXPECT_EQ(core->NumEffects(), 2);
}

// A SingleRefMaker reference keeps the effect alive when its entry is deleted. Once the holder
// leaves scope, the re-added list entry is the last holder, so only the reset frees it.
TEST_F(RenderStateTest, DeletedEffectHeldElsewhereStaysAliveAndCanBeAddedAgain) {
    auto* effect = new TestEffect(&gone[0]);
    core->AddEffect(effect);
    {
        SingleRefMaker holder;
        holder.SetRef(effect);
        core->DeleteEffect(0);
        EXPECT_FALSE(gone[0]);
        EXPECT_EQ(core->NumEffects(), 0);
        core->AddEffect(effect);
        EXPECT_EQ(core->GetEffect(0), effect);
    }
    EXPECT_FALSE(gone[0]) << "the list still holds it";
    host::ResetRenderState();
    EXPECT_TRUE(gone[0]);
}

TEST_F(RenderStateTest, AddEffectIgnoresNull) {
    core->AddEffect(nullptr);
    EXPECT_EQ(core->NumEffects(), 0);
}

TEST_F(RenderStateTest, RenderSettingsRefuseBadValues) {
    EXPECT_EQ(core->GetRendTimeType(), REND_TIMESINGLE);
    EXPECT_TRUE(host::SetRendTimeType(REND_TIMERANGE));
    // Zero and one past REND_TIMEPICKUP fall outside the accepted range, and a refused call leaves
    // REND_TIMERANGE in place.
    EXPECT_FALSE(host::SetRendTimeType(0));
    EXPECT_FALSE(host::SetRendTimeType(REND_TIMEPICKUP + 1));
    EXPECT_EQ(core->GetRendTimeType(), REND_TIMERANGE);

    EXPECT_FLOAT_EQ(core->GetRendImageAspect(), 4.0f / 3.0f);
    // The aspect must be positive and finite; each of these four values is refused and leaves 4/3
    // unchanged.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(host::SetRendImageAspect(bad));
    }
    EXPECT_TRUE(host::SetRendImageAspect(2.0f));
    EXPECT_FLOAT_EQ(core->GetRendImageAspect(), 2.0f);

    host::ResetRenderState();
    EXPECT_EQ(core->GetRendTimeType(), REND_TIMESINGLE);
    EXPECT_FLOAT_EQ(core->GetRendImageAspect(), 4.0f / 3.0f);
}

TEST_F(RenderStateTest, AbortRequestAndCancelStateAreSeparate) {
    EXPECT_FALSE(core->CheckForRenderAbort());
    core->AbortRender();
    EXPECT_TRUE(core->CheckForRenderAbort());
    EXPECT_FALSE(GetCOREInterface()->GetCancel());
    host::ClearRenderAbort();
    EXPECT_FALSE(core->CheckForRenderAbort());

    host::SetCancel(true);
    EXPECT_TRUE(GetCOREInterface()->GetCancel());
    // Setting cancel does not raise the abort request, yet ScriptedAbortCallback still reports it.
    EXPECT_FALSE(core->CheckForRenderAbort());
    host::ScriptedAbortCallback callback;
    EXPECT_TRUE(callback.Check()) << "the host's callback answers the cancel state";
    host::ResetRenderState();
    EXPECT_FALSE(GetCOREInterface()->GetCancel());
}

}  // namespace
