#include "frame/about_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/language.h"
#include "frame/module_entry.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/gdi/gdi_object.h"
#include "host/win/button.h"
#include "host/win/dialog.h"
#include "host/win/messages.h"
#include "host/win/static_control.h"
#include "host/win/window.h"
#include "tests/frame/settings_fixture.h"

namespace about_dialog_test {

class AboutDialogTest : public SettingsFixture {
protected:
    // The box as ShowAboutDialog makes it, left open to be looked at.
    static HWND OpenAbout() {
        return CreateDialogParamW(ModuleInstanceHandle,
                                  MAKEINTRESOURCEW(LocalizedDialogOrdinal(AboutDialogId)),
                                  GetCOREInterface()->GetMAXHWnd(), AboutDlgProc, 0);
    }
    static std::wstring TextOf(HWND window) {
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        return text;
    }
    static RECT ScreenRect(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return r;
    }
};

TEST_F(AboutDialogTest, ShowsTheVersionAndTheLogoCentredOnTheNoticeLine) {
    EXPECT_STREQ(GetVersionString(), L"Version 4.0.0");
    EXPECT_EQ(GetVersionString(), GetVersionString());

    HWND dialog = OpenAbout();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog), L"About QUOLT Lintra 4 for 3ds Max");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, AboutVersionControlId)), L"Version 4.0.0");

    // The logo control shows bitmap 155 at its own size, 370 x 100. The notice line spans
    // 14..436 pixels, so the logo goes to x = 225 - 185 and y = 14 + 42200 / 740 - 50.
    HWND logo = GetDlgItem(dialog, AboutLogoControlId);
    const auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(logo, STM_GETIMAGE, 0, 0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(host::BitmapSize(bitmap).cx, 370);
    EXPECT_EQ(host::BitmapSize(bitmap).cy, 100);
    const RECT placed = logo->Rect();
    EXPECT_EQ(placed.left, 40);
    EXPECT_EQ(placed.top, 21);
    EXPECT_EQ(placed.right - placed.left, 370);
    EXPECT_EQ(placed.bottom - placed.top, 100);

    // Centred over the host's main window.
    const RECT box = ScreenRect(dialog);
    const RECT owner = ScreenRect(GetCOREInterface()->GetMAXHWnd());
    EXPECT_NEAR((box.left + box.right) / 2.0, (owner.left + owner.right) / 2.0, 1.0);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, (owner.top + owner.bottom) / 2.0, 1.0);

    // Only OK and Cancel (Escape, the close box) end it.
    EXPECT_EQ(AboutDlgProc(dialog, WM_COMMAND, MAKEWPARAM(1049, 0), 0), FALSE);
    EXPECT_EQ(AboutDlgProc(dialog, WM_TIMER, 0, 0), FALSE);
    EXPECT_EQ(AboutDlgProc(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0), TRUE);
    DestroyWindow(dialog);
}

TEST_F(AboutDialogTest, ModalBoxEndsWithTheCloseBox) {
    host::ScriptModalDialog(9142, {host::ClickControl(IDCANCEL)});
    ShowAboutDialog();
    EXPECT_TRUE(host::DialogScriptFailures().empty());
}

TEST_F(AboutDialogTest, JapaneseBoxIsItsOwnTemplate) {
    host::SetHostLanguage(1041);
    HWND dialog = OpenAbout();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog), L"QUOLT Lintra 4 for 3ds Maxについて");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, AboutVersionControlId)), L"Version 4.0.0");
    EXPECT_EQ(GetDlgItem(dialog, AboutLogoControlId)->Rect().left, 40);
    DestroyWindow(dialog);
}

}  // namespace about_dialog_test
