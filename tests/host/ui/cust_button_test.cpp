#include "host/ui/cust_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/gdi/image_list.h"
#include "host/win/button.h"
#include "tests/host/ui/ui_test_support.h"

namespace {

class CustButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Make(L"CustButton", 1030);
        button = GetICustButton(window);
        ASSERT_NE(button, nullptr);
    }

    HWND window = nullptr;
    ICustButton* button = nullptr;
};

TEST_F(CustButtonTest, CheckButtonTogglesBeforeReportingTheClick) {
    button->SetType(CBT_CHECK);
    ASSERT_TRUE(host::ClickCustButton(window));
    EXPECT_TRUE(button->IsChecked());
    ASSERT_TRUE(host::ClickCustButton(window));
    EXPECT_FALSE(button->IsChecked());
    const std::vector<Notice> expected = {{WM_COMMAND, 1030, BN_CLICKED, window},
                                          {WM_COMMAND, 1030, BN_CLICKED, window}};
    EXPECT_EQ(Notices(), expected);
}

TEST_F(CustButtonTest, PushButtonStaysUp) {
    ASSERT_TRUE(host::ClickCustButton(window));
    EXPECT_FALSE(button->IsChecked());
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(CustButtonTest, RightClickIsReportedOnlyWhenAskedFor) {
    EXPECT_FALSE(host::RightClickCustButton(window));
    EXPECT_TRUE(Notices().empty());
    button->SetRightClickNotify(TRUE);
    EXPECT_TRUE(host::RightClickCustButton(window));
    const std::vector<Notice> expected = {{WM_COMMAND, 1030, BN_RIGHTCLICK, window}};
    EXPECT_EQ(Notices(), expected);
}

TEST_F(CustButtonTest, DisabledButtonIgnoresClicks) {
    button->Disable();
    button->SetRightClickNotify(TRUE);
    EXPECT_FALSE(host::ClickCustButton(window));
    EXPECT_FALSE(host::RightClickCustButton(window));
    EXPECT_TRUE(Notices().empty());
}

TEST_F(CustButtonTest, ImageFollowsThePressedAndEnabledState) {
    EXPECT_EQ(host::AsCustButton(button)->CurrentImage(), -1);
    HIMAGELIST list = ImageList_Create(16, 15, ILC_COLOR32, 4, 0);
    button->SetImage(list, 0, 1, 2, 3, 16, 15);
    EXPECT_EQ(host::AsCustButton(button)->GetImageList(), list);
    struct Case {
        bool checked;
        bool enabled;
        int image;
    };
    for (const Case& c :
         {Case{false, true, 0}, Case{true, true, 1}, Case{false, false, 2}, Case{true, false, 3}}) {
        SCOPED_TRACE(c.image);
        button->SetCheck(c.checked);
        button->Enable(c.enabled);
        EXPECT_EQ(host::AsCustButton(button)->CurrentImage(), c.image);
    }
    ImageList_Destroy(list);
}

TEST_F(CustButtonTest, TextAndTooltip) {
    button->SetText(L"Brush");
    wchar_t text[4] = {};
    button->GetText(text, 4);
    EXPECT_EQ(std::wstring(text), L"Bru");
    button->SetTooltip(TRUE, L"Drag to copy");
    EXPECT_EQ(host::AsCustButton(button)->Tooltip(), L"Drag to copy");
    button->SetTooltip(FALSE, L"Drag to copy");
    EXPECT_EQ(host::AsCustButton(button)->Tooltip(), L"");
}

// Records every question the host asks, in order, tagged with the manager's name.
class RecordingMgr : public DADMgr {
public:
    RecordingMgr(std::vector<std::string>& log, const char* name) : log(log), name(name) {}

    SClass_ID GetDragType(HWND, POINT) override {
        Log("GetDragType");
        return 2912;
    }
    ReferenceTarget* GetInstance(HWND, POINT, SClass_ID type) override {
        Log("GetInstance");
        EXPECT_EQ(type, 2912u);
        return offered;
    }
    BOOL OkToDrop(ReferenceTarget* dropThis, HWND, HWND, POINT, SClass_ID, BOOL isNew) override {
        Log("OkToDrop");
        EXPECT_FALSE(isNew);
        received = dropThis;
        return allowDrop;
    }
    void Drop(ReferenceTarget* dropThis, HWND, POINT, SClass_ID, DADMgr*, BOOL) override {
        Log("Drop");
        received = dropThis;
    }
    BOOL LocalDragAndDrop() override {
        Log("LocalDragAndDrop?");
        return local;
    }
    void LocalDragAndDrop(HWND, HWND, POINT) override { Log("LocalDragAndDrop"); }

    ReferenceTarget* offered = nullptr;
    ReferenceTarget* received = nullptr;
    BOOL allowDrop = TRUE;
    BOOL local = FALSE;

private:
    void Log(const char* what) { log.push_back(std::string(name) + "." + what); }
    std::vector<std::string>& log;
    const char* name;
};

class DragTest : public CustButtonTest {
protected:
    void SetUp() override {
        CustButtonTest::SetUp();
        other = Make(L"CustButton", 1031);
        // Only compared, never used: the host hands the pointer through.
        object = reinterpret_cast<ReferenceTarget*>(&objectStorage);
        source.offered = object;
        target.offered = object;
    }

    HWND other = nullptr;
    int objectStorage = 0;
    ReferenceTarget* object = nullptr;
    std::vector<std::string> log;
    RecordingMgr source{log, "source"};
    RecordingMgr target{log, "target"};
};

TEST_F(DragTest, DropOnAnotherManagerAsksSourceThenTarget) {
    GetICustButton(window)->SetDADMgr(&source);
    GetICustButton(other)->SetDADMgr(&target);
    EXPECT_TRUE(host::Drag(window, other));
    const std::vector<std::string> expected = {"source.GetDragType", "source.GetInstance",
                                               "target.OkToDrop", "source.GetInstance",
                                               "target.Drop"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(target.received, object);
}

TEST_F(DragTest, ManagerHandlingItsOwnDropsGetsTheLocalDrop) {
    source.local = TRUE;
    GetICustButton(window)->SetDADMgr(&source);
    GetICustButton(other)->SetDADMgr(&source);
    EXPECT_TRUE(host::Drag(window, other));
    const std::vector<std::string> expected = {"source.GetDragType", "source.GetInstance",
                                               "source.OkToDrop", "source.LocalDragAndDrop?",
                                               "source.LocalDragAndDrop"};
    EXPECT_EQ(log, expected);
}

TEST_F(DragTest, RefusalsStopTheDrag) {
    GetICustButton(window)->SetDADMgr(&source);
    GetICustButton(other)->SetDADMgr(&target);
    target.allowDrop = FALSE;
    EXPECT_FALSE(host::Drag(window, other));
    EXPECT_EQ(log.back(), "target.OkToDrop");

    log.clear();
    source.offered = nullptr;  // nothing in the source slot
    EXPECT_FALSE(host::Drag(window, other));
    const std::vector<std::string> expected = {"source.GetDragType", "source.GetInstance"};
    EXPECT_EQ(log, expected);
}

TEST_F(DragTest, ButtonsWithoutManagersAreNotDragged) {
    GetICustButton(window)->SetDADMgr(&source);
    EXPECT_FALSE(host::Drag(window, other));
    EXPECT_FALSE(host::Drag(window, parent));
    EXPECT_TRUE(log.empty());
}

}  // namespace
