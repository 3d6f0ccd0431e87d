#include "line/lnt4_line_rend_elem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/edge_kind.h"
#include "engine/half.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "frame/render_element_presets.h"
#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/render/bitmap.h"
#include "host/render/effect_param_dlg.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/pb_bitmap.h"
#include "host/render/render_element.h"
#include "host/render/render_loop.h"
#include "host/scene/demo_scene.h"
#include "host/scene/scene.h"
#include "host/testkit/host_fixture.h"
#include "host/ui/custom_controls.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/win_api.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_rend_elem_dlg_proc.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"
#include "line/render_drivers.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/frame/render_element_rollout_fixture.h"

namespace lnt4_line_rend_elem_test {
namespace {

using Ids = std::vector<std::int32_t>;

Lnt4LineRendElem* NewElement() {
    return static_cast<Lnt4LineRendElem*>(GetLnt4LineRendElemDesc()->Create(FALSE));
}

// Held as the render element manager holds an element, so it goes with the test.
class ElementTest : public ::testing::Test {
protected:
    void SetUp() override { element = Add(); }
    void TearDown() override {
        host::RenderElementManager()->RemoveAllRenderElements();
        host::ClearUndo();
    }
    static Lnt4LineRendElem* Add() {
        Lnt4LineRendElem* made = NewElement();
        host::RenderElementManager()->AddRenderElement(made);  // the manager owns it
        return made;
    }
    IParamBlock2* Block() { return element->GetParamBlock(0); }
    void Set(ParamID id, int value, int entry = 0) { Block()->SetValue(id, 0, value, entry); }

