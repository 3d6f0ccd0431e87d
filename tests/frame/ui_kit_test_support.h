#pragma once
// Objects and a fixture for the rollout kit's tests: sub-objects of two kinds that open in
// a floating editor, an owner with slots, and a rollout that shows the owner's slots on the
// slot buttons of a test dialog.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frame/brush_button_user.h"
#include "frame/brush_modeless_dlg_user.h"
#include "frame/sub_object_editor.h"
#include "host/core/interface.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/hold.h"
#include "host/ref/reference_target.h"
#include "host/ref/remap_dir.h"
#include "host/testkit/host_fixture.h"
#include "host/testkit/owned.h"
#include "host/ui/custom_controls.h"
#include "host/win/win_api.h"

HINSTANCE UiKitTestModuleImage();

namespace ui_kit_test {

constexpr WORD SlotDialog = 200;
constexpr WORD PageDialog = 201;
constexpr WORD PresetDialog = 202;

// An object whose only reference is its parameter block.
class BlockOwner : public ReferenceTarget {
public:
    explicit BlockOwner(ParamBlockDesc2* desc) {
        ReplaceReference(0, CreateParameterBlock2(desc, this));
    }
    ~BlockOwner() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    void SetReference(int, RefTargetHandle target) override {
        block = static_cast<IParamBlock2*>(target);
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    IParamBlock2* block = nullptr;
};

struct ObjectLog {
    int deleted = 0;
};

// A sub-object of kind 1 or 2 (another class id each) that opens in a floating editor with
// `pageCount` empty pages; it may hold references of its own.
class TestSub : public ReferenceTarget, public BrushModelessDlgUser {
public:
    TestSub(int kind, std::wstring name, ObjectLog* log = nullptr, int refCount = 0)
        : kind(kind), name(std::move(name)), log(log), refs(static_cast<std::size_t>(refCount)) {}
    ~TestSub() override { DeleteAllRefs(); }

    Class_ID ClassID() override { return Class_ID(0x5107B000u + static_cast<ULONG>(kind), 1); }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    void DeleteThis() override {
        if (log) ++log->deleted;
        delete this;
    }
    ReferenceTarget* Clone(RemapDir& remap) override {
        auto* copy = new TestSub(kind, name, log, NumRefs());
        for (int i = 0; i < NumRefs(); ++i)
            copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
        BaseClone(this, copy, remap);
        return copy;
    }
    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override { return refs[static_cast<std::size_t>(i)]; }
    void SetReference(int i, RefTargetHandle target) override {
        refs[static_cast<std::size_t>(i)] = target;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

    int GetModelessPageCount() override { return pageCount; }
    void BeginModelessEdit(HWND, BrushModelessDlgUser* root) override {
        ++editBegins;
        editRoot = root;
    }
    void CreateModelessPages(std::span<SubObjectEditorPage> pages) override {
        for (std::size_t i = 0; i < pages.size(); ++i)
            pages[i].title = name + L" page " + std::to_wstring(i);
    }
    std::wstring GetModelessName() override { return name; }
    void SetModelessName(const std::wstring& newName) override {
        name = newName;
        ++renames;
    }

    int kind;
    std::wstring name;
    ObjectLog* log;
    std::vector<ReferenceTarget*> refs;
    int pageCount = 1;
    int editBegins = 0;
    int renames = 0;
    BrushModelessDlgUser* editRoot = nullptr;
};

// Shows slots 0 and 1 (kind 1) and slot 2 (kind 2) of an owner on buttons 1001 to 1003.
class SlotRollout : public BrushButtonUser {
public:
    explicit SlotRollout(TestSub* owner) : owner(owner) {}

    static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            reinterpret_cast<SlotRollout*>(lParam)->window = window;
        }
        auto* self = reinterpret_cast<SlotRollout*>(GetWindowLongPtrW(window, DWLP_USER));
        if (!self) return FALSE;
        if (message == WM_COMMAND) self->commands.push_back(wParam);
        return ReferenceSlotDlgHook(self, 0, nullptr, window, message, wParam, lParam) ? TRUE
                                                                                       : FALSE;
    }

    int GetSlotCount() override { return 3; }
    HWND GetSlotButton(int i) override { return GetDlgItem(window, 1001 + i); }
    ReferenceTarget* GetSlotOwner(int) override { return owner; }
    ReferenceTarget* GetSlotObject(int i) override { return owner->GetReference(i); }
    void SetSlotObject(int i, ReferenceTarget* object) override {
        ++sets;
        owner->ReplaceReference(i, object);
    }
    std::wstring GetSlotCaption(int i) override {
        auto* sub = dynamic_cast<TestSub*>(GetSlotObject(i));
        return sub ? sub->name : L"";
    }
    Class_ID GetSlotClassID(int i) override { return Class_ID(0x5107B000u + (i < 2 ? 1 : 2), 1); }
    SClass_ID GetSlotSuperClassID(int) override { return TEXMAP_CLASS_ID; }

    TestSub* owner;
    HWND window = nullptr;
    int sets = 0;
    std::vector<WPARAM> commands;
};

using host::Owned;

// A reset host with the custom controls, an empty slot clipboard and no editors left.
class UiKitFixture : public host::HostFixture {
protected:
    void SetUp() override {
        // The host makes its main window on first request; make it before the fixture
        // counts the live windows and classes.
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        HostFixture::SetUp();
    }
    void TearDown() override {
        ClearSlotClipboard();
        host::ClearUndo();
        HostFixture::TearDown();
    }

    static std::wstring WindowText(HWND window) {
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        return text;
    }
};

}  // namespace ui_kit_test
