// The reflection/refraction line map: its overrides of the line settings, its evaluation and
// clone, its defaults file, its rollouts, and lines drawn into reflections in a render.

#include "line/lnt4_ref_map.h"
#include "engine/half.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "frame/folders.h"
#include "frame/module_seams.h"
#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/os/file_system.h"
#include "host/pb2/auto_rollouts.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/render/bitmap.h"
#include "host/render/render_global_context.h"
#include "host/render/render_loop.h"
#include "host/scene/camera_object.h"
#include "host/scene/inode.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/constant_color_map.h"
#include "host/shade/std_cubic.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/owned.h"
#include "host/testkit/plain_mtl.h"
#include "host/testkit/stub_maps_context.h"
#include "host/ui/color_swatch.h"
#include "host/ui/cust_edit.h"
#include "host/ui/rollup_window.h"
#include "host/win/button.h"
#include "host/win/combo_box.h"
#include "host/win/win_api.h"
#include "line/line_ref_context.h"
#include "line/line_render_state.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/host/shade/test_shade_context.h"

namespace refmaptest {

using host::Owned;

Owned<Lnt4RefMap> NewMap() {
    return Owned<Lnt4RefMap>(static_cast<Lnt4RefMap*>(GetLnt4RefMapDesc()->Create(FALSE)));
}

IParamBlock2* Basic(Lnt4RefMap& map) {
    return map.GetParamBlock(Lnt4RefMap::BasicBlockRef);
}

IParamBlock2* ColorMod(Lnt4RefMap& map) {
    return map.GetParamBlock(Lnt4RefMap::ColorModBlockRef);
}

// Two line sets with every kind on in both halves, and brushes with distinct values.
struct Settings {
    Lnt4Lib::LineDetectionSettings detection;
    Lnt4Lib::LineDrawSettings draw;