    Lnt4LineRendElem* element = nullptr;
};

TEST_F(ElementTest, ANewElementIsNamedAfterTheEffectAndEverySwitchIsOn) {
    EXPECT_STREQ(element->ElementName(), L"Lintra 4 Line");
    EXPECT_STREQ(element->GetName(), L"Lintra 4 Line");
    MSTR className;
    element->GetClassName(className);
    EXPECT_EQ(className, L"Lintra 4 Line");
    EXPECT_TRUE(element->IsEnabled());
    EXPECT_TRUE(element->IsFilterEnabled());
    EXPECT_EQ(host::ElementBitmap(*element), nullptr);
    EXPECT_EQ(element->GetInterface(IREND_ELEM_INTERFACE), static_cast<IRenderElement*>(element));
    EXPECT_EQ(element->SubAnim(0), Block());
    EXPECT_EQ(element->SubAnimName(0), L"Parameter");
    EXPECT_EQ(element->SubAnimName(1), L"");
    EXPECT_EQ(element->GetReference(1), nullptr);
    EXPECT_EQ(element->GetParamBlock(3), Block());
    EXPECT_EQ(element->GetParamBlockByID(0), Block());
    EXPECT_EQ(element->GetParamBlockByID(1), nullptr);
    EXPECT_EQ(Block()->GetInt(lineelem_lineBackgroundColorEnable), 0);
    EXPECT_EQ(Block()->GetColor(lineelem_lineBackgroundColor), Color(1.0f, 1.0f, 1.0f));
    ASSERT_EQ(Block()->Count(lineelem_linesetID), 8);
}

TEST_F(ElementTest, HostOperationsReadAndWriteParametersZeroToThree) {
    Bitmap image(4, 3);
    PBBitmap output(&image);
    element->SetEnabled(FALSE);
    element->SetFilterEnabled(FALSE);
    element->SetElementName(L"Hidden lines");
    element->SetPBBitmap(&output);
    EXPECT_EQ(Block()->GetInt(rendelem_enabled), 0);
    EXPECT_EQ(Block()->GetInt(rendelem_filterOn), 0);
    EXPECT_STREQ(Block()->GetStr(rendelem_elementName), L"Hidden lines");
    EXPECT_EQ(Block()->GetBitmap(rendelem_bitmap), &output);

    Set(rendelem_enabled, 1);
    Block()->SetValue(rendelem_elementName, 0, L"Outlines");
    Block()->SetValue(rendelem_bitmap, 0, static_cast<PBBitmap*>(nullptr));
    EXPECT_TRUE(element->IsEnabled());
    EXPECT_STREQ(element->ElementName(), L"Outlines");
    EXPECT_EQ(host::ElementBitmap(*element), nullptr);
    element->SetElementName(nullptr);
    EXPECT_STREQ(element->ElementName(), L"");
}

TEST_F(ElementTest, SaveCopiesTheElementNameIntoTheEffectName) {
    element->SetElementName(L"Wire only");
    EXPECT_EQ(element->name, L"");
    EXPECT_EQ(element->Save(nullptr), IO_OK);
    EXPECT_EQ(element->name, L"Wire only");
}

TEST_F(ElementTest, TheOlderNameSetterIsNotAnsweredByTheLaterHostsBuild) {
    std::wstring name = L"Older";
    element->SetElementNameOlder(name.data());
    EXPECT_STREQ(element->ElementName(), L"Lintra 4 Line");
}

TEST_F(ElementTest, CloneCopiesTheBlockOnly) {
    Bitmap image(2, 2);
    PBBitmap output(&image);
    element->SetElementName(L"Source");
    element->SetPBBitmap(&output);
    Set(lineelem_wireEnable, 0);
    Set(lineelem_linesetID, 0, 2);
    element->name = L"saved name";
    RemapDir remap;
    auto* clone = static_cast<Lnt4LineRendElem*>(element->Clone(remap));
    ASSERT_NE(clone, nullptr);
    host::RenderElementManager()->AddRenderElement(clone);
    ASSERT_NE(clone->GetParamBlock(0), nullptr);
    EXPECT_NE(clone->GetParamBlock(0), Block());
    EXPECT_STREQ(clone->ElementName(), L"Source");
    EXPECT_EQ(host::ElementBitmap(*clone), &output);
    EXPECT_EQ(clone->GetParamBlock(0)->GetInt(lineelem_wireEnable), 0);
    EXPECT_EQ(clone->GetParamBlock(0)->GetInt(lineelem_linesetID, 0, 2), 0);
    EXPECT_EQ(clone->name, L"");
    // The copies are independent.
    Set(lineelem_objectEnable, 0);
    EXPECT_EQ(clone->GetParamBlock(0)->GetInt(lineelem_objectEnable), 1);
}

TEST_F(ElementTest, BackgroundIsTheColourWithAlphaZeroOnlyWhenSwitchedOn) {
    Color lineBackgroundColor(1.0f, 0.0f, 0.0f);
    Block()->SetValue(lineelem_lineBackgroundColor, 0, lineBackgroundColor);
    EXPECT_EQ(element->GetBackgroundColor(0), (Lnt4Lib::ColorFloat{0.0f, 0.0f, 0.0f, 0.0f}));
    Set(lineelem_lineBackgroundColorEnable, 1);
    EXPECT_EQ(element->GetBackgroundColor(0), (Lnt4Lib::ColorFloat{1.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(ElementTest, EverySwitchReachesTheEngineFilter) {
    Bitmap image(5, 4);
    PBBitmap output(&image);
    element->SetPBBitmap(&output);
    Lnt4Lib::RenderElementOutput allOn;
    BuildLineElementFilter(*element, 0, allOn);
    ASSERT_NE(allOn.raster, nullptr);
    EXPECT_FALSE(allOn.skipVisible);
    EXPECT_FALSE(allOn.skipHidden);
    EXPECT_TRUE(allOn.excludedEdgeKinds.empty());
    EXPECT_TRUE(allOn.excludedLineSetIds.empty());

    struct Case {
        std::vector<std::pair<ParamID, int>> off;  // parameter, table entry
        bool skipVisible = false;
        bool skipHidden = false;
        Ids kinds;
        Ids lineSetIds;
    };
    const Case cases[] = {
        {{{lineelem_visibleLineEnable, 0}}, true, false, {}, {}},
        {{{lineelem_hiddenLineEnable, 0}}, false, true, {}, {}},
        {{{lineelem_outlineEnable, 0}}, false, false, {0}, {}},
        {{{lineelem_objectEnable, 0}}, false, false, {1}, {}},
        {{{lineelem_isectEnable, 0}}, false, false, {2}, {}},
        {{{lineelem_smoothEnable, 0}}, false, false, {3}, {}},
        {{{lineelem_matidEnable, 0}}, false, false, {4}, {}},
        {{{lineelem_normalEnable, 0}}, false, false, {5}, {}},
        {{{lineelem_wireEnable, 0}}, false, false, {6}, {}},
        {{{lineelem_selEnable, 0}}, false, false, {7}, {}},
        // Wire before selected edge: the list follows the kinds, not the parameter ids.
        {{{lineelem_selEnable, 0}, {lineelem_wireEnable, 0}}, false, false, {6, 7}, {}},
        {{{lineelem_linesetID, 7}, {lineelem_linesetID, 0}}, false, false, {}, {1, 8}},
        {{{lineelem_linesetID, 3}}, false, false, {}, {4}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        for (const auto& [id, entry] : c.off)
            Set(id, 0, entry);
        Lnt4Lib::RenderElementOutput filter;
        BuildLineElementFilter(*element, 0, filter);
        EXPECT_EQ(filter.skipVisible, c.skipVisible);
        EXPECT_EQ(filter.skipHidden, c.skipHidden);
        EXPECT_EQ(filter.excludedEdgeKinds, c.kinds);
        EXPECT_EQ(filter.excludedLineSetIds, c.lineSetIds);
        for (const auto& [id, entry] : c.off)
            Set(id, 1, entry);
    }
}

TEST_F(ElementTest, TheFilterAppendsToTheListsHandedInAndReplacesTheRaster) {
    Bitmap image(5, 4);
    PBBitmap output(&image);
    element->SetPBBitmap(&output);
    Set(lineelem_isectEnable, 0);
    Set(lineelem_linesetID, 0, 5);
    Lnt4Lib::RenderElementOutput filter;
    filter.excludedEdgeKinds = {9};
    filter.excludedLineSetIds = {3};
    BuildLineElementFilter(*element, 0, filter);
    EXPECT_EQ(filter.excludedEdgeKinds, (Ids{9, 2}));
    EXPECT_EQ(filter.excludedLineSetIds, (Ids{3, 6}));
    ASSERT_NE(filter.raster, nullptr);
    EXPECT_EQ(filter.raster->GetWidth(), 5);
    EXPECT_EQ(filter.raster->GetHeight(), 4);

    element->SetPBBitmap(nullptr);
    BuildLineElementFilter(*element, 0, filter);
    EXPECT_EQ(filter.raster, nullptr);
}

TEST(RenderElementPresetFilter, OnlyParametersAboveIdThreeTakePart) {
    for (ParamID id : {0, 1, 2, 3})
        EXPECT_FALSE(IsPresetParamOfRenderElement(id)) << id;
    for (ParamID id : {4, 5, 15, 17})
        EXPECT_TRUE(IsPresetParamOfRenderElement(id)) << id;
}

// The element's rollout in the render dialog, driven through its controls.
class ElementRolloutTest
    : public frame_test::RenderElementRolloutFixture<Lnt4LineRendElem, Lnt4LineRendElemDlgProc> {
protected:
    MemIniHandler& PresetList() override { return GetLineElementPresetList(); }
    Lnt4LineRendElem* MakeElement() override { return NewElement(); }
};

TEST_F(ElementRolloutTest, ControlsEditTheBlock) {
    Open();
    EXPECT_EQ(proc->GetElement(), element);
    EXPECT_EQ(IsDlgButtonChecked(proc->Window(), 1142), BST_CHECKED);
    Click(1142);  // outline
    Click(1139);  // hidden lines
    Click(1140);  // background
    Click(1055);  // line set id 5
    EXPECT_EQ(Block()->GetInt(lineelem_outlineEnable), 0);
    EXPECT_EQ(Block()->GetInt(lineelem_hiddenLineEnable), 0);
    EXPECT_EQ(Block()->GetInt(lineelem_lineBackgroundColorEnable), 1);
    EXPECT_EQ(Block()->GetInt(lineelem_linesetID, 0, 4), 0);
    // A change from elsewhere shows at once.
    Block()->SetValue(lineelem_wireEnable, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(proc->Window(), 1149), BST_UNCHECKED);
}

TEST_F(ElementRolloutTest, PresetsRoundTripOnlyTheParametersAboveIdThree) {
    Open();
    Bitmap image(2, 2);
    PBBitmap output(&image);
    element->SetPBBitmap(&output);
    element->SetElementName(L"Hidden only");
    Color lineBackgroundColor(0.0f, 0.5f, 1.0f);
    Block()->SetValue(lineelem_lineBackgroundColor, 0, lineBackgroundColor);
    Click(1140);
    Click(1138);
    Click(1149);
    Click(1058);
    AddPreset(L"Hidden");

    MemIniHandler onDisk;
    ASSERT_TRUE(onDisk.LoadFromFile(GetLineElementPresetList().GetPath()));
    for (const wchar_t* key : {L"lineBackgroundColorEnable", L"lineBackgroundColor",
                               L"visibleLineEnable", L"wireEnable", L"linesetID_tab7"})
        EXPECT_NE(onDisk.FindKey(L"Hidden", key), nullptr) << key;
    for (const wchar_t* key : {L"enabled", L"filterOn", L"elementName", L"bitmap"})
        EXPECT_EQ(onDisk.FindKey(L"Hidden", key), nullptr) << key;

    // Applied to another element, the preset copies the switches and the background and
    // leaves the name, the switch, the filter and the bitmap alone.
    Close();
    Lnt4LineRendElem* other = NewElement();
    host::RenderElementManager()->AddRenderElement(other);
    Bitmap otherImage(2, 2);
    PBBitmap otherOutput(&otherImage);
    other->SetPBBitmap(&otherOutput);
    other->SetEnabled(FALSE);
    other->SetElementName(L"Other");
    element = other;
    Open();
    host::ClearUndo();
    ASSERT_TRUE(host::SelectComboItem(Item(PresetDlgProc::PresetComboId), 0));
    IParamBlock2* block = other->GetParamBlock(0);
    EXPECT_EQ(block->GetInt(lineelem_lineBackgroundColorEnable), 1);
    EXPECT_EQ(block->GetColor(lineelem_lineBackgroundColor), Color(0.0f, 0.5f, 1.0f));
    EXPECT_EQ(block->GetInt(lineelem_visibleLineEnable), 0);
    EXPECT_EQ(block->GetInt(lineelem_wireEnable), 0);
    EXPECT_EQ(block->GetInt(lineelem_linesetID, 0, 7), 0);
    EXPECT_EQ(block->GetInt(lineelem_linesetID, 0, 6), 1);
    EXPECT_STREQ(other->ElementName(), L"Other");
    EXPECT_FALSE(other->IsEnabled());
    EXPECT_EQ(host::ElementBitmap(*other), &otherOutput);
    EXPECT_EQ(IsDlgButtonChecked(proc->Window(), 1138), BST_UNCHECKED);

    // One undo step takes the whole preset back.
    EXPECT_EQ(host::UndoStepLabels(), (std::vector<std::wstring>{L"Param Change"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(block->GetInt(lineelem_visibleLineEnable), 1);
    EXPECT_EQ(block->GetInt(lineelem_linesetID, 0, 7), 1);
}

// One image as floats, compared exactly.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<BMM_Color_fl> pixels;
    bool operator==(const Picture&) const = default;
};

Picture PictureOf(const Bitmap* bitmap) {
    Picture picture;
    if (!bitmap) return picture;
    picture.width = bitmap->Width();
    picture.height = bitmap->Height();
    picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
    for (int y = 0; y < picture.height; ++y)
        bitmap->GetPixels(0, y, picture.width,
                          &picture.pixels[static_cast<std::size_t>(y * picture.width)]);
    return picture;
}

// Pixels that differ from the background the element was cleared to.
int Inked(const Picture& picture, const BMM_Color_fl& background) {
    int count = 0;
    for (const BMM_Color_fl& p : picture.pixels)
        if (!(p == background)) ++count;
    return count;
}

const BMM_Color_fl Blue{0.0f, 0.0f, 1.0f, 0.0f};

// The demo scene with a line effect of two line sets: id 1 on the sphere and the box with
// visible outlines, intersections and wireframe and hidden outlines; id 2 on the
// two-material object with visible outlines and material boundaries.
class ElementRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo = host::BuildDemoScene();
        line = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
        GetCOREInterface()->AddEffect(line);  // the effect list owns it
        line->SetLineSizeType(0, LineSizeAbsolute);
        first = NewLineset(1, {demo.sphere, demo.box});
        second = NewLineset(2, {demo.twoMaterials});
        Tab<ReferenceTarget*> linesets;
        for (ReferenceTarget* entry :
             {static_cast<ReferenceTarget*>(first), static_cast<ReferenceTarget*>(second)})
            linesets.Append(1, &entry);
        line->SetLinesets(linesets);
        SetKind(first, lineset_edgeVisible_block, lineset_edgeWire, true);
        SetKind(first, lineset_edgeHidden_block, lineset_edgeOutline, true);
        SetKind(second, lineset_edgeVisible_block, lineset_edgeMatID, true);
    }
    void TearDown() override {
        host::RenderElementManager()->RemoveAllRenderElements();
        host::ResetRenderState();
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
    }
    static Lnt4Lineset* NewLineset(int id, std::initializer_list<INode*> objects) {
        auto* made = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
        made->GetParamBlockByID(lineset_main_block)->SetValue(lineset_ID, 0, id);
        Tab<INode*> nodes;
        for (INode* node : objects)
            nodes.Append(1, &node);
        made->AddObjects(nodes);
        return made;
    }
    static void SetKind(Lnt4Lineset* lineset, BlockID half, ParamID kind, bool on) {
        lineset->GetParamBlockByID(half)->SetValue(kind, 0, on ? 1 : 0);
    }
    static void SetColor(Lnt4Brush* brush, Color color) {
        ASSERT_NE(brush, nullptr);
        brush->GetParamBlock(brush_basic_block)->SetValue(brush_color, 0, color);
    }
    // An element cleared to blue (or transparent black), with the switches listed turned off.
    static Lnt4LineRendElem* AddElement(std::initializer_list<std::pair<ParamID, int>> off = {},
                                        bool blue = true) {
        Lnt4LineRendElem* element = NewElement();
        IParamBlock2* block = element->GetParamBlock(0);
        block->SetValue(lineelem_lineBackgroundColorEnable, 0, blue ? 1 : 0);
        Color lineBackgroundColor(0.0f, 0.0f, 1.0f);
        block->SetValue(lineelem_lineBackgroundColor, 0, lineBackgroundColor);
        for (const auto& [id, entry] : off)
            block->SetValue(id, 0, 0, entry);
        host::RenderElementManager()->AddRenderElement(element);  // the manager owns it
        return element;
    }
    static host::RenderResult Render() {
        host::RenderOptions options;
        options.width = 160;
        options.height = 120;
        options.threadCount = 2;
        return host::RenderScene(options);
    }
    // The image of a single unfiltered element on transparent black.
    static Picture UnfilteredElement() {
        host::RenderElementManager()->RemoveAllRenderElements();
        AddElement({}, false);
        host::RenderResult result = Render();
        EXPECT_TRUE(result.completed);
        return result.elements.empty() ? Picture{} : PictureOf(result.elements[0].get());
    }

    host::DemoScene demo;
    Lnt4Line* line = nullptr;
    Lnt4Lineset* first = nullptr;   // held by the effect's "linesets"
    Lnt4Lineset* second = nullptr;  // the same
};

TEST_F(ElementRoutingTest, EachElementShowsExactlyItsLinesAndTheFrameIsUnchanged) {
    // Each kind of line in a channel of its own: visible lines red, hidden lines green, the
    // first set's wireframe blue.
    for (Lnt4Lineset* lineset : {first, second}) {
        SetColor(lineset->GetMainBrush(Lnt4Lib::Half::Visible), Color(1.0f, 0.0f, 0.0f));
        SetColor(lineset->GetMainBrush(Lnt4Lib::Half::Hidden), Color(0.0f, 1.0f, 0.0f));
    }
    SetKind(first, lineset_edgeVisible_block, lineset_specificWireEnable, true);
    SetColor(
        first->GetSpecificBrush(Lnt4Lib::Half::Visible, static_cast<int>(Lnt4Lib::EdgeKind::Wire)),
        Color(0.0f, 0.0f, 1.0f));
    host::RenderResult plain = Render();
    ASSERT_TRUE(plain.completed);
    AddElement({}, false);
    AddElement({{lineelem_visibleLineEnable, 0}}, false);
    AddElement({{lineelem_wireEnable, 0}, {lineelem_selEnable, 0}}, false);
    AddElement({{lineelem_linesetID, 1}}, false);
    host::RenderResult routed = Render();
    ASSERT_TRUE(routed.completed);
    ASSERT_EQ(routed.elements.size(), 4u);
    EXPECT_TRUE(PictureOf(routed.output.get()) == PictureOf(plain.output.get()));
    const Picture all = PictureOf(routed.elements[0].get());
    const Picture hiddenOnly = PictureOf(routed.elements[1].get());
    const Picture noWire = PictureOf(routed.elements[2].get());
    const Picture noSecondSet = PictureOf(routed.elements[3].get());
    ASSERT_EQ(all.width, 160);
    const BMM_Color_fl clear{};
    for (const Picture* filtered : {&hiddenOnly, &noWire, &noSecondSet}) {
        EXPECT_GT(Inked(*filtered, clear), 20);
        EXPECT_LT(Inked(*filtered, clear), Inked(all, clear));
    }

    // A filtered element holds none of the lines it leaves out, and the others where no
    // left-out line crosses them. The faint tails of a left-out line's soft edge (below
    // Faint in its channel) change a kept pixel by less than Near; a whole line reaches 1.
    constexpr float Faint = 1e-3f;
    constexpr float Near = 1e-2f;
    auto expectOnly = [&](const Picture& filtered, auto leftOut) {
        int kept = 0;
        for (std::size_t i = 0; i < all.pixels.size(); ++i) {
            const BMM_Color_fl& got = filtered.pixels[i];
            const BMM_Color_fl& full = all.pixels[i];
            ASSERT_FALSE(leftOut(got)) << i;
            if (leftOut(full)) continue;
            ASSERT_NEAR(got.r, full.r, Near) << i;
            ASSERT_NEAR(got.g, full.g, Near) << i;
            ASSERT_NEAR(got.b, full.b, Near) << i;
            ASSERT_NEAR(got.a, full.a, Near) << i;
            if (full.a > 0.5f) ++kept;
        }
        EXPECT_GT(kept, 20);
    };
    expectOnly(hiddenOnly, [](const BMM_Color_fl& p) { return p.r > Faint || p.b > Faint; });
    expectOnly(noWire, [](const BMM_Color_fl& p) { return p.b > Faint; });
    // The second set draws in the same colours: the element equals the first set alone.
    second->GetParamBlockByID(lineset_main_block)->SetValue(lineset_enable, 0, 0);
    EXPECT_TRUE(UnfilteredElement() == noSecondSet);
}

TEST_F(ElementRoutingTest, RenderElementOnlyKeepsTheFrameAndStillRoutesTheLines) {
    line->SetActive(false);
    host::RenderResult plain = Render();
    line->SetActive(true);
    AddElement({{lineelem_visibleLineEnable, 0}});
    host::RenderResult drawn = Render();
    line->GetParamBlock(0)->SetValue(line_RenderElementOnly, 0, 1);
    host::RenderResult elementOnly = Render();
    ASSERT_TRUE(plain.completed && drawn.completed && elementOnly.completed);
    EXPECT_FALSE(PictureOf(drawn.output.get()) == PictureOf(plain.output.get()));
    EXPECT_TRUE(PictureOf(elementOnly.output.get()) == PictureOf(plain.output.get()));
    ASSERT_EQ(elementOnly.elements.size(), 1u);
    EXPECT_GT(Inked(PictureOf(elementOnly.elements[0].get()), Blue), 20);
    EXPECT_EQ(PictureOf(elementOnly.elements[0].get()).pixels.front(), Blue);
    EXPECT_TRUE(PictureOf(elementOnly.elements[0].get()) == PictureOf(drawn.elements[0].get()));
}

}  // namespace
}  // namespace lnt4_line_rend_elem_test
