#include "host/ui/spinner_control.h"

#include <gtest/gtest.h>

#include <string>

#include "host/ui/cust_edit.h"
#include "tests/host/ui/ui_test_support.h"

namespace {

class SpinnerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Make(L"SpinnerControl", 1011);
        spinner = GetISpinner(window);
        ASSERT_NE(spinner, nullptr);
        spinner->SetLimits(0.0f, 1.0f);
        spinner->SetScale(0.25f);
        spinner->SetValue(0.5f, FALSE);
    }

    std::wstring Text(HWND w) const {
        wchar_t buffer[64] = {};
        GetWindowTextW(w, buffer, 64);
        return buffer;
    }

    HWND window = nullptr;
    ISpinnerControl* spinner = nullptr;
};

TEST_F(SpinnerTest, DragReportsEachChangeBetweenButtonDownAndUp) {
    ASSERT_TRUE(host::DragSpinner(window, 3));  // the third step hits the upper limit
    EXPECT_FLOAT_EQ(spinner->GetFVal(), 1.0f);
    const std::vector<Notice> expected = {{CC_SPINNER_BUTTONDOWN, 1011, 0, window},
                                          {CC_SPINNER_CHANGE, 1011, TRUE, window},
                                          {CC_SPINNER_CHANGE, 1011, TRUE, window},
                                          {CC_SPINNER_BUTTONUP, 1011, TRUE, window}};
    EXPECT_EQ(Notices(), expected);
}

TEST_F(SpinnerTest, SetValueNotifiesOnlyWhenAsked) {
    spinner->SetValue(0.75f, FALSE);
    EXPECT_TRUE(Notices().empty());
    spinner->SetValue(2.0f, TRUE);  // clamped to the limit
    EXPECT_FLOAT_EQ(spinner->GetFVal(), 1.0f);
    const std::vector<Notice> expected = {{CC_SPINNER_CHANGE, 1011, FALSE, window}};
    EXPECT_EQ(Notices(), expected);
}

TEST_F(SpinnerTest, TypedValueIsParsedClampedAndReported) {
    struct Case {
        const wchar_t* text;
        bool accepted;
        float value;
    };
    for (const Case& c :
         {Case{L" 0.125 ", true, 0.125f}, Case{L"-3", true, 0.0f}, Case{L"1,5", false, 0.5f},
          Case{L"", false, 0.5f}, Case{L"nan", false, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.text[0]));
        spinner->SetValue(0.5f, FALSE);
        Notices().clear();
        EXPECT_EQ(host::TypeSpinnerValue(window, c.text), c.accepted);
        EXPECT_FLOAT_EQ(spinner->GetFVal(), c.value);
        EXPECT_EQ(Notices().size(), c.accepted ? 1u : 0u);
    }
}

TEST_F(SpinnerTest, IntSpinnerRoundsAndShowsItsValueInTheLinkedEdit) {
    HWND edit = Make(L"CustEdit", 1010);
    spinner->SetLimits(0, 10);
    spinner->SetScale(0.1f);  // an int spinner still moves one unit per step
    spinner->LinkToEdit(edit, EDITTYPE_INT);
    EXPECT_EQ(Text(edit), L"1");  // 0.5 rounds away from zero
    ASSERT_TRUE(host::TypeSpinnerValue(window, L"7.6"));
    EXPECT_EQ(spinner->GetIVal(), 8);
    EXPECT_EQ(Text(edit), L"8");
    ASSERT_TRUE(host::DragSpinner(window, -2));
    EXPECT_EQ(spinner->GetIVal(), 6);
    EXPECT_EQ(Text(edit), L"6");
}

TEST_F(SpinnerTest, EnterInTheLinkedEditSetsTheSpinner) {
    HWND edit = Make(L"CustEdit", 1010);
    spinner->LinkToEdit(edit, EDITTYPE_FLOAT);
    ASSERT_TRUE(host::TypeCustEditText(edit, L"0.25"));
    EXPECT_FLOAT_EQ(spinner->GetFVal(), 0.25f);
    EXPECT_EQ(Text(edit), L"0.250");
    const std::vector<Notice> expected = {{CC_SPINNER_CHANGE, 1011, FALSE, window}};
    EXPECT_EQ(Notices(), expected);  // the spinner reports it, not the edit

    ASSERT_TRUE(host::TypeCustEditText(edit, L"abc"));
    EXPECT_FLOAT_EQ(spinner->GetFVal(), 0.25f);
    EXPECT_EQ(Text(edit), L"0.250");  // the field shows the kept value again
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(SpinnerTest, FloatValueShowsWithThreeDecimals) {
    HWND edit = Make(L"CustEdit", 1010);
    spinner->LinkToEdit(edit, EDITTYPE_FLOAT);
    EXPECT_EQ(Text(edit), L"0.500");
}

TEST_F(SpinnerTest, LimitsClampTheCurrentValueWithoutNotice) {
    spinner->SetLimits(0.75f, 2.0f);
    EXPECT_FLOAT_EQ(spinner->GetFVal(), 0.75f);
    spinner->SetLimits(0.0f, 0.25f, FALSE);
    EXPECT_FLOAT_EQ(spinner->GetFVal(), 0.75f);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(SpinnerTest, DisabledSpinnerIgnoresTheUser) {
    spinner->Disable();
    EXPECT_FALSE(spinner->IsEnabled());
    EXPECT_FALSE(host::DragSpinner(window, 1));
    EXPECT_FALSE(host::TypeSpinnerValue(window, L"0.25"));
    EXPECT_FLOAT_EQ(spinner->GetFVal(), 0.5f);
    EXPECT_TRUE(Notices().empty());
}

// A parent that rebuilds its rollout on a change destroys the spinner under the drag.
LRESULT CALLBACK DestroyingParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == CC_SPINNER_CHANGE) {
        Notices().push_back({m, LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)});
        DestroyWindow(reinterpret_cast<HWND>(lp));
    }
    return DefWindowProcW(w, m, wp, lp);
}

TEST_F(SpinnerTest, DragStopsWhenTheParentDestroysTheSpinner) {
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DestroyingParentProc));
    ASSERT_TRUE(host::DragSpinner(window, -2));
    EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].message, CC_SPINNER_CHANGE);
    EXPECT_EQ(GetISpinner(window), nullptr);
}

TEST_F(SpinnerTest, KeyBracketsAreKept) {
    EXPECT_FALSE(host::AsSpinnerControl(spinner)->IsKeyBrackets());
    spinner->SetKeyBrackets(TRUE);
    EXPECT_TRUE(host::AsSpinnerControl(spinner)->IsKeyBrackets());
}

TEST_F(SpinnerTest, OnlySpinnerWindowsHaveTheInterface) {
    EXPECT_EQ(GetISpinner(parent), nullptr);
    EXPECT_EQ(GetISpinner(Make(L"CustEdit", 1)), nullptr);
    DestroyWindow(window);
    EXPECT_EQ(GetISpinner(window), nullptr);
    EXPECT_FALSE(host::DragSpinner(window, 1));
}

}  // namespace
