#include "line/line_effect_progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "host/core/render_state.h"
#include "host/win/progress_bar.h"
#include "line/lnt4_line_effect_delegate.h"
#include "line/modeless_check_abort_callback.h"
#include "tests/line/line_effect_test_support.h"

namespace {

TEST(OverallLineProgress, EachPassFillsItsShareOfTheWhole) {
    struct Case {
        LinePass pass;
        float passProgress;
        float overall;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c :
         {Case{LinePass::Detection, 0.0f, 0.0f}, Case{LinePass::Detection, 1.0f, 0.5f},
          Case{LinePass::Connection, 0.0f, 0.5f}, Case{LinePass::Connection, 0.5f, 0.6f},
          Case{LinePass::Connection, 1.0f, 0.7f}, Case{LinePass::Drawing, 0.0f, 0.7f},
          Case{LinePass::Drawing, 0.42f, 0.826f}, Case{LinePass::Drawing, 1.0f, 1.0f},
          Case{LinePass::Drawing, 2.0f, 1.0f}, Case{LinePass::Connection, -1.0f, 0.5f},
          Case{LinePass::Connection, nan, 0.5f}}) {
        SCOPED_TRACE(static_cast<int>(c.pass));
        SCOPED_TRACE(c.passProgress);
        EXPECT_NEAR(OverallLineProgress(c.pass, c.passProgress), c.overall, 1e-6f);
    }
}

class LineProgressWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { linesettest::EnsurePluginLoaded(); }
    void TearDown() override { host::ResetRenderState(); }
};

// The passes restart their own progress, as the engine reports it; the window's overall
// bar shows the whole effect and never moves back.
TEST_F(LineProgressWindowTest, OverallBarRisesOnceOverThePasses) {
    ModelessCheckAbortCallback window(2, nullptr);
    HWND bar = GetDlgItem(window.GetHWnd(), 1003);
    ASSERT_NE(bar, nullptr);
    Lnt4LineEffectDelegate delegate(&window);
    std::vector<int> shown;
    auto report = [&](float progress) {
        delegate.SetProgress(progress);
        shown.push_back(static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)));
    };
    delegate.BeginPass(LinePass::Detection);
    for (float p : {0.0f, 0.3f, 1.0f})
        report(p);
    delegate.BeginPass(LinePass::Connection);
    for (float p : {0.0f, 0.5f, 1.0f})
        report(p);
    delegate.BeginPass(LinePass::Drawing);
    for (float p : {0.0f, 0.42f})
        report(p);
    EXPECT_EQ(shown, (std::vector<int>{0, 15, 50, 50, 60, 70, 70, 83}));
}

}  // namespace