    Settings() {
        detection.lineSetEdgeFlags.resize(2);
        for (Lnt4Lib::LineSetEdgeFlags& flags : detection.lineSetEdgeFlags) {
            flags.visible.kindEnabled.fill(true);
            flags.hidden.kindEnabled.fill(true);
        }
        draw.lineSets.resize(2);
        for (Lnt4Lib::LineSetSettings& lineset : draw.lineSets)
            for (auto* half : {&lineset.visibleBrushes, &lineset.hiddenBrushes})
                for (Lnt4Lib::BrushSettings& brush : *half) {
                    brush.color = {0.2f, 0.4f, 0.6f, 0.9f};
                    brush.blend = 3;
                    brush.angle = 30.0f;
                    brush.strokeOffsetX = 2.0f;
                }
    }
    std::vector<Lnt4Lib::BrushSettings*> Brushes() {
        std::vector<Lnt4Lib::BrushSettings*> all;
        for (Lnt4Lib::LineSetSettings& lineset : draw.lineSets)
            for (auto* half : {&lineset.visibleBrushes, &lineset.hiddenBrushes})
                for (Lnt4Lib::BrushSettings& brush : *half)
                    all.push_back(&brush);
        return all;
    }
};

class RefMapTest : public ::testing::Test {
protected:
    void SetUp() override { map = NewMap(); }
    void TearDown() override {
        map.reset();
        host::ResetScene();
    }
    // The overrides at time 0 with a size factor of 0.5 coming in; answers the factor.
    float Apply(Settings& settings, int mirror = 0) {
        float factor = 0.5f;
        map->ApplyReflectionLineOverrides(factor, settings.detection, settings.draw, 0, mirror);
        return factor;
    }
    Owned<Lnt4RefMap> map;
};

TEST_F(RefMapTest, EachEdgeSwitchTurnsOffItsKindInBothHalvesOfEveryLineset) {
    struct Case {
        ParamID param;
        int kind;
    };
    const Case cases[] = {{refmap_edgeOutlineEnable, 0}, {refmap_edgeObjectEnable, 1},
                          {refmap_edgeISectEnable, 2},   {refmap_edgeSmoothEnable, 3},
                          {refmap_edgeMatidEnable, 4},   {refmap_edgeNormalEnable, 5},
                          {refmap_edgeWireEnable, 6},    {refmap_edgeSelEnable, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Basic(*map)->ResetAll();
        Basic(*map)->SetValue(c.param, 0, 0);
        Settings settings;
        Apply(settings);
        for (const Lnt4Lib::LineSetEdgeFlags& flags : settings.detection.lineSetEdgeFlags)
            for (int kind = 0; kind < Lnt4Lib::EdgeKindCount; ++kind) {
                EXPECT_EQ(flags.visible.kindEnabled[kind], kind != c.kind) << kind;
                EXPECT_EQ(flags.hidden.kindEnabled[kind], kind != c.kind) << kind;
            }
    }
}

TEST_F(RefMapTest, DefaultsLeaveTheLineSettingsAlone) {
    Settings settings;
    EXPECT_FLOAT_EQ(Apply(settings), 0.5f);
    const Settings untouched;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(settings.detection.lineSetEdgeFlags[i].visible.kindEnabled,
                  untouched.detection.lineSetEdgeFlags[i].visible.kindEnabled);
    }
    for (Lnt4Lib::BrushSettings* brush : settings.Brushes()) {
        EXPECT_FLOAT_EQ(brush->color.a, 0.9f);
        EXPECT_EQ(brush->blend, 3);
        EXPECT_FLOAT_EQ(brush->angle, 30.0f);
    }
}

TEST_F(RefMapTest, SizeScaleMultipliesTheFactorAndOtherBaseMapsStartFromAbsoluteSizes) {
    struct Case {
        const char* name;
        Texmap* base;  // null: keep the new map's Reflect/Refract map
        bool clear;
        float scale;
        float expected;
    };
    const Case cases[] = {
        {"reflect/refract", nullptr, false, 100.0f, 0.5f},
        {"reflect/refract at 300 %", nullptr, false, 300.0f, 1.5f},
        {"scale 0", nullptr, false, 0.0f, 0.0f},
        {"no base map", nullptr, true, 200.0f, 1.0f},
        {"another class", new host::ConstantColorMap(), false, 200.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<Lnt4RefMap> fresh = NewMap();
        if (c.base || c.clear) fresh->SetSubTexmap(0, c.base);
        Basic(*fresh)->SetValue(refmap_sizeScale, 0, c.scale);
        Settings settings;
        float factor = 0.5f;
        fresh->ApplyReflectionLineOverrides(factor, settings.detection, settings.draw, 0, 0);
        EXPECT_FLOAT_EQ(factor, c.expected);
    }
}

TEST_F(RefMapTest, BlendReplaceColourRangeAndMirrorChangeEveryBrush) {
    IParamBlock2* basic = Basic(*map);
    basic->SetValue(refmap_blendEnable, 0, 1);
    basic->SetValue(refmap_blendType, 0, 5);
    basic->SetValue(refmap_blendAmount, 0, 40.0f);
    basic->SetValue(refmap_replaceColorEnable, 0, 1);
    Color replaceColor(1.0f, 0.0f, 0.0f);
    basic->SetValue(refmap_replaceColor, 0, replaceColor);
    basic->SetValue(refmap_replaceColorAmount, 0, 25.0f);
    IParamBlock2* range = ColorMod(*map);
    range->SetValue(refmap_colorRangeEnable, 0, 1);
    range->SetValue(refmap_colorRangeType, 0, 1);
    range->SetValue(refmap_colorRangeR, 0, 10.0f);
    range->SetValue(refmap_colorRangeG, 0, 20.0f);
    range->SetValue(refmap_colorRangeB, 0, 30.0f);
    Settings settings;
    Apply(settings, 1);
    const std::vector<Lnt4Lib::BrushSettings*> brushes = settings.Brushes();
    ASSERT_EQ(brushes.size(), 40u);
    for (const Lnt4Lib::BrushSettings* brush : brushes) {
        EXPECT_FLOAT_EQ(brush->color.a, 0.4f);
        EXPECT_EQ(brush->blend, 5);
        // c + (C - c) x a
        EXPECT_FLOAT_EQ(brush->color.r, 0.2f + 0.8f * 0.25f);
        EXPECT_FLOAT_EQ(brush->color.g, 0.4f - 0.4f * 0.25f);
        EXPECT_FLOAT_EQ(brush->color.b, 0.6f - 0.6f * 0.25f);
        EXPECT_TRUE(brush->colorRangeHsv);
        EXPECT_FLOAT_EQ(brush->colorRangeR, 0.1f);
        EXPECT_FLOAT_EQ(brush->colorRangeG, 0.2f);
        EXPECT_FLOAT_EQ(brush->colorRangeB, 0.3f);
        EXPECT_FLOAT_EQ(brush->angle, -30.0f);
        EXPECT_FLOAT_EQ(brush->strokeOffsetX, -2.0f);
    }
}

TEST_F(RefMapTest, EvaluatesAsItsBaseMapAndAsZeroWithout) {
    auto* base = new host::ConstantColorMap(AColor(0.25f, 0.5f, 0.75f, 1.0f));
    map->SetSubTexmap(0, base);
    shade_test::TestShadeContext sc;
    EXPECT_EQ(map->EvalColor(sc), AColor(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_FLOAT_EQ(map->EvalMono(sc), 0.5f);
    EXPECT_EQ(map->GetSubTexmap(0), base);
    map->SetSubTexmap(0, nullptr);
    EXPECT_EQ(map->EvalColor(sc), AColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(map->EvalMono(sc), 0.0f);
    EXPECT_EQ(map->LocalRequirements(0), 0u);
}

TEST_F(RefMapTest, NewMapsWrapAReflectRefractMapHiddenFromTheHostWhileRendering) {
    Texmap* base = map->GetBaseMap();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->ClassID(), ACUBIC_CLASS_ID);
    EXPECT_EQ(map->LocalRequirements(0), base->LocalRequirements(0));
    EXPECT_TRUE(map->HandleOwnViewPerturb());
    EXPECT_EQ(map->GetSubTexmapSlotName(0), L"Reflection/Refraction Map");
    GetLineRenderState().rendering = true;
    EXPECT_EQ(map->GetSubTexmap(0), nullptr);
    GetLineRenderState().rendering = false;
    EXPECT_EQ(map->GetSubTexmap(0), base);
}

TEST_F(RefMapTest, CloneCopiesTheBlocksAndKeepsAClearedBaseMapCleared) {
    Basic(*map)->SetValue(refmap_sizeScale, 0, 250.0f);
    {
        DefaultRemapDir remap;
        Owned<Lnt4RefMap> copy(static_cast<Lnt4RefMap*>(map->Clone(remap)));
        ASSERT_NE(copy->GetBaseMap(), nullptr);
        EXPECT_NE(copy->GetBaseMap(), map->GetBaseMap());
        EXPECT_EQ(copy->GetBaseMap()->ClassID(), ACUBIC_CLASS_ID);
        EXPECT_FLOAT_EQ(Basic(*copy)->GetFloat(refmap_sizeScale), 250.0f);
        EXPECT_NE(Basic(*copy), Basic(*map));
    }
    map->SetSubTexmap(0, nullptr);
    DefaultRemapDir remap;
    Owned<Lnt4RefMap> copy(static_cast<Lnt4RefMap*>(map->Clone(remap)));
    EXPECT_EQ(copy->GetBaseMap(), nullptr);
    EXPECT_EQ(copy->GetReference(Lnt4RefMap::BaseMapRef), nullptr);
}

TEST_F(RefMapTest, ResetRestoresDefaultsAndABaseMap) {
    Basic(*map)->SetValue(refmap_blendEnable, 0, 1);
    map->SetSubTexmap(0, nullptr);
    map->Reset();
    EXPECT_EQ(Basic(*map)->GetInt(refmap_blendEnable), 0);
    ASSERT_NE(map->GetBaseMap(), nullptr);
    EXPECT_EQ(map->GetBaseMap()->ClassID(), ACUBIC_CLASS_ID);
}

// The material editor shows the two rollouts with the map's procedures; their controls
// write the blocks, and a changed block shows in them.
TEST_F(RefMapTest, TheRolloutsOpenAndTheirControlsFollowTheBlocks) {
    IParamBlock2* basic = Basic(*map);
    IParamBlock2* range = ColorMod(*map);
    ParamDlg* dialog = map->CreateParamDlg(nullptr, host::MaterialEditorParams());
    ASSERT_NE(dialog, nullptr);
    IRollupWindow* editor = host::MaterialEditorParams()->GetMtlEditorRollup();
    ASSERT_EQ(editor->GetNumPanels(), 2);
    EXPECT_STREQ(host::AsRollupWindow(editor)->GetPanelTitle(0), L"Basic Settings");
    EXPECT_STREQ(host::AsRollupWindow(editor)->GetPanelTitle(1), L"Color Range");
    ASSERT_NE(basic->GetMap(0), nullptr);
    ASSERT_NE(range->GetMap(0), nullptr);
    HWND page = basic->GetMap(0)->GetHWnd();
    HWND rangePage = range->GetMap(0)->GetHWnd();
    HWND combo = GetDlgItem(page, Lnt4RefMap::BlendComboId);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 16);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);

    // Automatic controls of both blocks.
    ASSERT_TRUE(host::ClickButton(GetDlgItem(page, 1055)));
    EXPECT_EQ(basic->GetInt(refmap_blendEnable), 1);
    ASSERT_TRUE(host::ClickButton(GetDlgItem(page, 1058)));
    EXPECT_EQ(basic->GetInt(refmap_edgeWireEnable), 0);
    ASSERT_TRUE(host::TypeCustEditText(GetDlgItem(page, 1062), L"250"));
    EXPECT_FLOAT_EQ(basic->GetFloat(refmap_sizeScale), 250.0f);
    ASSERT_TRUE(host::ClickButton(GetDlgItem(rangePage, 1002)));
    EXPECT_EQ(range->GetInt(refmap_colorRangeEnable), 1);
    ASSERT_TRUE(host::TypeCustEditText(GetDlgItem(rangePage, 1052), L"40"));
    EXPECT_FLOAT_EQ(range->GetFloat(refmap_colorRangeG), 40.0f);
    // The procedures' controls: the range type and the blend mode, one undo step each.
    ASSERT_TRUE(host::ClickButton(GetDlgItem(rangePage, 1049)));
    EXPECT_EQ(range->GetInt(refmap_colorRangeType), 1);
    host::ClearUndo();
    ASSERT_TRUE(host::SelectComboItem(combo, 4));
    EXPECT_EQ(basic->GetInt(refmap_blendType), 4);
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});
    ASSERT_TRUE(host::SelectComboItem(combo, 4));
    EXPECT_EQ(host::UndoStepLabels().size(), 1u);

