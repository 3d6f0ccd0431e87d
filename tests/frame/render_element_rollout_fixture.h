#pragma once
// A render element's rollout in the stand-in's render dialog, driven through its controls,
// with the element's preset list emptied around each test. Shared by the line and the
// material render element.

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/mem_ini_handler.h"
#include "frame/preset_dlg_proc.h"
#include "host/core/interface.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/render/effect_param_dlg.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/render_element.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/custom_controls.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/message_pump.h"
#include "host/win/win_api.h"

namespace frame_test {

// Element: the render element class; Proc: its rollout's dialog procedure. The test names
// the element's preset list and how a new element is made.
template <class Element, class Proc>
class RenderElementRolloutFixture : public host::HostFixture {
protected:
    virtual MemIniHandler& PresetList() = 0;
    virtual Element* MakeElement() = 0;

    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        host::RenderEffectsParams();  // the render dialog's window outlives the tests
        HostFixture::SetUp();
        // The folder is made on first use, which was in an earlier test's root.
        std::filesystem::create_directories(host::MapPath(PresetList().GetPath()).parent_path());
        PresetList().Clear();
        element = MakeElement();
        host::RenderElementManager()->AddRenderElement(element);  // the manager owns it
    }
    void TearDown() override {
        Close();
        host::PumpMessages();
        host::RenderElementManager()->RemoveAllRenderElements();
        PresetList().Clear();
        host::ClearUndo();
        HostFixture::TearDown();
    }
    void Open() {
        dlg = element->CreateParamDialog(host::RenderEffectsParams());
        ASSERT_NE(dlg, nullptr);
        IParamMap2* map = Block()->GetMap(0);
        ASSERT_NE(map, nullptr);
        proc = dynamic_cast<Proc*>(map->GetUserDlgProc());
        ASSERT_NE(proc, nullptr);
        ASSERT_NE(proc->Window(), nullptr);
    }
    void Close() {
        if (dlg) dlg->DeleteThis();
        dlg = nullptr;
    }
    IParamBlock2* Block() { return element->GetParamBlock(0); }
    HWND Item(int id) { return GetDlgItem(proc->Window(), id); }
    void Click(int id) { ASSERT_TRUE(host::ClickButton(Item(id))); }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
    void AddPreset(const wchar_t* name) {
        ASSERT_TRUE(host::TypeComboText(Item(PresetDlgProc::PresetComboId), name));
        Click(PresetDlgProc::AddPresetId);
    }

    Element* element = nullptr;
    EffectParamDlg* dlg = nullptr;
    Proc* proc = nullptr;
};

}  // namespace frame_test
