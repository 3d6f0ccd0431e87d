#include "frame/preset_dlg_proc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/cap_data_holder.h"
#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "frame/param_ini.h"
#include "frame/settings_file.h"
#include "host/notify/notify.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/testkit/non_regular_files.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/message_box.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/ui_kit_test_support.h"

namespace {

using namespace ui_kit_test;

constexpr ParamID pCount = 0;
constexpr int TestCopyKind = 9;

// A small preset rollout: copy and paste the block, make its values the defaults, and keep
// named presets of it.
class TestPresetRollout : public PresetDlgProc {
public:
    TestPresetRollout(MemIniHandler* presets, BlockOwner* owner, IniHandler* defaults)
        : PresetDlgProc(presets), owner(owner), defaults(defaults) {}

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override {
        if (HandlePresetCommand(this, t, map, hWnd, msg, wParam, lParam)) return TRUE;
        return FALSE;
    }
    void OnCopy(TimeValue, IParamMap2*, UINT) override {
        GetCaPDataHolder().Set(TestCopyKind, owner->block, nullptr);
    }
    void OnPaste(TimeValue, IParamMap2*, UINT) override {
        CaPDataHolder& holder = GetCaPDataHolder();
        if (holder.HeldKind() != TestCopyKind) return;
        theHold.Begin();
        PasteWithParamBlockRebind(owner, 0, holder.CloneReference(0));
        theHold.Accept(L"Param Change");
    }
    void OnMakeDefault(TimeValue, IParamMap2*, UINT) override {
        SaveParamBlockToIni(*defaults, L"Test", owner->block);
        LoadParamDefaultsFromIniOfBlock(*defaults, L"Test", owner->block);
    }
    void SavePreset(const wchar_t* name) override {
        SaveParamBlockToIni(*presetList, name, owner->block);
    }
    void LoadPreset(const wchar_t* name) override {
        theHold.Begin();
        LoadParamBlockFromIni(*presetList, name, owner->block);
        theHold.Accept(L"Param Change");
    }