    // A change made elsewhere shows in the open rollout.
    theHold.Suspend();
    basic->SetValue(refmap_blendType, 0, 7);
    theHold.Resume();
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 7);
    dialog->DeleteThis();
    EXPECT_EQ(editor->GetNumPanels(), 0);
}

// Records what reaches the host's side of the map building.
class RecordingMapsContext : public host::StubMapsContext {
public:
    int NodeRenderID() override { return 4; }
    int Render(Bitmap* /*bm*/, ViewParams& /*vp*/, SubRendParams& srp, Point4* /*clipPlanes*/,
               int /*n*/) override {
        sizes.push_back(srp.devWidth);
        return result;
    }
    std::vector<int> sizes;
    int result = 1;
};

TEST_F(RefMapTest, MapBuildingRendersTheBaseMapThroughTheHostsContext) {
    auto* cube = static_cast<host::ReflectRefractMap*>(map->GetBaseMap());
    cube->SetSize(6, 0);
    RecordingMapsContext rmc;
    EXPECT_EQ(map->BuildMaps(0, rmc), 1);
    EXPECT_EQ(rmc.sizes, std::vector<int>(6, 6));
    EXPECT_NE(cube->FaceBitmap(4, 0), nullptr);
    // The host's failure is the map's.
    Owned<Lnt4RefMap> other = NewMap();
    RecordingMapsContext failing;
    failing.result = 0;
    EXPECT_EQ(other->BuildMaps(0, failing), 0);
    // Without a base map nothing renders, and the building succeeds.
    map->SetSubTexmap(0, nullptr);
    RecordingMapsContext unused;
    EXPECT_EQ(map->BuildMaps(0, unused), 1);
    EXPECT_TRUE(unused.sizes.empty());
}

class RefMapIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder paths are made once per process, under the root of the test that first
        // asked; this fixture works under the process's own root.
        FreeFolderPaths();
        ParamBlockDesc2* desc = GetLnt4RefMapBlockDescs()[1];
        for (int i = 0; i < desc->Count(); ++i)
            saved.push_back(*desc->GetParamDefByIndex(i));
    }
    void TearDown() override {
        ParamBlockDesc2* desc = GetLnt4RefMapBlockDescs()[1];
        for (const ParamDef& def : saved) {
            ParamDef* current = desc->GetParamDef(def.ID);
            current->def = def.def;
            current->ms_def = def.ms_def;
            current->cur_def = def.cur_def;
        }
        std::filesystem::remove_all(IniPath());
        host::ResetScene();
    }
    static std::filesystem::path IniPath() {
        return host::MapPath(std::wstring(GetConfigsDir()) + L"\\lintra4_refmap.ini");
    }
    static void WriteIni(const std::string& text) {
        std::filesystem::create_directories(IniPath().parent_path());
        std::ofstream(IniPath(), std::ios::binary) << text;
    }
    std::vector<ParamDef> saved;
};

TEST_F(RefMapIniTest, SavedColourRangeBecomesTheDefaultOfNewMaps) {
    WriteIni(
        "[RefMapColorRange]\r\ncolorRangeType=1\r\ncolorRangeG=35\r\ncolorRangeEnable=1\r\n"
        "[Other]\r\ncolorRangeR=50\r\n");
    LoadRefMapIniDefaults();
    Owned<Lnt4RefMap> fresh = NewMap();
    IParamBlock2* range = ColorMod(*fresh);
    EXPECT_EQ(range->GetInt(refmap_colorRangeType), 1);
    EXPECT_FLOAT_EQ(range->GetFloat(refmap_colorRangeG), 35.0f);
    EXPECT_EQ(range->GetInt(refmap_colorRangeEnable), 1);
    EXPECT_FLOAT_EQ(range->GetFloat(refmap_colorRangeR), 0.0f);  // not in its section
    // The basic block has no saved defaults.
    EXPECT_FLOAT_EQ(Basic(*fresh)->GetFloat(refmap_sizeScale), 100.0f);
}

