#include "frame/blend_color.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/language.h"
#include "host/win/combo_box.h"
#include "host/win/window.h"
#include "tests/frame/plugin_test_env.h"

namespace {

void ExpectColor(const Color& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
}

TEST(BlendColor, ModesAreChosenByTheirNameIds) {
    const Color base(0.8f, 0.5f, 0.2f);
    const Color blend(0.6f, 0.7f, 0.1f);
    struct Case {
        int nameId;
        Color expected;
    };
    const Case cases[] = {
        {10050, blend},                       // Normal
        {10051, Color(1.4f, 1.2f, 0.3f)},     // Additive: no clamping
        {10052, Color(0.2f, -0.2f, 0.1f)},    // Subtractive
        {10053, Color(0.48f, 0.35f, 0.02f)},  // Multiply
        {10057, Color(1 - 2 * 0.2f * 0.4f, 1 - 2 * 0.5f * 0.3f, 2 * 0.2f * 0.1f)},  // Hard
        {10058, Color(0.6f, 0.5f, 0.1f)},                                           // Darken
        {10049, base},                                                              // no mode
        {10066, base},                                                              // no mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameId);
        Color color = base;
        BlendColor(color, blend, c.nameId);
        ExpectColor(color, c.expected.r, c.expected.g, c.expected.b);
    }
}

TEST(BlendColor, AmountMixesWithTheBase) {
    Color color(0.2f, 0.4f, 1.0f);
    BlendColorWithAmount(color, Color(0.6f, 0.0f, 0.0f), 0.5f, 10050);
    ExpectColor(color, 0.4f, 0.2f, 0.5f);
    Color unchanged(0.2f, 0.4f, 1.0f);
    BlendColorWithAmount(unchanged, Color(0.6f, 0.0f, 0.0f), 0.0f, 10051);
    ExpectColor(unchanged, 0.2f, 0.4f, 1.0f);
}

// Normal is answered inline; it must give the mode table's result to the bit, amounts of
// 0 and above 1 and out-of-range colours included.
TEST(BlendColor, InlineNormalMatchesTheModeTable) {
    struct Case {
        Color base, blend;
        float amount;
    };
    const Case cases[] = {
        {Color(0.8f, 0.5f, 0.2f), Color(0.6f, 0.7f, 0.1f), 0.37f},
        {Color(0.1f, 0.9f, 0.3f), Color(0.3f, 0.2f, 0.7f), 1.0f},
        {Color(-0.25f, 1.5f, 0.0f), Color(2.0f, -1.0f, 0.3f), 1.7f},
        {Color(0.4f, 0.4f, 0.4f), Color(0.9f, 0.1f, 0.5f), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        Color inlineResult = c.base;
        BlendColorWithAmount(inlineResult, c.blend, c.amount, NormalBlendNameId);
        const Color table =
            BlendColorWithAmountInMode(c.base, c.blend, c.amount, NormalBlendNameId);
        EXPECT_EQ(inlineResult, table);
        Color replaced = c.base;
        BlendColor(replaced, c.blend, NormalBlendNameId);
        EXPECT_EQ(replaced, BlendColorInMode(c.base, c.blend, NormalBlendNameId));
    }
}

TEST(BlendColor, ModeNumbersSwapHardAndSoftLight) {
    EXPECT_EQ(BlendModeOfNameId(10057), 6);
    EXPECT_EQ(BlendModeOfNameId(10056), 7);
    EXPECT_EQ(BlendModeOfNameId(10065), 15);
    EXPECT_EQ(BlendModeOfNameId(10049), -1);
    EXPECT_EQ(BlendModeOfNameId(10066), -1);
    for (int mode = 0; mode < BlendModeCount; ++mode)
        EXPECT_EQ(BlendModeOfNameId(BlendModeNameIds[mode]), mode);
}

TEST(BlendColor, ComboListsTheModesInNumberOrder) {
    HWND combo =
        CreateWindowExW(0, L"ComboBox", L"", 0, 0, 0, 100, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    FillBlendModeCombo(combo);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), BlendModeCount);
    wchar_t text[64];
    SendMessageW(combo, CB_GETLBTEXT, 6, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text), L"Hard Light");
    SendMessageW(combo, CB_GETLBTEXT, 7, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::wstring(text), L"Soft Light");
    DestroyWindow(combo);
    FillBlendModeCombo(nullptr);  // nothing to fill
}

}  // namespace
