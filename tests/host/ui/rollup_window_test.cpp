#include "host/ui/rollup_window.h"

#include <gtest/gtest.h>

#include <string>

#include "host/ui/color_swatch.h"
#include "host/ui/cust_button.h"
#include "host/ui/cust_edit.h"
#include "host/ui/spinner_control.h"
#include "tests/host/ui/ui_test_support.h"

namespace {

int pagesInitialised = 0;

// A page procedure that keeps its creation parameter as the window's user data.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    ++pagesInitialised;
    SetWindowLongPtrW(page, GWLP_USERDATA, lParam);
    return TRUE;
}

INT_PTR CALLBACK QuietProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

class RollupWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        pagesInitialised = 0;
        dialog =
            CreateDialogParamW(UiTestModuleImage(), MAKEINTRESOURCEW(200), parent, QuietProc, 0);
        ASSERT_NE(dialog, nullptr);
        rollup = host::AsRollupWindow(GetIRollup(GetDlgItem(dialog, 1103)));
        ASSERT_NE(rollup, nullptr);
    }

    // The page's own visibility: the test dialog itself is never shown.
    static bool Shown(HWND w) { return (GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE) != 0; }
    int Top(HWND w) const { return w->Rect().top; }
    int Height(HWND w) const { return w->Rect().bottom - w->Rect().top; }

    HWND dialog = nullptr;
    host::RollupWindow* rollup = nullptr;
};

TEST_F(RollupWindowTest, TemplateControlsGetTheirInterfaces) {
    EXPECT_NE(GetICustEdit(GetDlgItem(dialog, 1010)), nullptr);
    EXPECT_NE(GetISpinner(GetDlgItem(dialog, 1011)), nullptr);
    EXPECT_NE(GetIColorSwatch(GetDlgItem(dialog, 1020)), nullptr);
    EXPECT_NE(GetICustButton(GetDlgItem(dialog, 1030)), nullptr);
    EXPECT_EQ(GetIRollup(GetDlgItem(dialog, 1030)), nullptr);
}

TEST_F(RollupWindowTest, PagesAreMadeFromTemplatesAndStacked) {
    const int first =
        rollup->AppendRollup(UiTestModuleImage(), MAKEINTRESOURCEW(201), PageProc, L"Lines", 11);
    const int second =
        rollup->AppendRollup(UiTestModuleImage(), MAKEINTRESOURCEW(201), PageProc, L"Brush", 22);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    EXPECT_EQ(pagesInitialised, 2);
    HWND page0 = rollup->GetPanelDlg(0);
    HWND page1 = rollup->GetPanelDlg(1);
    EXPECT_EQ(GetWindowLongPtrW(page0, GWLP_USERDATA), 11);
    EXPECT_EQ(GetWindowLongPtrW(page1, GWLP_USERDATA), 22);
    EXPECT_NE(GetDlgItem(page0, 1040), nullptr);
    EXPECT_EQ(GetParent(page0), GetDlgItem(dialog, 1103));
    EXPECT_EQ(std::wstring(rollup->GetPanelTitle(1)), L"Brush");
    EXPECT_EQ(rollup->GetPanelCategory(1), ROLLUP_CAT_STANDARD);

    EXPECT_EQ(Top(page0), host::RollupWindow::TitleHeight);
    EXPECT_EQ(Top(page1), 2 * host::RollupWindow::TitleHeight + Height(page0));
    rollup->SetPageDlgHeight(0, 30);
    EXPECT_EQ(Height(page0), 30);
    EXPECT_EQ(Top(page1), 2 * host::RollupWindow::TitleHeight + 30);
}

TEST_F(RollupWindowTest, PagesOrderByCategory) {
    rollup->AppendRollup(UiTestModuleImage(), MAKEINTRESOURCEW(201), PageProc, L"Late", 0, 0, 5000);
    const int early = rollup->AppendRollup(UiTestModuleImage(), MAKEINTRESOURCEW(201), PageProc,
                                           L"Early", 0, 0, ROLLUP_CAT_STANDARD);
    EXPECT_EQ(early, 0);
    EXPECT_EQ(std::wstring(rollup->GetPanelTitle(1)), L"Late");
}

TEST_F(RollupWindowTest, TitleShowAndRemoveAll) {
    rollup->AppendRollup(UiTestModuleImage(), MAKEINTRESOURCEW(201), PageProc, L"Lines");
    HWND page = rollup->GetPanelDlg(0);
    rollup->SetPanelTitle(0, L"Lines 2");
    EXPECT_EQ(std::wstring(rollup->GetPanelTitle(0)), L"Lines 2");
    rollup->Hide(0);
    EXPECT_FALSE(Shown(page));
    rollup->Show(0);
    EXPECT_TRUE(Shown(page));
    rollup->SetPanelOpen(0, FALSE);
    EXPECT_FALSE(rollup->IsPanelOpen(0));
    EXPECT_FALSE(Shown(page));

    rollup->DeleteAll();
    EXPECT_EQ(rollup->GetNumPanels(), 0);
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(rollup->GetPanelDlg(0), nullptr);
    EXPECT_EQ(std::wstring(rollup->GetPanelTitle(0)), L"");
}

TEST_F(RollupWindowTest, DeleteRollupClipsToThePagesThereAre) {
    for (const wchar_t* title : {L"A", L"B", L"C"})
        rollup->AppendRollup(UiTestModuleImage(), MAKEINTRESOURCEW(201), PageProc, title);
    HWND last = rollup->GetPanelDlg(2);
    rollup->DeleteRollup(1, 5);
    EXPECT_EQ(rollup->GetNumPanels(), 1);
    EXPECT_EQ(std::wstring(rollup->GetPanelTitle(0)), L"A");
    EXPECT_FALSE(IsWindow(last));
    rollup->DeleteRollup(3, 1);  // past the end: nothing
    EXPECT_EQ(rollup->GetNumPanels(), 1);
    rollup->DeleteRollup(0, rollup->GetNumPanels());
    EXPECT_EQ(rollup->GetNumPanels(), 0);
}

TEST_F(RollupWindowTest, MissingTemplateAddsNoPage) {
    EXPECT_EQ(rollup->AppendRollup(UiTestModuleImage(), MAKEINTRESOURCEW(999), PageProc, L"None"),
              -1);
    EXPECT_EQ(rollup->GetNumPanels(), 0);
}

}  // namespace
