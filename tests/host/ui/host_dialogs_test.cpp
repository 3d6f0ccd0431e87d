#include "host/ui/host_dialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/core/interface.h"
#include "host/win/dialog.h"

namespace {

// Stand-in nodes: the dialog only passes the pointers around.
INode* Node(int i) {
    static char cells[4];
    return reinterpret_cast<INode*>(&cells[i]);
}

class Picker : public HitByNameDlgCallback {
public:
    BOOL singleSelect() override { return single; }
    int filter(INode* node) override { return node != Node(1); }
    BOOL useProc() override { return TRUE; }
    void proc(INodeTab& nodes) override {
        picked.clear();
        for (int i = 0; i < nodes.Count(); ++i)
            picked.push_back(nodes[i]);
        ++calls;
    }
    BOOL single = FALSE;
    std::vector<INode*> picked;
    int calls = 0;
};

class HostDialogs : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(host::UnconsumedHostDialogScripts(), 0u);
        host::ClearHostDialogScripts();
        host::ClearDialogScripts();
    }
};

TEST_F(HostDialogs, SelectByNameFiltersThenHandsTheChoiceToTheProc) {
    Picker picker;
    host::ScriptSelectByName(std::vector<INode*>{Node(0), Node(1), Node(2)});
    EXPECT_TRUE(GetCOREInterface()->DoHitByNameDialog(&picker));
    EXPECT_EQ(picker.picked, (std::vector<INode*>{Node(0), Node(2)}));

    picker.single = TRUE;
    host::ScriptSelectByName(std::vector<INode*>{Node(1), Node(2), Node(3)});
    EXPECT_TRUE(GetCOREInterface()->DoHitByNameDialog(&picker));
    EXPECT_EQ(picker.picked, (std::vector<INode*>{Node(2)}));

    host::ScriptSelectByName(std::nullopt);
    EXPECT_FALSE(GetCOREInterface()->DoHitByNameDialog(&picker));
    EXPECT_EQ(picker.calls, 2);
}

TEST_F(HostDialogs, UnscriptedDialogsFailInsteadOfWaiting) {
    Picker picker;
    host::ClearDialogScripts();
    EXPECT_THROW(GetCOREInterface()->DoHitByNameDialog(&picker), host::UnscriptedDialogError);
    BOOL isNew = TRUE, cancel = FALSE;
    EXPECT_THROW(GetCOREInterface()->DoMaterialBrowseDlg(nullptr, BROWSE_MAPSONLY, isNew, cancel),
                 host::UnscriptedDialogError);
    EXPECT_EQ(host::DialogScriptFailures().size(), 2u);
}

TEST_F(HostDialogs, BrowserAnswersPickNoneOrCancel) {
    BOOL isNew = FALSE, cancel = TRUE;
    MtlBase* fake = reinterpret_cast<MtlBase*>(Node(0));
    host::ScriptMaterialBrowser(fake, false);
    EXPECT_EQ(GetCOREInterface()->DoMaterialBrowseDlg(nullptr, BROWSE_MAPSONLY, isNew, cancel),
              fake);
    EXPECT_FALSE(cancel);
    EXPECT_FALSE(isNew);
    host::ScriptMaterialBrowser(nullptr);
    EXPECT_EQ(GetCOREInterface()->DoMaterialBrowseDlg(nullptr, BROWSE_INCNONE, isNew, cancel),
              nullptr);
    EXPECT_FALSE(cancel);
    host::ScriptMaterialBrowser(std::nullopt);
    GetCOREInterface()->DoMaterialBrowseDlg(nullptr, 0, isNew, cancel);
    EXPECT_TRUE(cancel);
}

}  // namespace
