/*
 * Tests that the utility panel is served by GetCOREInterface under its interface id and opens only
 * descriptors whose superclass is UTILITY_CLASS_ID. It records what it opened, and it can be
 * switched off until ResetCore brings it back empty.
 */
#include "host/core/utility_panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/core/interface.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/superclass_ids.h"

namespace utility_panel_test {

// Minimal descriptor whose only varying answer is the superclass given to the constructor, so one
// class can pose as a utility or a material.
class Desc : public ClassDesc {
public:
    explicit Desc(SClass_ID superClass) : superClass(superClass) {}
    int IsPublic() override { return TRUE; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Desc"; }
    SClass_ID SuperClassID() override { return superClass; }
    Class_ID ClassID() override { return Class_ID(1, 2); }
    const wchar_t* Category() override { return L""; }

private:
    SClass_ID superClass;
};

TEST(UtilityPanel, IsACoreInterfaceThatOpensUtilitiesOnly) {
    host::ResetCore();
    auto* panel = static_cast<IUtilityPanel*>(GetCOREInterface(UtilityPanelInterfaceId));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetID(), UtilityPanelInterfaceId);
    // An id the core does not serve yields null.
    EXPECT_EQ(GetCOREInterface(Interface_ID(0x7476DC, 0)), nullptr);

    Desc utility(UTILITY_CLASS_ID);
    Desc material(MATERIAL_CLASS_ID);
    EXPECT_EQ(panel->OpenUtility(&utility), TRUE);
    EXPECT_EQ(panel->OpenUtility(&material), FALSE);
    EXPECT_EQ(panel->OpenUtility(nullptr), FALSE);
    // Only the utility is recorded; the refused material and null calls leave no entry.
    EXPECT_EQ(host::OpenedUtilities(), std::vector<ClassDesc*>{&utility});

    host::SetUtilityPanelAvailable(false);
    EXPECT_EQ(GetCOREInterface(UtilityPanelInterfaceId), nullptr);
    host::ResetCore();  // available again, nothing opened
    EXPECT_NE(GetCOREInterface(UtilityPanelInterfaceId), nullptr);
    EXPECT_TRUE(host::OpenedUtilities().empty());
}

}  // namespace utility_panel_test