TEST_F(RefMapIniTest, MakeDefaultWritesTheColourRangeForNewMaps) {
    Owned<Lnt4RefMap> edited = NewMap();
    IParamBlock2* range = ColorMod(*edited);
    range->SetValue(refmap_colorRangeB, 0, 30.0f);
    range->SetValue(refmap_colorRangeType, 0, 1);
    Basic(*edited)->SetValue(refmap_sizeScale, 0, 400.0f);
    ParamDlg* dialog = edited->CreateParamDlg(nullptr, host::MaterialEditorParams());
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(range->GetMap(0), nullptr);
    ASSERT_TRUE(host::ClickButton(GetDlgItem(range->GetMap(0)->GetHWnd(), 1125)));
    dialog->DeleteThis();
    EXPECT_TRUE(std::filesystem::is_regular_file(IniPath()));

    Owned<Lnt4RefMap> fresh = NewMap();
    EXPECT_FLOAT_EQ(ColorMod(*fresh)->GetFloat(refmap_colorRangeB), 30.0f);
    EXPECT_EQ(ColorMod(*fresh)->GetInt(refmap_colorRangeType), 1);
    // Only the colour range is saved.
    EXPECT_FLOAT_EQ(Basic(*fresh)->GetFloat(refmap_sizeScale), 100.0f);
}

TEST_F(RefMapIniTest, MissingOrUnreadableFileKeepsTheBuiltInDefaults) {
    for (const char* text : {"", "[RefMapColorRange]\ncolorRangeG=lots\n"}) {
        SCOPED_TRACE(text);
        std::filesystem::remove_all(IniPath());
        if (*text) WriteIni(text);
        LoadRefMapIniDefaults();
        Owned<Lnt4RefMap> fresh = NewMap();
        EXPECT_FLOAT_EQ(ColorMod(*fresh)->GetFloat(refmap_colorRangeG), 0.0f);
        EXPECT_EQ(ColorMod(*fresh)->GetInt(refmap_colorRangeType), 0);
    }
}

