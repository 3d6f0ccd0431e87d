#include "frame/brush_button_user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame/instance_or_copy.h"
#include "host/notify/notify.h"
#include "host/ui/cust_button.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/ui_kit_test_support.h"

namespace {

using namespace ui_kit_test;

class SlotButtonTest : public UiKitFixture {
protected:
    void SetUp() override {
        UiKitFixture::SetUp();
        owner.reset(new TestSub(0, L"Owner", &log, 3));
        rollout = std::make_unique<SlotRollout>(owner.get());
    }
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        ClearSlotClipboard();
        host::ClearUndo();
        owner.reset();
        UiKitFixture::TearDown();
    }

    // Puts a new kind-1 object named `name` into slot i without an undo step.
    TestSub* Fill(int i, const wchar_t* name, int kind = 1) {
        auto* sub = new TestSub(kind, name, &log);
        owner->ReplaceReference(i, sub);
        return sub;
    }
    void Open() {
        dialog = CreateDialogParamW(UiKitTestModuleImage(), MAKEINTRESOURCEW(SlotDialog),
                                    GetCOREInterface()->GetMAXHWnd(), SlotRollout::Proc,
                                    reinterpret_cast<LPARAM>(rollout.get()));
        ASSERT_NE(dialog, nullptr);
    }
    HWND Button(int i) { return rollout->GetSlotButton(i); }
    std::wstring Caption(int i) {
        wchar_t text[64] = {};
        GetICustButton(Button(i))->GetText(text, 64);
        return text;
    }
    // Right-clicks slot i, answers the menu with `command`, and returns the items offered.
    std::vector<std::wstring> RightClick(int i, UINT command) {
        host::ClearPopupMenus();
        host::ScriptPopupMenu(command);
        EXPECT_TRUE(host::RightClickCustButton(Button(i)));
        std::vector<std::wstring> offered;
        const auto menus = host::TrackedMenus();
        EXPECT_EQ(menus.size(), 1u);
        if (!menus.empty())
            for (const auto& item : menus[0].items)
                offered.push_back(item.text);
        return offered;
    }

    ObjectLog log;
    Owned<TestSub> owner;
    std::unique_ptr<SlotRollout> rollout;
    HWND dialog = nullptr;
};

TEST_F(SlotButtonTest, OpeningRegistersTheRolloutAndShowsCaptionsUntilItCloses) {
    Fill(0, L"Solid");
    Open();
    EXPECT_TRUE(IsRegisteredSlotUser(rollout.get()));
    EXPECT_EQ(Caption(0), L"Solid");
    EXPECT_EQ(Caption(1), L"");
    EXPECT_EQ(GetICustButton(Button(2))->GetDADMgr(), GetICustButton(Button(0))->GetDADMgr());
    EXPECT_NE(GetICustButton(Button(0))->GetDADMgr(), nullptr);

    static_cast<TestSub*>(owner->GetReference(0))->name = L"Ink";
    UpdateSlotButtonCaption(rollout.get(), 0);
    EXPECT_EQ(Caption(0), L"Ink");

    DestroyWindow(dialog);
    dialog = nullptr;
    EXPECT_FALSE(IsRegisteredSlotUser(rollout.get()));
}

TEST_F(SlotButtonTest, RightClickMenuOffersWhatTheClipboardAllows) {
    const std::wstring copy = L"Copy", pasteCopy = L"Paste (Copy)",
                       pasteInstance = L"Paste (Instance)";
    struct Case {
        const char* name;
        bool slotFilled;
        int clipboard;  // 0 empty, 1 the slot's own object, 2 another of its kind, 3 other kind
        std::vector<std::wstring> items;
    };
    const Case cases[] = {
        {"empty slot, object in clipboard", false, 2, {}},
        {"filled slot, empty clipboard", true, 0, {copy}},
        {"clipboard holds the slot's object", true, 1, {copy, pasteCopy}},
        {"clipboard holds another object", true, 2, {copy, pasteCopy, pasteInstance}},
        {"clipboard holds another kind", true, 3, {copy}},
    };
    TestSub* other = Fill(1, L"Other");
    TestSub* otherKind = Fill(2, L"Marker", 2);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSub* inSlot = c.slotFilled ? Fill(0, L"Solid") : nullptr;
        if (!inSlot) owner->ReplaceReference(0, nullptr);
        ReferenceTarget* held[] = {nullptr, inSlot, other, otherKind};
        SetSlotClipboard(held[c.clipboard]);
        EXPECT_EQ(RightClick(0, 0), c.items);
        EXPECT_EQ(owner->GetReference(0), inSlot);
    }
}

