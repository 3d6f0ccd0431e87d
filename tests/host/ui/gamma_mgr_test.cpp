#include "host/ui/gamma_mgr.h"

#include <gtest/gtest.h>

namespace {

class GammaMgrTest : public ::testing::Test {
protected:
    void TearDown() override { host::ResetGammaManager(); }
};

TEST_F(GammaMgrTest, DefaultIsOffWithGamma22) {
    EXPECT_FALSE(gammaMgr.enable);
    EXPECT_FLOAT_EQ(gammaMgr.DisplayGamma(), 2.2f);
    EXPECT_EQ(gammaMgr.dispGammaTable[0], 0);
    EXPECT_EQ(gammaMgr.dispGammaTable[255], 255);
    EXPECT_EQ(gammaMgr.dispGammaTable[128], 186);  // 255 * (128/255)^(1/2.2) = 186.1
}

TEST_F(GammaMgrTest, SetGammaRefillsTheTableAndResetRestores) {
    gammaMgr.enable = true;
    gammaMgr.SetDisplayGamma(1.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(gammaMgr.dispGammaTable[static_cast<std::size_t>(i)], i);
    gammaMgr.SetDisplayGamma(0.0f);  // ignored
    EXPECT_FLOAT_EQ(gammaMgr.DisplayGamma(), 1.0f);
    host::ResetGammaManager();
    EXPECT_FALSE(gammaMgr.enable);
    EXPECT_EQ(gammaMgr.dispGammaTable[128], 186);
}

}  // namespace