// Red where the object-space point lies on the +x side of its object, green elsewhere.
class ObjectSideMap : public host::PlainTexmap {
public:
    Class_ID ClassID() override { return Class_ID(0x3a9f0101, 0x1); }
    void DeleteThis() override { delete this; }
    ReferenceTarget* Clone(RemapDir& /*remap*/) override { return new ObjectSideMap(); }
    ULONG LocalRequirements(int /*subMtlNum*/) override { return MTLREQ_OXYZ; }
    int GetUVWSource() override { return UVWSRC_OBJXYZ; }
    AColor EvalColor(ShadeContext& sc) override {
        return sc.PObj().x > 0.0f ? AColor(1.0f, 0.0f, 0.0f, 1.0f) : AColor(0.0f, 1.0f, 0.0f, 1.0f);
    }
};

// A base map that renders its cube while the host's context says it is a material-editor
// render.
class MtlEditCubic : public host::PlainTexmap {
public:
    MtlEditCubic() : cube(NewDefaultStdCubic()) { cube->SetSize(96, 0); }
    ~MtlEditCubic() override { cube->DeleteThis(); }
    Class_ID ClassID() override { return ACUBIC_CLASS_ID; }
    void DeleteThis() override { delete this; }
    int BuildMaps(TimeValue t, RenderMapsContext& rmc) override {
        RenderGlobalContext* context = rmc.GetGlobalContext();
        const BOOL saved = context->inMtlEdit;
        context->inMtlEdit = TRUE;
        const int result = cube->BuildMaps(t, rmc);
        context->inMtlEdit = saved;
        return result;
    }
    StdCubic* cube;
};

// A self-lit sphere that shows its reflection map, with two blue boxes in front of it to
// either side of the camera's view, which draws red lines around the boxes only.
class RefMapRenderTest : public ::testing::Test {
protected:
    static constexpr int Width = 160;
    static constexpr int Height = 120;