TEST_F(SlotButtonTest, CopyAndPasteThroughTheMenu) {
    TestSub* solid = Fill(0, L"Solid");
    TestSub* old = Fill(1, L"Old");
    Open();

    RightClick(0, 1);  // Copy
    EXPECT_EQ(GetSlotClipboard(), solid);
    EXPECT_TRUE(host::UndoStepLabels().empty());

    RightClick(1, 2);  // Paste (Copy)
    auto* pasted = dynamic_cast<TestSub*>(owner->GetReference(1));
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, solid);
    EXPECT_EQ(pasted->name, L"Solid");
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));

    RightClick(1, 3);  // Paste (Instance)
    EXPECT_EQ(owner->GetReference(1), solid);
    EXPECT_EQ(host::UndoStepLabels().size(), 2u);

    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(owner->GetReference(1), old);
}

TEST_F(SlotButtonTest, ClipboardIsEmptiedWhenTheSceneGoes) {
    const int codes[] = {NOTIFY_FILE_PRE_OPEN, NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_PRE_RESET};
    for (int code : codes) {
        SCOPED_TRACE(code);
        const int deletedBefore = log.deleted;
        // Held only by the clipboard, so emptying it must free the object.
        auto* loose = new TestSub(1, L"Loose", &log);
        SetSlotClipboard(loose);
        int fileType = 1;  // opening anything but a scene still empties the clipboard
        BroadcastNotification(code, &fileType);
        EXPECT_EQ(GetSlotClipboard(), nullptr);
        EXPECT_EQ(log.deleted, deletedBefore + 1);
    }
}

// Notification 73 also stops the module's delayed callbacks for good, so it runs in a child
// process.
TEST_F(SlotButtonTest, ClipboardIsEmptiedAtShutdown) {
    EXPECT_EXIT(
        {
            SetSlotClipboard(new TestSub(1, L"Loose", &log));
            BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
            std::exit(GetSlotClipboard() == nullptr && log.deleted == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SlotButtonTest, DropAsksInstanceOrCopyStartingFromTheLastAnswer) {
    TestSub* solid = Fill(0, L"Solid");
    Fill(1, L"Old");
    Open();

    host::ScriptModalDialog(InstanceOrCopyDialogId,
                            {host::ClickControl(CopyButtonId), host::ClickControl(IDOK)});
    ASSERT_TRUE(host::Drag(Button(0), Button(1)));
    auto* first = dynamic_cast<TestSub*>(owner->GetReference(1));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, solid);
    EXPECT_EQ(first->name, L"Solid");
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));

    // OK without touching the buttons keeps the pre-selected Copy.
    host::ScriptModalDialog(InstanceOrCopyDialogId, {host::ClickControl(IDOK)});
    ASSERT_TRUE(host::Drag(Button(0), Button(1)));
    EXPECT_NE(owner->GetReference(1), first);
    EXPECT_NE(owner->GetReference(1), solid);

    host::ScriptModalDialog(InstanceOrCopyDialogId,
                            {host::ClickControl(InstanceButtonId), host::ClickControl(IDOK)});
    ASSERT_TRUE(host::Drag(Button(0), Button(1)));
    EXPECT_EQ(owner->GetReference(1), solid);
    EXPECT_EQ(host::UndoStepLabels().size(), 3u);
}

TEST_F(SlotButtonTest, CancelledDropChangesNothingAndMakesNoUndoStep) {
    Fill(0, L"Solid");
    TestSub* old = Fill(1, L"Old");
    Open();
    host::ScriptModalDialog(InstanceOrCopyDialogId, {host::ClickControl(IDCANCEL)});
    host::Drag(Button(0), Button(1));
    EXPECT_EQ(owner->GetReference(1), old);
    EXPECT_TRUE(host::UndoStepLabels().empty());
    EXPECT_EQ(rollout->sets, 0);
}

TEST_F(SlotButtonTest, DropsThatDoNotFitAreRefusedWithoutAQuestion) {
    Fill(0, L"Solid");
    Fill(2, L"Marker", 2);
    Open();
    EXPECT_FALSE(host::Drag(Button(0), Button(2)));  // another kind
    EXPECT_FALSE(host::Drag(Button(2), Button(0)));
    EXPECT_FALSE(host::Drag(Button(0), Button(0)));  // onto itself
    EXPECT_FALSE(host::Drag(Button(1), Button(0)));  // nothing to drag
    EXPECT_EQ(rollout->sets, 0);
}

TEST_F(SlotButtonTest, ClicksOpenTheSlotObjectInTheOwnersEditor) {
    TestSub* solid = Fill(0, L"Solid");
    Open();
    ASSERT_TRUE(host::ClickCustButton(Button(0)));
    host::PumpMessages();
    SubObjectEditor* editor = FindSubObjectEditor(owner.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Content(), solid);
    EXPECT_EQ(solid->editBegins, 1);

    // The same slot again only focuses the editor.
    ASSERT_TRUE(host::ClickCustButton(Button(0)));
    host::PumpMessages();
    EXPECT_EQ(solid->editBegins, 1);
    EXPECT_EQ(GetFocus(), editor->Window());

    // An empty slot opens nothing.
    DestroySubObjectEditors(owner.get());
    ASSERT_TRUE(host::ClickCustButton(Button(1)));
    host::PumpMessages();
    EXPECT_EQ(FindSubObjectEditor(owner.get()), nullptr);
}

}  // namespace
