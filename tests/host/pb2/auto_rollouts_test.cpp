#include "host/pb2/auto_rollouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/core/interface.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2.h"
#include "host/plugin/class_desc.h"
#include "host/ref/hold.h"
#include "host/render/render_effect.h"
#include "host/ui/rollup_window.h"

HINSTANCE Pb2TestModuleImage();

namespace {

class Desc : public ClassDesc2 {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Thing"; }
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(1, 2); }
    const wchar_t* Category() override { return L""; }
    HINSTANCE HInstance() override { return Pb2TestModuleImage(); }
};

// An object with its block in reference 0.
// An effect, so the render dialog may show it too.
class BlockHolder : public SpecialFX {
public:
    ~BlockHolder() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    void SetReference(int, RefTargetHandle r) override { block = static_cast<IParamBlock2*>(r); }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return block; }
    IParamBlock2* GetParamBlockByID(short id) override {
        return block && block->ID() == id ? block : nullptr;
    }
    IParamBlock2* block = nullptr;
};

class CountingProc : public ParamMap2UserDlgProc {
public:
    explicit CountingProc(int* deleted) : deleted(deleted) {}
    INT_PTR DlgProc(TimeValue, IParamMap2*, HWND, UINT, WPARAM, LPARAM) override { return FALSE; }
    void DeleteThis() override {
        ++*deleted;
        delete this;
    }
    int* deleted;
};

class AutoRollouts : public ::testing::Test {
protected:
    AutoRollouts()
        : desc(0, L"main", 0, &cd, P_AUTO_CONSTRUCT | P_AUTO_UI, 0, 300, 310, 0, 0, nullptr, 0, L"",
               TYPE_INT, 0, 0, p_default, 3, p_ui, TYPE_SPINNER, EDITTYPE_INT, 1001, 1002, 1.0f,
               p_end, p_end),
          hidden(1, L"hidden", 0, &cd, P_AUTO_UI | P_NO_AUTO_ROLLOUT, 300, 310, 0, 0, nullptr,
                 p_end) {}
    void SetUp() override {
        host::ClearUndo();
        for (BlockHolder* t : {&a, &b})
            ASSERT_EQ(t->ReplaceReference(0, CreateParameterBlock2(&desc, t)), REF_SUCCEED);
        b.block->SetValue(0, 0, 8);
    }
    void TearDown() override {
        host::ResetParamMaps();
        host::ClearUndo();
    }

    Desc cd;
    ParamBlockDesc2 desc;
    ParamBlockDesc2 hidden;
    BlockHolder a, b;
};

TEST_F(AutoRollouts, OneTitledRolloutPerAutoBlockSwitchedBetweenObjectsOfTheClass) {
    IRollupWindow* panel = host::CommandPanelRollup();
    int deleted = 0;
    host::SetAutoRolloutDlgProc(&desc, new CountingProc(&deleted));  // kept for the rollout
    host::BeginAutoRollouts(&cd, GetCOREInterface(), &a, 0, nullptr);
    ASSERT_EQ(panel->GetNumPanels(), 1);  // the P_NO_AUTO_ROLLOUT block has none
    EXPECT_STREQ(host::AsRollupWindow(panel)->GetPanelTitle(0), L"Main Parameters");
    IParamMap2* map = host::AutoRolloutMap(&desc);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetParamBlock(), a.block);
    EXPECT_NE(map->GetUserDlgProc(), nullptr);

    host::BeginAutoRollouts(&cd, GetCOREInterface(), &b, 0, &a);
    EXPECT_EQ(panel->GetNumPanels(), 1);
    EXPECT_EQ(host::AutoRolloutMap(&desc), map);
    EXPECT_EQ(map->GetParamBlock(), b.block);

    host::EndAutoRollouts(&cd, GetCOREInterface(), &b, 0, nullptr);
    EXPECT_EQ(panel->GetNumPanels(), 0);
    EXPECT_EQ(host::AutoRolloutMap(&desc), nullptr);
    EXPECT_EQ(deleted, 1);
}

class ThingRecordingProc : public CountingProc {
public:
    using CountingProc::CountingProc;
    void SetThing(ReferenceTarget* m) override { thing = m; }
    ReferenceTarget* thing = nullptr;
};

// The render dialog and the material editor show the same rollouts through their own dialog
// objects; each dialog owns its maps.
TEST_F(AutoRollouts, ParamDialogsOwnTheirMapsAndFollowTheThing) {
    struct Case {
        const char* name;
        IRollupWindow* panel;
        std::function<IParamMap2*(ReferenceTarget*)> open;  // map 0 of a new dialog
        std::function<void(ReferenceTarget*)> setThing;
        std::function<void()> close;
    };
    IAutoEParamDlg* effectDlg = nullptr;
    IAutoMParamDlg* mtlDlg = nullptr;
    const Case cases[] = {
        {"render dialog", host::RenderEffectsParams()->GetIRollup(),
         [&](ReferenceTarget* t) {
             effectDlg = cd.CreateParamDialogs(nullptr, static_cast<BlockHolder*>(t));
             return effectDlg->GetMap();
         },
         [&](ReferenceTarget* t) { effectDlg->SetThing(t); }, [&] { effectDlg->DeleteThis(); }},
        {"material editor", host::MaterialEditorParams()->GetMtlEditorRollup(),
         [&](ReferenceTarget* t) {
             mtlDlg = cd.CreateParamDlgs(nullptr, nullptr, t);
             return mtlDlg->GetMap();
         },
         [&](ReferenceTarget* t) { mtlDlg->SetThing(t); }, [&] { mtlDlg->DeleteThis(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IParamMap2* map = c.open(&a);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(c.panel->GetNumPanels(), 1);
        EXPECT_STREQ(host::AsRollupWindow(c.panel)->GetPanelTitle(0), L"Main Parameters");
        EXPECT_EQ(map->GetParamBlock(), a.block);
        int deleted = 0;
        auto* proc = new ThingRecordingProc(&deleted);
        map->SetUserDlgProc(proc);

        c.setThing(&b);
        EXPECT_EQ(map->GetParamBlock(), b.block);
        EXPECT_EQ(proc->thing, &b);

        c.close();
        EXPECT_EQ(c.panel->GetNumPanels(), 0);
        EXPECT_EQ(deleted, 1);
    }
}

}  // namespace