    void SetUp() override {
        mirror = NewDefaultStdMat();
        mirror->SetDiffuse(Color(0.0f, 0.0f, 0.0f), 0);
        mirror->SetSelfIllum(1.0f, 0);
        mirror->SetTexmapAmt(host::StandardMtl::DiffuseMapSlot, 1.0f, 0);
        auto* sphere = new SimpleObject();  // the node's reference owns each object
        sphere->mesh = host::BuildSphereMesh(30.0f, 48, 24);
        sphereNode = AddNode(L"Mirror", sphere, Matrix3(), mirror);
        Tab<INode*> boxes;
        for (float x : {-45.0f, 45.0f}) {
            StdMat* blue = NewDefaultStdMat();
            blue->SetDiffuse(Color(0.1f, 0.3f, 0.9f), 0);
            blue->SetSelfIllum(1.0f, 0);
            TriObject* box = CreateNewTriObject();
            box->mesh = host::BuildBoxMesh(30.0f, 30.0f, 30.0f);
            INode* node = AddNode(x < 0 ? L"Left" : L"Right", box,
                                  TransMatrix(Point3(x, -110.0f, -15.0f)), blue);
            boxes.Append(1, &node);
        }
        auto* camera = new host::SimpleCamera();
        camera->SetFOV(45.0f * std::numbers::pi_v<float> / 180.0f);
        const Point3 eye(0.0f, -250.0f, 0.0f);
        camera->SetTDist(250.0f);
        INode* cameraNode =
            AddNode(L"Camera", camera, host::LookAtTM(eye, Point3(0, 0, 0)), nullptr);
        host::SetRenderCameraNode(cameraNode);

        line = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
        GetCOREInterface()->AddEffect(line);  // the effect list owns it
        line->SetLineSizeType(0, LineSizeAbsolute);
        auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
        ReferenceTarget* entry = lineset;
        Tab<ReferenceTarget*> linesets;
        linesets.Append(1, &entry);
        line->SetLinesets(linesets);
        lineset->AddObjects(boxes);
        brush = lineset->GetMainBrush(Lnt4Lib::Half::Visible)->GetParamBlock(0);
        Color colour(1.0f, 0.0f, 0.0f);
        brush->SetValue(brush_color, 0, colour);
        brush->SetValue(brush_size, 0, 2.0f);
    }
    void TearDown() override {
        host::ResetRenderState();
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
    }
    static INode* AddNode(const wchar_t* name, Object* object, const Matrix3& tm, Mtl* mtl) {
        auto* node = host::CreateNode(name);
        node->SetObjectRef(object);
        node->SetNodeTM(0, tm);
        if (mtl) node->SetMtl(mtl);
        return node;
    }
    std::unique_ptr<Bitmap> Render() {
        host::RenderOptions options;
        options.width = Width;
        options.height = Height;
        options.threadCount = 2;
        host::RenderResult result = host::RenderScene(options);
        EXPECT_TRUE(result.completed) << result.error;
        return std::move(result.output);
    }
    static bool IsLineRed(const BMM_Color_fl& c) { return c.r > 0.5f && c.g < 0.25f && c.b < 0.4f; }
    static bool IsBoxBlue(const BMM_Color_fl& c) { return c.b > 0.5f && c.r < 0.3f; }
    // Red pixels inside the sphere's disc, away from its rim.
    static int RedOnTheSphere(const Bitmap& frame) {
        int count = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - Width * 0.5f;
                const float dy = static_cast<float>(y) + 0.5f - Height * 0.5f;
                if (dx * dx + dy * dy < 18.0f * 18.0f && IsLineRed(frame.Pixel(x, y))) ++count;
            }
        return count;
    }
    // Copies of the faces the cube map built for the sphere, which outlive the map.
    struct Face {
        int size = 0;
        std::vector<BMM_Color_fl> pixels;
        const BMM_Color_fl& At(int x, int y) const { return pixels[std::size_t(y * size + x)]; }
    };
    static std::vector<Face> Faces(StdCubic& cube) {
        std::vector<Face> faces;
        for (int id = 0; id < 8; ++id)
            for (int i = 0; i < 6; ++i)
                if (const Bitmap* bitmap =
                        static_cast<host::ReflectRefractMap&>(cube).FaceBitmap(id, i)) {
                    Face& face = faces.emplace_back();
                    face.size = bitmap->Width();
                    for (int y = 0; y < face.size; ++y)
                        for (int x = 0; x < face.size; ++x)
                            face.pixels.push_back(bitmap->Pixel(x, y));
                }
        return faces;
    }
    static int CountRed(const std::vector<Face>& faces) {
        int count = 0;
        for (const Face& face : faces)
            for (const BMM_Color_fl& pixel : face.pixels)
                if (IsLineRed(pixel)) ++count;
        return count;
    }
    Lnt4RefMap* UseRefMap() {
        Lnt4RefMap* map = static_cast<Lnt4RefMap*>(GetLnt4RefMapDesc()->Create(FALSE));
        mirror->SetSubTexmap(host::StandardMtl::DiffuseMapSlot, map);
        static_cast<StdCubic*>(map->GetBaseMap())->SetSize(96, 0);
        return map;
    }

    StdMat* mirror = nullptr;
    IParamBlock2* brush = nullptr;  // the line set's main visible brush
    INode* sphereNode = nullptr;
    Lnt4Line* line = nullptr;
};

