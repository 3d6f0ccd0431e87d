#include "host/core/command_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/interface.h"
#include "host/ref/hold.h"
#include "host/ref/reference_target.h"

namespace {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class Edited : public ReferenceTarget {
public:
    explicit Edited(std::string name) : name(std::move(name)) {}
    void BeginEditParams(IObjParam* ip, ULONG, Animatable* prev) override {
        // The same object as the core interface, reached through its IObjParam side.
        EXPECT_EQ(dynamic_cast<void*>(ip), dynamic_cast<void*>(GetCOREInterface()));
        Log().push_back("begin " + name + (prev ? " after other" : ""));
    }
    void EndEditParams(IObjParam*, ULONG, Animatable* next) override {
        Log().push_back("end " + name + (next ? " before other" : ""));
    }
    std::string name;
};

class CommandPanel : public ::testing::Test {
protected:
    void SetUp() override {
        host::ResetCommandPanel();
        host::ClearUndo();
        Log().clear();
    }
    void TearDown() override {
        host::ResetCommandPanel();
        host::ClearUndo();
    }
};

TEST_F(CommandPanel, EditObjectSwitchEndsThePreviousAndBeginsTheNext) {
    Edited a("a"), b("b");
    Interface7* ip = GetCOREInterface7();
    ip->SetCommandPanelTaskMode(1);
    EXPECT_EQ(ip->GetCommandPanelTaskMode(), 1);
    ip->SetCurEditObject(&a);
    ip->SetCurEditObject(&a);  // the same object: nothing new
    INode* hint = reinterpret_cast<INode*>(&b);
    ip->SetCurEditObject(&b, hint);
    EXPECT_EQ(ip->GetCurEditObject(), &b);
    EXPECT_EQ(host::CurrentEditNode(), hint);
    ip->SetCurEditObject(nullptr);
    EXPECT_EQ(ip->GetCurEditObject(), nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"begin a", "end a before other",
                                               "begin b after other", "end b"}));
}

TEST_F(CommandPanel, PanelBookkeepingMakesNoUndoRecordsAndADeletedObjectEndsTheEdit) {
    auto* a = new Edited("a");
    const int puts = theHold.GetGlobalPutCount();
    theHold.Begin();
    GetCOREInterface7()->SetCurEditObject(a);
    theHold.Accept(L"Param Change");
    EXPECT_EQ(theHold.GetGlobalPutCount(), puts);
    a->DeleteMe();
    EXPECT_EQ(GetCOREInterface7()->GetCurEditObject(), nullptr);
    EXPECT_EQ(host::CurrentEditNode(), nullptr);
}

}  // namespace