    BlockOwner* owner;
    IniHandler* defaults;
};

class PresetRolloutTest : public UiKitFixture {
protected:
    void SetUp() override {
        UiKitFixture::SetUp();
        std::filesystem::create_directories(host::MapPath(L"C:\\Presets"));
        presets = std::make_unique<MemIniHandler>(L"C:\\Presets", L"\\lintra4_preset_test.txt");
        owner = std::make_unique<BlockOwner>(&desc);
    }
    void TearDown() override {
        if (map) DestroyModelessParamMap2(map);
        GetCaPDataHolder().Clear();
        host::ClearUndo();
        owner.reset();
        UiKitFixture::TearDown();
    }
    void Open(MemIniHandler* list) {
        map = CreateModelessParamMap2(
            0, owner->block, 0, UiKitTestModuleImage(), MAKEINTRESOURCEW(PresetDialog),
            GetCOREInterface()->GetMAXHWnd(), new TestPresetRollout(list, owner.get(), &defaults));
        ASSERT_NE(map, nullptr);
    }
    HWND Item(int id) { return GetDlgItem(map->GetHWnd(), id); }
    void Click(int id) { ASSERT_TRUE(host::ClickButton(Item(id))); }
    void AddPreset(const wchar_t* name) {
        ASSERT_TRUE(host::TypeComboText(Item(PresetDlgProc::PresetComboId), name));
        Click(PresetDlgProc::AddPresetId);
    }
    std::vector<std::wstring> ComboItems() {
        std::vector<std::wstring> items;
        HWND combo = Item(PresetDlgProc::PresetComboId);
        const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[64] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    int Count() { return owner->block->GetInt(pCount); }
    void SetCount(int v) {
        theHold.Suspend();
        owner->block->SetValue(pCount, 0, v);
        theHold.Resume();
    }
    static std::string ReadFile(const wchar_t* windowsPath) {
        std::ifstream in(host::MapPath(windowsPath), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ParamBlockDesc2 desc{
        0,    L"main",   0,    nullptr, 0,    pCount, L"count", TYPE_INT,     0,
        0,    p_default, 3,    p_range, 0,    100,    p_ui,     TYPE_SPINNER, EDITTYPE_INT,
        1001, 1002,      0.0f, p_end,   p_end};
    IniHandler defaults{L"C:\\Presets", L"\\lintra4_test.ini"};
    std::unique_ptr<MemIniHandler> presets;
    std::unique_ptr<BlockOwner> owner;
    IParamMap2* map = nullptr;
};

TEST_F(PresetRolloutTest, CopyPasteMakeDefaultAddAndDelete) {
    // Copy on another object's rollout.
    BlockOwner source(&desc);
    source.block->SetValue(pCount, 0, 7);
    IParamMap2* sourceMap = CreateModelessParamMap2(
        0, source.block, 0, UiKitTestModuleImage(), MAKEINTRESOURCEW(PresetDialog),
        GetCOREInterface()->GetMAXHWnd(), new TestPresetRollout(presets.get(), &source, &defaults));
    ASSERT_TRUE(host::ClickButton(GetDlgItem(sourceMap->GetHWnd(), PresetDlgProc::CopyId)));
    DestroyModelessParamMap2(sourceMap);
    EXPECT_EQ(GetCaPDataHolder().HeldKind(), TestCopyKind);
    host::ClearUndo();

    // Paste puts a copy of the copied block in and moves the rollout onto it.
    Open(presets.get());
    SetCount(5);
    IParamBlock2* before = owner->block;
    Click(PresetDlgProc::PasteId);
    ASSERT_NE(owner->block, before);
    ASSERT_NE(owner->block, source.block);
    EXPECT_EQ(Count(), 7);
    EXPECT_EQ(map->GetParamBlock(), owner->block);
    EXPECT_EQ(GetISpinner(Item(1002))->GetIVal(), 7);
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(owner->block, before);
    EXPECT_EQ(Count(), 5);
    EXPECT_EQ(map->GetParamBlock(), before);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Count(), 7);
    GetCaPDataHolder().Clear();

    // Make Default writes the defaults file and new blocks start from it.
    SetCount(11);
    Click(PresetDlgProc::MakeDefaultId);
    EXPECT_NE(ReadFile(L"C:\\Presets\\lintra4_test.ini").find("count=11"), std::string::npos);
    BlockOwner fresh(&desc);
    EXPECT_EQ(fresh.block->GetInt(pCount), 11);

    // Add saves the preset, lists it selected, and writes the list to its file.
    AddPreset(L"Soft");
    AddPreset(L"soft");
    EXPECT_EQ(ComboItems(), (std::vector<std::wstring>{L"Soft", L"soft"}));
    EXPECT_EQ(SendMessageW(Item(PresetDlgProc::PresetComboId), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(ReadFile(L"C:\\Presets\\lintra4_preset_test.txt"),
              "[Soft]\r\ncount = 11\r\n[soft]\r\ncount = 11\r\n");

    // Picking a preset loads it at once, as one undo step.
    SetCount(1);
    const std::size_t steps = host::UndoStepLabels().size();
    ASSERT_TRUE(host::SelectComboItem(Item(PresetDlgProc::PresetComboId), 0));
    EXPECT_EQ(Count(), 11);
    EXPECT_EQ(host::UndoStepLabels().size(), steps + 1);
    EXPECT_EQ(host::UndoStepLabels().back(), L"Param Change");

    // Delete removes exactly the named preset from the file.
    ASSERT_TRUE(host::TypeComboText(Item(PresetDlgProc::PresetComboId), L"Soft"));
    Click(PresetDlgProc::DeletePresetId);
    EXPECT_EQ(ComboItems(), (std::vector<std::wstring>{L"soft"}));
    EXPECT_EQ(ReadFile(L"C:\\Presets\\lintra4_preset_test.txt"), "[soft]\r\ncount = 11\r\n");
}

TEST_F(PresetRolloutTest, AddingAnExistingNameOverwritesItInPlace) {
    presets->WriteString(L"First", L"count", L"1");
    presets->WriteString(L"First", L"extra", L"kept");
    presets->WriteString(L"Second", L"count", L"2");
    Open(presets.get());
    EXPECT_EQ(ComboItems(), (std::vector<std::wstring>{L"First", L"Second"}));
    SetCount(9);
    AddPreset(L"First");
    EXPECT_EQ(ComboItems(), (std::vector<std::wstring>{L"First", L"Second"}));
    EXPECT_EQ(SendMessageW(Item(PresetDlgProc::PresetComboId), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ReadFile(L"C:\\Presets\\lintra4_preset_test.txt"),
              "[First]\r\ncount = 9\r\nextra = kept\r\n[Second]\r\ncount = 2\r\n");
}

TEST_F(PresetRolloutTest, DeleteKeepsPresetsAnotherRolloutSavedMeanwhile) {
    presets->WriteString(L"Mine", L"count", L"1");
    ASSERT_TRUE(presets->SaveToFile(presets->GetPath()));
    Open(presets.get());
    MemIniHandler other(L"C:\\Presets", L"\\lintra4_preset_test.txt");
    ASSERT_TRUE(other.LoadFromFile(other.GetPath()));
    other.WriteString(L"Theirs", L"count", L"4");
    ASSERT_TRUE(other.SaveToFile(other.GetPath()));

    ASSERT_TRUE(host::TypeComboText(Item(PresetDlgProc::PresetComboId), L"Mine"));
    Click(PresetDlgProc::DeletePresetId);
    EXPECT_EQ(ReadFile(L"C:\\Presets\\lintra4_preset_test.txt"), "[Theirs]\r\ncount = 4\r\n");
    EXPECT_EQ(ComboItems(), (std::vector<std::wstring>{L"Theirs"}));
}

TEST_F(PresetRolloutTest, WithoutAListOrANameAddAndDeleteDoNothing) {
    Open(nullptr);
    AddPreset(L"Soft");
    Click(PresetDlgProc::DeletePresetId);
    EXPECT_FALSE(std::filesystem::exists(host::MapPath(L"C:\\Presets\\lintra4_preset_test.txt")));
    DestroyModelessParamMap2(map);

    Open(presets.get());
    AddPreset(L"");
    EXPECT_TRUE(ComboItems().empty());
    EXPECT_FALSE(std::filesystem::exists(host::MapPath(L"C:\\Presets\\lintra4_preset_test.txt")));
}

TEST_F(PresetRolloutTest, AFailedPresetWriteIsReportedAndTheListKept) {
    MemIniHandler missingFolder(L"C:\\Nowhere", L"\\lintra4_preset_test.txt");
    Open(&missingFolder);
    AddPreset(L"Soft");
    EXPECT_EQ(host::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(ComboItems(), (std::vector<std::wstring>{L"Soft"}));
}

TEST_F(PresetRolloutTest, DeleteFromAListThatCannotBeReadIsReportedAndWritesNothing) {
    presets->WriteString(L"Mine", L"count", L"1");
    Open(presets.get());
    const std::filesystem::path file = host::MapPath(presets->GetPath());
    const std::string oversized = "[Mine]\r\n" + std::string(SettingsFileMaxBytes, ';');
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        host::ClearMessageBoxes();
        ASSERT_TRUE(host::TypeComboText(Item(PresetDlgProc::PresetComboId), L"Mine"));
        Click(PresetDlgProc::DeletePresetId);
        const auto records = host::MessageBoxRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].text.find(presets->GetPath()), std::wstring::npos);
        ASSERT_EQ(presets->Sections().size(), 1u);
        EXPECT_EQ(presets->Sections()[0].name, L"Mine");
    };
    host::MakeNonRegularFile(file, host::NonRegularFile::Fifo);
    check("FIFO");
    EXPECT_EQ(std::filesystem::status(file).type(), std::filesystem::file_type::fifo);
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary) << oversized;
    check("oversized");
    EXPECT_EQ(ReadFile(presets->GetPath()), oversized);
}

TEST_F(PresetRolloutTest, ComboFocusSwitchesTheHostsShortcutsOffAndOn) {
    Open(presets.get());
    HWND combo = Item(PresetDlgProc::PresetComboId);
    const auto notify = [&](WORD code) {
        SendMessageW(map->GetHWnd(), WM_COMMAND, MAKEWPARAM(PresetDlgProc::PresetComboId, code),
                     reinterpret_cast<LPARAM>(combo));
    };
    notify(CBN_SETFOCUS);
    EXPECT_FALSE(host::AcceleratorsEnabled());
    notify(CBN_KILLFOCUS);
    EXPECT_TRUE(host::AcceleratorsEnabled());

    // Dropping the list down shows presets added to the list since.
    presets->WriteString(L"Late", L"count", L"1");
    notify(CBN_DROPDOWN);
    EXPECT_EQ(ComboItems(), (std::vector<std::wstring>{L"Late"}));
}

TEST_F(PresetRolloutTest, HolderIsEmptiedWhenTheSceneGoesButNotForOtherFiles) {
    struct Case {
        int code;
        int fileType;
        bool cleared;
    };
    const Case cases[] = {{NOTIFY_SYSTEM_PRE_RESET, 0, true},
                          {NOTIFY_SYSTEM_PRE_NEW, 0, true},
                          {NOTIFY_FILE_PRE_OPEN, 0, true},
                          {NOTIFY_FILE_PRE_OPEN, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        GetCaPDataHolder().Set(TestCopyKind, owner->block, nullptr);
        int fileType = c.fileType;
        BroadcastNotification(c.code, &fileType);
        EXPECT_EQ(GetCaPDataHolder().HeldKind(), c.cleared ? 0 : TestCopyKind);
        EXPECT_EQ(GetCaPDataHolder().GetReference(0), c.cleared ? nullptr : owner->block);
    }
    EXPECT_EQ(GetCaPDataHolder().GetReference(2), nullptr);
    EXPECT_EQ(GetCaPDataHolder().CloneReference(1), nullptr);
    EXPECT_EQ(GetCaPDataHolder().CloneReference(5), nullptr);
}

}  // namespace