TEST_F(RefMapRenderTest, ReflectionsShowTheLinesOfTheReflectedOutlinesOnlyWithTheMap) {
    StdCubic* plainCube = NewDefaultStdCubic();
    plainCube->SetSize(96, 0);
    mirror->SetSubTexmap(host::StandardMtl::DiffuseMapSlot, plainCube);
    std::unique_ptr<Bitmap> plain = Render();
    ASSERT_TRUE(plain);
    const std::vector<Face> plainFaces = Faces(*plainCube);
    ASSERT_EQ(plainFaces.size(), 6u);
    EXPECT_EQ(RedOnTheSphere(*plain), 0);
    EXPECT_EQ(CountRed(plainFaces), 0);

    Lnt4RefMap* map = UseRefMap();
    std::unique_ptr<Bitmap> withLines = Render();
    ASSERT_TRUE(withLines);
    EXPECT_GT(RedOnTheSphere(*withLines), 3);
    const std::vector<Face> faces = Faces(*static_cast<StdCubic*>(map->GetBaseMap()));
    ASSERT_EQ(faces.size(), 6u);
    // Every red pixel of a face lies by an outline of a box as the plain map saw it.
    int red = 0;
    int byOutline = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const Face& lines = faces[f];
        const Face& seen = plainFaces[f];
        const int n = lines.size;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                if (!IsLineRed(lines.At(x, y))) continue;
                ++red;
                bool blue = false;
                bool other = false;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        const int u = x + dx;
                        const int v = y + dy;
                        if (u < 0 || v < 0 || u >= n || v >= n) continue;
                        (IsBoxBlue(seen.At(u, v)) ? blue : other) = true;
                    }
                if (blue && other) ++byOutline;
            }
    }
    EXPECT_GT(red, 40);
    EXPECT_GT(byOutline, red * 4 / 5) << byOutline << " of " << red;
}

TEST_F(RefMapRenderTest, SizeScaleWidensTheReflectedLines) {
    Lnt4RefMap* map = UseRefMap();
    auto* cube = static_cast<StdCubic*>(map->GetBaseMap());
    Render();
    const int normal = CountRed(Faces(*cube));
    map->GetParamBlock(Lnt4RefMap::BasicBlockRef)->SetValue(refmap_sizeScale, 0, 300.0f);
    Render();
    const int wide = CountRed(Faces(*cube));
    EXPECT_GT(normal, 40);
    EXPECT_GT(wide, normal * 3 / 2) << wide << " against " << normal;
    // With every edge kind off nothing reaches the map.
    for (ParamID id = refmap_edgeOutlineEnable; id <= refmap_edgeWireEnable; ++id)
        map->GetParamBlock(Lnt4RefMap::BasicBlockRef)->SetValue(id, 0, 0);
    Render();
    EXPECT_EQ(CountRed(Faces(*cube)), 0);
}

// Brush maps read object-space points; in a reflection those points are the objects' own,
// so each box's +x half carries the map's red there as it does in the frame.
TEST_F(RefMapRenderTest, ObjectSpaceBrushMapsSeeTheSamePointsInReflections) {
    brush->SetValue(brush_colorMap, 0, static_cast<ReferenceTarget*>(new ObjectSideMap()));
    Lnt4RefMap* map = UseRefMap();
    Render();
    // Face 3 looks along -y with world -x to its right: the box at x = +45 lies in its
    // left half, the box at x = -45 in its right half, and in each the object's +x side
    // is on the left.
    auto* cube = static_cast<StdCubic*>(map->GetBaseMap());
    const std::vector<Face> faces = Faces(*cube);
    ASSERT_EQ(faces.size(), 6u);
    const Face& face = faces[3];
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half);
        double redX = 0.0;
        double greenX = 0.0;
        int red = 0;
        int green = 0;
        for (int y = 0; y < face.size; ++y)
            for (int x = half * face.size / 2; x < (half + 1) * face.size / 2; ++x) {
                const BMM_Color_fl& c = face.At(x, y);
                if (c.r > 0.5f && c.g < 0.25f && c.b < 0.4f) {
                    redX += x;
                    ++red;
                } else if (c.g > 0.5f && c.r < 0.25f && c.b < 0.4f) {
                    greenX += x;
                    ++green;
                }
            }
        ASSERT_GT(red, 10);
        ASSERT_GT(green, 10);
        EXPECT_LT(redX / red, greenX / green);
    }
}

TEST_F(RefMapRenderTest, MaterialEditorRendersGetNoLines) {
    Lnt4RefMap* map = UseRefMap();
    auto* base = new MtlEditCubic();
    map->SetSubTexmap(0, base);
    Render();
    const std::vector<Face> faces = Faces(*base->cube);
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(CountRed(faces), 0);
}

}  // namespace refmaptest
