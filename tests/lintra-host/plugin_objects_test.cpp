#include "lintra-host/plugin_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/render_effect.h"
#include "host/render/render_element.h"
#include "host/scene/demo_scene.h"
#include "host/scene/inode.h"
#include "host/scene/mesh_select_modifier.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/scenefile/scene_file.h"
#include "host/shade/curve_ctl.h"
#include "host/shade/mtl.h"
#include "host/testkit/host_fixture.h"
#include "lintra-host/interrupt.h"
#include "lintra-host/line_setup.h"
#include "lintra-host/param_by_name.h"

namespace lintrahost {
namespace {

using nlohmann::json;

// A host modifier that changes nothing: the plug-in's own modifiers cannot sit on a
// stack yet, and the placement needs one that can.
class KeepModifier : public OSModifier {
public:
    Class_ID ClassID() override { return Class_ID(0x4b656570, 1); }
    void ModifyObject(TimeValue, ModContext&, ObjectState*, INode*) override {}
};

class KeepModifierDesc : public ClassDesc {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return new KeepModifier; }  // the host deletes it
    const wchar_t* ClassName() override { return L"Keep"; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x4b656570, 1); }
    const wchar_t* Category() override { return L""; }
    const wchar_t* InternalName() override { return L"Test_Keep"; }
};

class PluginObjectsTest : public host::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_NE(LoadPlugin(LNT4_DLT_2017), nullptr);
        ClassDirectory::Instance().Add(&keepDesc);
        demo = host::BuildDemoScene();
    }
    void TearDown() override {
        HostFixture::TearDown();
        ClassDirectory::Instance().Remove(&keepDesc);
    }

    // The text as a description in the folder "/scenes", for a run that writes its picture
    // into "/pictures", placed.
    std::vector<ElementOutput> Place(const std::string& text) {
        PluginObjects objects(json::parse(text), "/scenes", "/pictures");
        return objects.Place();
    }

    // The scene as the tests compare it: lists, materials, stacks and nodes.
    struct Snapshot {
        int effects = 0;
        int elements = 0;
        Mtl* boxMtl = nullptr;
        Mtl* side = nullptr;
        int boxModifiers = 0;
        int nodes = 0;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const {
        return {GetCOREInterface()->NumEffects(),
                host::RenderElementManager()->NumRenderElements(),
                demo.box->GetMtl(),
                demo.twoMaterials->GetMtl()->GetSubMtl(0),
                host::NumModifiers(demo.box),
                GetCOREInterface()->GetRootNode()->NumberOfChildren()};
    }

    // The description is refused with the message and leaves the scene as it was.
    void ExpectRefused(const std::string& text, const std::string& message,
                       std::optional<bool> unknownName = {}) {
        SCOPED_TRACE(text.substr(0, 200));
        const Snapshot before = Take();
        try {
            Place(text);
            ADD_FAILURE() << "accepted";
        } catch (const DescriptionFault& fault) {
            EXPECT_EQ(fault.Text(), message);
            if (unknownName) {
                EXPECT_EQ(fault.unknownName, *unknownName);
            }
        }
        EXPECT_TRUE(Take() == before);
    }

    KeepModifierDesc keepDesc;
    host::DemoScene demo;
};

IParamBlock2* Block(Animatable* owner, const wchar_t* name) {
    IParamBlock2* block = FindBlockByName(owner, name);
    EXPECT_NE(block, nullptr) << host::ToUtf8(name);
    return block;
}

ParamID Id(IParamBlock2* block, const wchar_t* param) {
    const ParamDef* def = FindParamByName(block, param);
    EXPECT_NE(def, nullptr) << host::ToUtf8(param);
    return def ? def->ID : -1;
}

TEST_F(PluginObjectsTest, FaultsNameTheirPlaceAndLeaveTheSceneAlone) {
    struct Case {
        const char* text;
        const char* message;
        bool unknownName = false;
    };
    const Case cases[] = {
        {R"({"effects": {}})", "effects: must be an array of objects"},
        {R"({"effects": [{"class": "Lintra4_NoSuchClassAtAll"}]})",
         "effects[0].class: no class \"Lintra4_NoSuchClassAtAll\" is loaded"},
        {R"({"effects": [{"class": "Lintra4_Lien"}]})",
         "effects[0].class: no class \"Lintra4_Lien\" is loaded (did you mean "
         "\"Lintra4_Line\"?)"},
        {R"({"materials": [{"class": "lintra4_material", "nodes": ["Box"]}]})",
         "materials[0].class: no class \"lintra4_material\" is loaded (did you mean "
         "\"Lintra4_Material\"?)"},
        {R"({"effects": [{"main": {}}]})", "effects[0].class: must name a class of the plug-in"},
        {R"({"effects": [{"class": "Lintra4_SingleRefHolder"}]})",
         "effects[0].class: Lintra4_SingleRefHolder makes reference makers, which nothing can "
         "hold"},
        {R"({"effects": [{"class": "Lintra4_Line", "index": 1}]})",
         "effects[0].index: has no meaning for an object placed here"},
        {R"({"effects": [{"class": "Lintra4_Material"}]})",
         "effects[0]: Lintra4_Material is a material, not a render effect"},
        {R"({"materials": [{"class": "Lintra4_Line", "nodes": ["Box"]}]})",
         "materials[0]: Lintra4_Line is a render effect, not a material"},
        {R"({"effects": [{"class": "Lintra4_Line", "mian": {}}]})",
         "effects[0].mian: unknown block"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset"},
             {"class": "Lintra4_Lineset", "edgeVisible": {"outlineVisible": true}}]}}]})",
         "effects[0].main.linesets[1].edgeVisible.outlineVisible: unknown parameter (did you "
         "mean \"edgeOutlineVisible\"?)"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"lineSizeType": "big"}}]})",
         "effects[0].main.lineSizeType: takes a whole number"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"randomSeed": 2.5}}]})",
         "effects[0].main.randomSeed: takes a whole number"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"antialiasing": true}}]})",
         "effects[0].main.antialiasing: takes a number"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": {}}}]})",
         "effects[0].main.linesets: takes a list of objects"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"main": {}}]}}]})",
         "effects[0].main.linesets[0].class: must name a class of the plug-in"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "main": {"objects": ["Box", "Teapot"]}}]}}]})",
         "effects[0].main.linesets[0].main.objects[1]: the scene has no object named \"Teapot\"",
         true},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "main": {"mtls": ["Chrome"]}}]}}]})",
         "effects[0].main.linesets[0].main.mtls[0]: the scene has no material named \"Chrome\"",
         true},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "main": {"objects": [{"class": "Lintra4_Lineset"}]}}]}}]})",
         "effects[0].main.linesets[0].main.objects[0]: takes a node"},
        // A toon material's advanced settings are no surface's material.
        {R"({"materials": [{"class": "Lintra4_MaterialEx", "nodes": ["Box"]}]})",
         "materials[0]: Lintra4_MaterialEx is a part of another material: it goes only in place "
         "of a material in a slot that takes it"},
        {R"({"materials": [{"class": "Lintra4_MaterialEx", "replace": "Side"}]})",
         "materials[0]: Lintra4_MaterialEx is a part of another material: it goes only in place "
         "of a material in a slot that takes it"},
        {R"({"materials": [{"class": "Lintra4_MaterialLine", "nodes": ["Box"]}]})",
         "materials[0]: Lintra4_MaterialLine is a part of another material: it goes only in "
         "place of a material in a slot that takes it"},
        {R"({"materials": [{"class": "Lintra4_MaterialLine", "nodes": ["Box"],
             "basic": {"replaceColorOutline": [1, 0]}}]})",
         "materials[0].basic.replaceColorOutline: must be a colour [r, g, b] of three numbers"},
        {R"({"materials": [{"class": "Lintra4_MaterialLine", "nodes": ["Box"],
             "basic": {"replaceColorOutline": "red"}}]})",
         "materials[0].basic.replaceColorOutline: takes a colour [r, g, b]"},
        {R"({"materials": [{"class": "Lintra4_MaterialLine"}]})",
         "materials[0]: needs either \"nodes\" or \"replace\""},
        {R"({"materials": [{"class": "Lintra4_MaterialLine", "replace": "Chrome"}]})",
         "materials[0].replace: the scene has no material named \"Chrome\"", true},
        {R"({"materials": [{"class": "Lintra4_MaterialLine", "nodes": ["Box", "Box"]}]})",
         "materials[0].nodes[1]: names \"Box\" twice"},
        {R"({"effects": [{"class": "Lintra4_Line", "nodes": ["Box"]}]})",
         "effects[0].nodes: has no meaning for an object placed here"},
        {R"({"effects": [{"class": "Lintra4_Line", "references": [{"index": 0, "class": "Lintra4_Lineset"}]}]})",
         "effects[0].references[0].index: holds a parameter block; set its parameters by the "
         "block's name"},
        {R"({"effects": [{"class": "Lintra4_Line", "references": [{"index": 9, "class": "Lintra4_Lineset"}]}]})",
         "effects[0].references[0].index: the object has references 0 to 0"},
        // Entries without "class" edit the object in the reference, which must be there.
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": 15, "basic": {}}]}]}}]})",
         "effects[0].main.linesets[0].references[0]: is empty; give a \"class\" to put an "
         "object there"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": "brushes"}]}]}}]})",
         "effects[0].main.linesets[0].references[0].index: the object has no reference named "
         "\"brushes\" (did you mean \"brush\"?)"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": "sizeReduction", "basic": {"begin": 1}}]}]}}]})",
         "effects[0].main.linesets[0].references[0].basic.begin: unknown parameter"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": 40, "basic": {}}]}]}}]})",
         "effects[0].main.linesets[0].references[0].index: the object has references 0 to 31"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": "brush", "basic": {"sizeMap": {"basic": {}}}}]}]}}]})",
         "effects[0].main.linesets[0].references[0].basic.sizeMap: is empty; give a \"class\" "
         "to put an object there"},
        // A reduction curve's points.
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": "brush", "basic": {"detail": {"references": [
               {"index": 6, "points": [[0, 1]]}]}}}]}]}}]})",
         "effects[0].main.linesets[0].references[0].basic.detail.references[0].points: must be "
         "a list of at least two points [x, y]"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": "brush", "basic": {"detail": {"references": [
               {"index": 7, "points": [[0, 1], [0, 0.5]]}]}}}]}]}}]})",
         "effects[0].main.linesets[0].references[0].basic.detail.references[0].points[1]: must "
         "lie right of the point before it"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": "brush", "basic": {"detail": {"references": [
               {"index": 6, "points": [[0, 1], [1, 1.5]]}]}}}]}]}}]})",
         "effects[0].main.linesets[0].references[0].basic.detail.references[0].points[1]: lies "
         "outside the curve's range"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": "brush", "basic": {"detail": {"references": [
               {"index": 6, "points": [[0, 1], [1]]}]}}}]}]}}]})",
         "effects[0].main.linesets[0].references[0].basic.detail.references[0].points[1]: must "
         "be a point [x, y]"},
        {R"({"renderElements": [{"class": "Lintra4_LineRenderElement"}]})",
         "renderElements[0].output: must name the PNG file the element's image is written to"},
        {R"({"renderElements": [{"class": "Lintra4_MtlRenderElement", "output": "m.png",
             "Lintra4 Material render element parameters": {"colorZoneID": [true]}}]})",
         "renderElements[0].Lintra4 Material render element parameters.colorZoneID: takes a "
         "list of exactly 8 entries"},
        {R"({"renderElements": [{"class": "Lintra4_LineRenderElement", "output": "e.png",
             "Lintra4 Line render element parameters": {"linesetID": [true, false]}}]})",
         "renderElements[0].Lintra4 Line render element parameters.linesetID: takes a list of "
         "exactly 8 entries"},
        // A table of one check box per entry takes a list of exactly that many.
        {R"({"effects": [{"class": "Lintra4_Fileout", "lintra4_fileout_line": {"linesetID": [true, false]}}]})",
         "effects[0].lintra4_fileout_line.linesetID: takes a list of exactly 8 entries"},
        {R"({"effects": [{"class": "Lintra4_Fileout", "lintra4_fileout": {"fileName": 3}}]})",
         "effects[0].lintra4_fileout.fileName: takes a text"},
        {R"({"modifiers": [{"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Box"],
                            "targets": ["Box"]}]})",
         "modifiers[0].nodes: \"Box\" is not a camera"},
        {R"({"modifiers": [{"class": "Lintra4_SelectEdgeMod", "nodes": ["Box"],
                            "switchPoints": [{}]}]})",
         "modifiers[0]: Lintra4_SelectEdgeMod takes no \"switchPoints\" or \"targets\""},
        {R"({"modifiers": [{"class": "Lintra4_PerspectiveCameraModifier",
                            "nodes": ["Camera", "Box"], "targets": ["Sphere"]}]})",
         "modifiers[0].nodes: must name one camera"},
        // A mistyped key of the modifier's place is offered as any block name is.
        {R"({"modifiers": [{"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Camera"],
                            "switchPoint": [{}]}]})",
         "modifiers[0].switchPoint: unknown block (did you mean \"switchPoints\"?)"},
        {R"({"modifiers": [{"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Camera"],
                            "target": ["Box"]}]})",
         "modifiers[0].target: unknown block (did you mean \"targets\"?)"},
        {R"({"modifiers": [{"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Camera"],
                            "switchPoints": []}]})",
         "modifiers[0].switchPoints: must be an array of switch points"},
        {R"({"modifiers": [{"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Camera"],
                            "switchPoints": [{"class": "Lintra4_Zone"}]}]})",
         "modifiers[0].switchPoints[0]: Lintra4_Zone is not a switch point"},
        {R"({"modifiers": [{"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Camera"],
                            "targets": ["Sphere", "Camera"]}]})",
         "modifiers[0].targets: the camera cannot deform itself"},
        {R"({"helpers": [{"class": "Test_Keep"}]})",
         "helpers[0]: Test_Keep is an object-space modifier, not a helper"},
        {R"({"helpers": [{"class": "Lintra4_HelperLineMerge", "name": ""}]})",
         "helpers[0].name: must be a node name"},
        {R"({"modifiers": [{"class": "Test_Keep", "nodes": ["Nowhere"]}]})",
         "modifiers[0].nodes[0]: the scene has no object named \"Nowhere\"", true},
        // A fault late in the description drops what came before it, too.
        {R"({"effects": [{"class": "Lintra4_Line"}], "modifiers": [{"class": "Test_Keep", "nodes": ["Box"]}],
             "materials": [{"class": "Lintra4_MaterialLine", "nodes": ["Box"], "nothing": {}}]})",
         "materials[0].nothing: unknown block"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.text, c.message, c.unknownName);
}

// A slot takes what its owner reads there, at any depth: the owner's own answer for a
// parameter, the class it holds for a reference.
TEST_F(PluginObjectsTest, EverySlotRefusesAClassItsOwnerDoesNotRead) {
    const std::string line = R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [)";
    const std::string lineset = line + R"({"class": "Lintra4_Lineset", "references": [)";
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "references": [{"index": 7, "class": "Lintra4_Material"}]}]})",
         "materials[0].references[0]: Lintra4_Material is a material, not a map"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "references": [{"index": 3, "class": "Lintra4_Material"}]}]})",
         "materials[0].references[0]: reference 3 is empty and takes no object from a "
         "description"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"basicMaterial": {"class": "Lintra4_Material",
               "basic": {"zones": [{"class": "Lintra4_Zone"}, {"class": "Lintra4_Stroke"}]}}}}]})",
         "materials[0].basic.basicMaterial.basic.zones[1]: Lintra4_Stroke is a stroke map, which "
         "draws only from a zone's strokes"},
        {line + R"({"class": "Lintra4_Zone"}]}}]})",
         "effects[0].main.linesets[0]: Lintra4_Zone is not one this list takes"},
        {line + R"({"class": "Lintra4_Lineset"}, {"class": "Lintra4_Brush"}]}}]})",
         "effects[0].main.linesets[1]: Lintra4_Brush is not one this list takes"},
        {line + R"({"class": "Lintra4_MaterialLine"}]}}]})",
         "effects[0].main.linesets[0]: Lintra4_MaterialLine is not one this list takes"},
        {lineset + R"({"index": "brush", "class": "Lintra4_Material"}]}]}}]})",
         "effects[0].main.linesets[0].references[0]: Lintra4_Material cannot take the place of "
         "the Lintra4_Brush there"},
        {lineset + R"({"index": "brush", "class": "Lintra4_Zone"}]}]}}]})",
         "effects[0].main.linesets[0].references[0]: Lintra4_Zone cannot take the place of "
         "the Lintra4_Brush there"},
        // Parts of other objects go only where their owners put them, and stroke maps only
        // into a zone's strokes.
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"basicMaterial": {"class": "Lintra4_MaterialEx"}}}]})",
         "materials[0].basic.basicMaterial: Lintra4_MaterialEx is a part the plug-in makes for "
         "its own objects: it goes only where they put it"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"basicMaterial": {"class": "Lintra4_MaterialLine"}}}]})",
         "materials[0].basic.basicMaterial: Lintra4_MaterialLine is a part the plug-in makes "
         "for its own objects: it goes only where they put it"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"bumpMap": {"class": "Lintra4_Brush"}}}]})",
         "materials[0].basic.bumpMap: Lintra4_Brush is a part the plug-in makes for its own "
         "objects: it goes only where they put it"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"reflecMap": {"class": "Lintra4_Stroke"}}}]})",
         "materials[0].basic.reflecMap: Lintra4_Stroke is a stroke map, which draws only from a "
         "zone's strokes"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"zones": [{"class": "Lintra4_Zone",
               "basic": {"strokes": [{"class": "Lintra4_Brush"}]}}]}}]})",
         "materials[0].basic.zones[0].basic.strokes[0]: Lintra4_Brush is a part the plug-in "
         "makes for its own objects: it goes only where they put it"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"zones": [null]}}]})",
         "materials[0].basic.zones[0]: must be an object: the list works only with every entry "
         "there"},
        // A class in the wrong place is named as such, before its parameters are read.
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"basicMaterial": {"class": "Lintra4_MaterialEx",
               "basic": {"specificTranspEnable": true}}}}]})",
         "materials[0].basic.basicMaterial: Lintra4_MaterialEx is a part the plug-in makes for "
         "its own objects: it goes only where they put it"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"zones": [{"class": "Lintra4_Zone",
               "basic": {"strokes": [{"class": "Lintra4_Zone", "basic": {"color": [1, 0, 0]}}]}}]}}]})",
         "materials[0].basic.zones[0].basic.strokes[0]: Lintra4_Zone is a plain object, not a "
         "map"},
        {R"({"effects": [{"class": "Lintra4_Material", "basic": {"nothing": 1}}]})",
         "effects[0]: Lintra4_Material is a material, not a render effect"},
        // Advanced settings list only lights.
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"advancedMaterial": {"class": "Lintra4_MaterialEx",
               "basic": {"specificLights": ["Light", "Box"]}}}}]})",
         "materials[0].basic.advancedMaterial.basic.specificLights[1]: \"Box\" is not one this "
         "list takes"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.text, c.message);
    // What the slots do take.
    Place(R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
        "basic": {"advancedMaterial": {"class": "Lintra4_MaterialEx",
                                       "basic": {"specificLights": ["Light"]}},
                  "lineFunctionsMaterial": {"class": "Lintra4_MaterialLine"}},
        "references": [{"index": 4, "class": "Lintra4_Material"}]}]})");
    Mtl* toon = demo.box->GetMtl();
    ASSERT_NE(toon, nullptr);
    EXPECT_EQ(toon->GetSubMtl(0)->ClassID(), FindClassByName("Lintra4_Material")->ClassID());
    IParamBlock2* ex = Block(toon->GetSubMtl(1), L"basic");
    EXPECT_EQ(ex->GetReferenceTarget(Id(ex, L"specificLights"), 0, 0), demo.light);
}

// What a slot's owner keeps within the slot's type, a description puts there too, as a scene
// file does: a map of another class in a brush's detail or a line set's brush and reduction
// slots, any map among a zone's strokes, an object that is no zone in the zone list. Each
// row names where the object lands and the class it has there.
TEST_F(PluginObjectsTest, SlotsTakeWhatTheirOwnersKeepOfTheirType) {
    const std::string lineset = R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [
        {"class": "Lintra4_Lineset", "references": [)";
    const std::string end = "]}]}}]}";
    struct Case {
        std::string text;
        const char* landed;  // the class the slot holds afterwards
        std::function<ReferenceTarget*()> slot;
    };
    auto linesetRef = [](int i) {
        return [i]() -> ReferenceTarget* {
            Effect* line = GetCOREInterface()->GetEffect(0);
            IParamBlock2* main = line ? Block(line, L"main") : nullptr;
            ReferenceTarget* set =
                main ? main->GetReferenceTarget(Id(main, L"linesets"), 0, 0) : nullptr;
            return set ? set->GetReference(i) : nullptr;
        };
    };
    auto zoneStroke = [this]() -> ReferenceTarget* {
        IParamBlock2* basic = Block(demo.box->GetMtl(), L"basic");
        ReferenceTarget* zone = basic->GetReferenceTarget(Id(basic, L"zones"), 0, 0);
        IParamBlock2* zoneBlock = zone ? Block(zone, L"basic") : nullptr;
        return zoneBlock ? zoneBlock->GetReferenceTarget(Id(zoneBlock, L"strokes"), 0, 0) : nullptr;
    };
    auto zoneEntry = [this]() -> ReferenceTarget* {
        IParamBlock2* basic = Block(demo.box->GetMtl(), L"basic");
        return basic->GetReferenceTarget(Id(basic, L"zones"), 0, 0);
    };
    const Case cases[] = {
        {lineset +
             R"({"index": "brush", "basic": {"detail": {"class": "Lintra4_LineReduction"}}})" + end,
         "Lintra4_LineReduction",
         [linesetRef]() -> ReferenceTarget* {
             ReferenceTarget* brush = linesetRef(6)();
             return brush ? brush->GetReference(1) : nullptr;
         }},
        {lineset + R"({"index": "brush", "basic": {"detail": {"class": "Lintra4_RefMap"}}})" + end,
         "Lintra4_RefMap",
         [linesetRef]() -> ReferenceTarget* {
             ReferenceTarget* brush = linesetRef(6)();
             return brush ? brush->GetReference(1) : nullptr;
         }},
        {lineset + R"({"index": "brush", "class": "Lintra4_LineReduction"})" + end,
         "Lintra4_LineReduction", linesetRef(6)},
        {lineset + R"({"index": "sizeReduction", "class": "Lintra4_Brush"})" + end, "Lintra4_Brush",
         linesetRef(17)},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"zones": [{"class": "Lintra4_Zone",
               "basic": {"strokes": [{"class": "Lintra4_RefMap"}]}}]}}]})",
         "Lintra4_RefMap", zoneStroke},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
             "basic": {"zones": [{"class": "Lintra4_Lineset"}]}}]})",
         "Lintra4_Lineset", zoneEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 200));
        host::NewScene();
        demo = host::BuildDemoScene();
        Place(c.text);
        ReferenceTarget* held = c.slot();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->ClassID(), FindClassByName(c.landed)->ClassID());
    }
}

// A toon material's advanced-settings and line-functions slots take any material, as its
// scene files keep them (its update puts its own parts back): a Standard or multi-material
// of the scene by name, the other part, a toon material, by parameter, reference or by name.
TEST_F(PluginObjectsTest, ToonPartSlotsTakeAnyMaterial) {
    const auto toon = [](const std::string& slots) {
        return R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Sphere"], )" + slots +
               "}]}";
    };
    const auto classOf = [](const char* name) {
        return [name](Mtl* held) { return held->ClassID() == FindClassByName(name)->ClassID(); };
    };
    struct Case {
        std::string text;
        int subMtl;  // 1 advanced settings, 2 line functions
        std::function<bool(Mtl*)> expected;
    };
    const Case cases[] = {
        {toon(R"("basic": {"advancedMaterial": "Box"})"), 1,
         [this](Mtl* held) { return held == demo.box->GetMtl(); }},
        {toon(R"("basic": {"advancedMaterial": "TwoMaterials"})"), 1,
         [this](Mtl* held) { return held == demo.twoMaterials->GetMtl(); }},
        {toon(R"("basic": {"advancedMaterial": {"class": "Lintra4_MaterialLine"}})"), 1,
         classOf("Lintra4_MaterialLine")},
        {toon(R"("references": [{"index": 5, "class": "Lintra4_Material"}])"), 1,
         classOf("Lintra4_Material")},
        {toon(R"("basic": {"lineFunctionsMaterial": {"class": "Lintra4_Material"}})"), 2,
         classOf("Lintra4_Material")},
        {toon(R"("basic": {"lineFunctionsMaterial": {"class": "Lintra4_MaterialEx"}})"), 2,
         classOf("Lintra4_MaterialEx")},
        {toon(R"("basic": {"lineFunctionsMaterial": "Side"})"), 2,
         [this](Mtl* held) { return held == demo.twoMaterials->GetMtl()->GetSubMtl(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host::NewScene();
        demo = host::BuildDemoScene();
        Place(c.text);
        Mtl* held = demo.sphere->GetMtl()->GetSubMtl(c.subMtl);
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(c.expected(held));
    }
    // By name: a part replaces a toon material's part of the other kind.
    host::NewScene();
    demo = host::BuildDemoScene();
    Place(toon(R"("basic": {"advancedMaterial": {"class": "Lintra4_MaterialEx"}})"));
    demo.sphere->GetMtl()->GetSubMtl(1)->SetName(L"Advanced");
    Place(R"({"materials": [{"class": "Lintra4_MaterialLine", "replace": "Advanced"}]})");
    EXPECT_EQ(demo.sphere->GetMtl()->GetSubMtl(1)->ClassID(),
              FindClassByName("Lintra4_MaterialLine")->ClassID());
}

// Objects nested through their slots are built one call level each: the depth is bounded.
TEST_F(PluginObjectsTest, ObjectsNestedTooDeepAreRefusedByPlace) {
    auto nest = [](int depth) {
        json mtl = {{"class", "Lintra4_Material"}};
        for (int i = 1; i < depth; ++i)
            mtl = {{"class", "Lintra4_Material"}, {"basic", {{"basicMaterial", mtl}}}};
        mtl["nodes"] = json::array({"Box"});
        return json{{"materials", json::array({mtl})}};
    };
    std::string where = "materials[0]";
    for (int i = 0; i < MaxObjectNesting; ++i)
        where += ".basic.basicMaterial";
    const Snapshot before = Take();
    try {
        PluginObjects(nest(MaxObjectNesting + 1), "/scenes");
        ADD_FAILURE() << "accepted";
    } catch (const DescriptionFault& fault) {
        EXPECT_EQ(fault.Text(), where + ": nests objects more than 64 deep");
    }
    EXPECT_TRUE(Take() == before);
    PluginObjects(nest(MaxObjectNesting), "/scenes").Place();
    EXPECT_NE(demo.box->GetMtl(), before.boxMtl);
}

// One material per node and per slot, "*" for every renderable object, and text of the
// description repeated short.
TEST_F(PluginObjectsTest, MaterialPlacesAreTakenOnce) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"]},
                           {"class": "Lintra4_MaterialLine", "nodes": ["Sphere", "Box"]}]})",
         "materials[1].nodes: \"Box\" already takes materials[0]"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["*"]},
                           {"class": "Lintra4_Material", "replace": "Side"},
                           {"class": "Lintra4_Material", "replace": "Side"}]})",
         "materials[2].replace: that material is already replaced by materials[1]"},
        {R"({"materials": [{"class": "Lintra4_Material", "nodes": ["*"]},
                           {"class": "Lintra4_MaterialLine", "replace": "Box"}]})",
         "materials[1].replace: \"Box\" already takes materials[0]"},
        {R"({"effects": [{"class": "Lintra4_)" + std::string(100000, 'x') + R"("}]})",
         "effects[0].class: no class \"Lintra4_" + std::string(72, 'x') + "...\" is loaded"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.text, c.message);
    Place(R"({"materials": [{"class": "Lintra4_Material", "nodes": ["*"]}],
              "modifiers": [{"class": "Test_Keep", "nodes": ["*"]}]})");
    for (INode* node : std::initializer_list<INode*>{demo.sphere, demo.box, demo.twoMaterials}) {
        SCOPED_TRACE(host::ToUtf8(node->GetName()));
        ASSERT_NE(node->GetMtl(), nullptr);
        EXPECT_EQ(node->GetMtl()->ClassID(), FindClassByName("Lintra4_Material")->ClassID());
        EXPECT_EQ(host::NumModifiers(node), 1);
    }
    EXPECT_EQ(demo.light->GetMtl(), nullptr);
}

// A place that would close a loop of dependencies, alone or with a place listed before it,
// is refused: the host would leave the object out without a word. A normal copy depends on
// its source object; a toon material's line-function lists are no dependencies, so a
// material may list the object it goes on, and two materials each other's objects.
TEST_F(PluginObjectsTest, PlacesThatWouldMakeAReferenceLoopAreRefused) {
    const auto toon = [](const char* place, const char* masked) {
        return std::string(R"({"class": "Lintra4_Material", )") + place +
               R"(, "basic": {"lineFunctionsMaterial": {"basic": {"maskingOffObjects": [")" +
               masked + R"("]}}}})";
    };
    const auto copy = [](const char* node, const char* from) {
        return std::string(R"({"class": "Lintra4_NormalCopyModifier", "nodes": [")") + node +
               R"("], "basic": {"object": ")" + from + R"("}})";
    };
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"modifiers": [)" + copy("Box", "Box") + "]}",
         "modifiers[0].nodes: \"Box\" cannot take it: the modifier refers back to it (a "
         "reference loop)"},
        {R"({"modifiers": [)" + copy("Box", "Sphere") + ", " + copy("Sphere", "Box") + "]}",
         "modifiers[1].nodes: \"Sphere\" cannot take it: the modifier refers back to it (a "
         "reference loop)"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.text, c.message);

    // The masked object as the line functions list it.
    const auto masked = [](INode* node) -> ReferenceTarget* {
        IParamBlock2* basic = Block(node->GetMtl(), L"basic");
        auto* lineMtl = basic->GetReferenceTarget(Id(basic, L"lineFunctionsMaterial"), 0, 0);
        IParamBlock2* line = lineMtl ? Block(lineMtl, L"basic") : nullptr;
        return line ? line->GetReferenceTarget(Id(line, L"maskingOffObjects"), 0, 0) : nullptr;
    };
    Place(R"({"materials": [)" + toon(R"("nodes": ["Box"])", "Sphere") + ", " +
          toon(R"("nodes": ["Sphere"])", "Box") + "], " + R"("modifiers": [)" +
          copy("Box", "Sphere") + "]}");
    EXPECT_EQ(masked(demo.box), demo.sphere);
    EXPECT_EQ(masked(demo.sphere), demo.box);
    EXPECT_EQ(host::NumModifiers(demo.box), 1);
    Place(R"({"materials": [)" + toon(R"("nodes": ["Box"])", "Box") + ", " +
          toon(R"("replace": "Side")", "TwoMaterials") + "]}");
    EXPECT_EQ(masked(demo.box), demo.box);
    Mtl* side = demo.twoMaterials->GetMtl()->GetSubMtl(0);
    EXPECT_EQ(side->ClassID(), FindClassByName("Lintra4_Material")->ClassID());
}

// Any node is a switch point's range object: its own camera and the objects its camera
// modifier deforms as well.
TEST_F(PluginObjectsTest, AnyNodeIsASwitchPointsRangeObject) {
    Place(R"({"modifiers": [{"class": "Lintra4_PerspectiveCameraModifier", "nodes": ["Camera"],
        "switchPoints": [{"basic": {"rangeType": 1, "rangeObject": "Camera"}},
                         {"basic": {"rangeType": 1, "rangeObject": "Box"}},
                         {"basic": {"rangeType": 1, "rangeObject": "Light"}}],
        "targets": ["*"]}]})");
    Modifier* mod = host::GetModifier(demo.camera, 0);
    ASSERT_NE(mod, nullptr);
    const INode* expected[] = {demo.camera, demo.box, demo.light};
    ASSERT_EQ(mod->NumRefs(), 4);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ReferenceTarget* point = mod->GetReference(k + 1);
        ASSERT_NE(point, nullptr);
        IParamBlock2* basic = Block(point, L"basic");
        EXPECT_EQ(basic->GetINode(Id(basic, L"rangeObject")), expected[k]);
    }
}

TEST_F(PluginObjectsTest, EffectAndNestedLinesetsTakeTheirParameters) {
    Place(
        R"({"effects": [{"class": "Lintra4_Line", "main": {"lineSizeType": 0, "multithread": false,
        "linesets": [
          {"class": "Lintra4_Lineset", "main": {"name": "Shapes", "objects": ["Sphere", "Box"]},
           "edgeVisible": {"edgeOutlineVisible": true, "edgeIsectVisible": false}},
          {"class": "Lintra4_Lineset", "main": {"mtls": ["Side"], "objects": ["*"]},
           "edgeHidden": {"edgeOutlineHidden": true}}]}}]})");
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 1);
    Effect* effect = GetCOREInterface()->GetEffect(0);
    IParamBlock2* main = Block(effect, L"main");
    EXPECT_EQ(main->GetInt(Id(main, L"lineSizeType")), 0);
    EXPECT_EQ(main->GetInt(Id(main, L"multithread")), 0);
    const ParamID linesets = Id(main, L"linesets");
    ASSERT_EQ(main->Count(linesets), 2);

    ReferenceTarget* first = main->GetReferenceTarget(linesets, 0, 0);
    IParamBlock2* firstMain = Block(first, L"main");
    EXPECT_EQ(std::wstring(firstMain->GetStr(Id(firstMain, L"name"))), L"Shapes");
    const ParamID objects = Id(firstMain, L"objects");
    ASSERT_EQ(firstMain->Count(objects), 2);
    EXPECT_EQ(firstMain->GetReferenceTarget(objects, 0, 0), demo.sphere);
    EXPECT_EQ(firstMain->GetReferenceTarget(objects, 0, 1), demo.box);
    IParamBlock2* visible = Block(first, L"edgeVisible");
    EXPECT_EQ(visible->GetInt(Id(visible, L"edgeOutlineVisible")), 1);
    EXPECT_EQ(visible->GetInt(Id(visible, L"edgeIsectVisible")), 0);

    // "*" lists every renderable object once; a material name finds sub-materials too.
    ReferenceTarget* second = main->GetReferenceTarget(linesets, 0, 1);
    IParamBlock2* secondMain = Block(second, L"main");
    EXPECT_EQ(secondMain->Count(Id(secondMain, L"objects")), 3);
    const ParamID mtls = Id(secondMain, L"mtls");
    ASSERT_EQ(secondMain->Count(mtls), 1);
    EXPECT_EQ(secondMain->GetReferenceTarget(mtls, 0, 0),
              demo.twoMaterials->GetMtl()->GetSubMtl(0));
    IParamBlock2* hidden = Block(second, L"edgeHidden");
    EXPECT_EQ(hidden->GetInt(Id(hidden, L"edgeOutlineHidden")), 1);
}

// A file output joins the effects after the line effect, with its file and its filters.
TEST_F(PluginObjectsTest, AFileOutputTakesItsFileAndFilters) {
    Place(R"({"effects": [{"class": "Lintra4_Line"},
        {"class": "Lintra4_Fileout", "lintra4_fileout": {"fileType": 1, "fileName": "out/lines.eps"},
         "lintra4_fileout_line": {"hiddenLineEnable": false, "isectEnable": false,
           "linesetID": [true, false, true, true, true, true, true, false]}}]})");
    ASSERT_EQ(GetCOREInterface()->NumEffects(), 2);
    Effect* fileout = GetCOREInterface()->GetEffect(1);
    IParamBlock2* file = Block(fileout, L"lintra4_fileout");
    EXPECT_EQ(file->GetInt(Id(file, L"fileType")), 1);
    EXPECT_EQ(std::wstring(file->GetStr(Id(file, L"fileName"))), L"out/lines.eps");
    IParamBlock2* filters = Block(fileout, L"lintra4_fileout_line");
    EXPECT_EQ(filters->GetInt(Id(filters, L"visibleLineEnable")), 1);
    EXPECT_EQ(filters->GetInt(Id(filters, L"hiddenLineEnable")), 0);
    EXPECT_EQ(filters->GetInt(Id(filters, L"isectEnable")), 0);
    const ParamID ids = Id(filters, L"linesetID");
    ASSERT_EQ(filters->Count(ids), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(filters->GetInt(ids, 0, i), i == 1 || i == 7 ? 0 : 1) << i;
}

// Thousands of line sets take seconds to make: a Ctrl-C meanwhile stops the making.
TEST_F(PluginObjectsTest, CtrlCStopsTheMakingOfObjects) {
    ObjectBuilder builder;
    const json lineset = json::parse(R"({"class": "Lintra4_Lineset"})");
    EXPECT_NE(builder.Build(lineset, "a"), nullptr);
    lintrahost::ClearInterrupted();
    lintrahost::InstallInterruptHandler();
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_THROW(builder.Build(lineset, "b"), BuildInterrupted);
    lintrahost::RemoveInterruptHandler();
    lintrahost::ClearInterrupted();
}

TEST_F(PluginObjectsTest, ValuesOfEveryKindReachTheirParameters) {
    ObjectBuilder builder;
    ReferenceTarget* polygon = builder.Build(json::parse(R"({"class": "ZWPolygonCtrl", "main": {
        "polyNodeAngle": [1, 2.5], "polyNodeTYPE": [3, 1], "polyHandle0": [[1, 2, 3], [4, 5, 6]],
        "polyNodeResetNum": 8}})"),
                                             "p");
    IParamBlock2* main = Block(polygon, L"main");
    const ParamID angles = Id(main, L"polyNodeAngle");
    ASSERT_EQ(main->Count(angles), 2);
    EXPECT_EQ(main->GetFloat(angles, 0, 0), 1.0f);
    EXPECT_EQ(main->GetFloat(angles, 0, 1), 2.5f);
    const ParamID types = Id(main, L"polyNodeTYPE");
    ASSERT_EQ(main->Count(types), 2);
    EXPECT_EQ(main->GetInt(types, 0, 0), 3);
    const ParamID handles = Id(main, L"polyHandle0");
    ASSERT_EQ(main->Count(handles), 2);
    EXPECT_EQ(main->GetPoint3(handles, 0, 1), Point3(4, 5, 6));
    EXPECT_EQ(main->GetInt(Id(main, L"polyNodeResetNum")), 8);

    ReferenceTarget* label = builder.Build(json::parse(R"({"class": "Lintra4_User_Defined",
        "userDefined": {"color": [0.25, 0.5, 1], "comment": "ünïcode", "extraVisible": false}})"),
                                           "u");
    IParamBlock2* user = Block(label, L"userDefined");
    EXPECT_EQ(user->GetColor(Id(user, L"color")), Color(0.25f, 0.5f, 1));
    EXPECT_EQ(std::wstring(user->GetStr(Id(user, L"comment"))), L"ünïcode");
    EXPECT_EQ(user->GetInt(Id(user, L"extraVisible")), 0);

    ReferenceTarget* reduction = builder.Build(json::parse(R"({"class": "Lintra4_LineReduction",
        "basic": {"start": 10, "end": 20.5, "objectNode": "Box"}})"),
                                               "r");
    IParamBlock2* basic = Block(reduction, L"basic");
    EXPECT_EQ(basic->GetFloat(Id(basic, L"end")), 20.5f);
    EXPECT_EQ(basic->GetReferenceTarget(Id(basic, L"objectNode")), demo.box);
    ReferenceTarget* cleared = builder.Build(json::parse(R"({"class": "Lintra4_LineReduction",
        "basic": {"objectNode": null}})"),
                                             "c");
    EXPECT_EQ(Block(cleared, L"basic")->GetReferenceTarget(Id(basic, L"objectNode")), nullptr);
}

// Numbers outside their parameters' ranges are kept inside, as the plug-in's own files
// are: a size of -1 would draw nothing, a cycle of 1e-30 would never end.
TEST_F(PluginObjectsTest, NumbersAreKeptInsideTheirRanges) {
    ObjectBuilder builder;
    ReferenceTarget* brush = builder.Build(json::parse(R"({"class": "Lintra4_Brush",
        "basic": {"size": -1, "alpha": 1e30,
          "detail": {"noise": {"noiseCycle": 1e-30},
                     "colorRange": {"colorRangeR": 1e30, "colorRangeG": -5}}}})"),
                                           "b");
    IParamBlock2* basic = Block(brush, L"basic");
    EXPECT_EQ(basic->GetFloat(Id(basic, L"size")), 0.001f);
    EXPECT_EQ(basic->GetFloat(Id(basic, L"alpha")), 100.0f);
    ReferenceTarget* detail = basic->GetReferenceTarget(Id(basic, L"detail"));
    IParamBlock2* noise = Block(detail, L"noise");
    EXPECT_EQ(noise->GetFloat(Id(noise, L"noiseCycle")), 5.0f);
    IParamBlock2* range = Block(detail, L"colorRange");
    EXPECT_EQ(range->GetFloat(Id(range, L"colorRangeR")), 100.0f);
    EXPECT_EQ(range->GetFloat(Id(range, L"colorRangeG")), 0.0f);

    ReferenceTarget* toon = builder.Build(
        json::parse(R"({"class": "Lintra4_Material", "basic": {"shade": 1e30}})"), "m");
    IParamBlock2* toonBasic = Block(toon, L"basic");
    EXPECT_EQ(toonBasic->GetFloat(Id(toonBasic, L"shade")), 100.0f);
}

// A value kept otherwise than given is said, with its place, what it was and what it became;
// values inside their ranges say nothing.
TEST_F(PluginObjectsTest, ValuesKeptOtherwiseThanGivenAreSaid) {
    host::RegisterMeshSelectClass();
    PluginObjects objects(json::parse(R"({
        "modifiers": [{"class": "Mesh_Select", "nodes": ["Box"],
          "main": {"level": 3, "faces": [0, 11, 12]}}],
        "materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
          "basic": {"advancedMaterial": {"class": "Lintra4_MaterialEx",
            "basic": {"specificTranspMaterialsValue": [50, 150]}}}}],
        "renderElements": [{"class": "Lintra4_MtlRenderElement", "output": "m.png",
          "Lintra4 Material render element parameters": {"matID": 99}}],
        "effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
          "references": [{"index": "brush", "basic": {"size": 2000, "color": [255, 0.5, 0]}},
                         {"index": "brush_Hidden", "basic": {"size": 50, "color": [1, 0, 0]}}]}]}}]})"),
                          "/scenes", "/pictures");
    const std::vector<std::string> expected = {
        "materials[0].basic.advancedMaterial.basic.specificTranspMaterialsValue: entry 1: 150 is "
        "outside 0 to 100; set to 100",
        "renderElements[0].Lintra4 Material render element parameters.matID: 99 is outside 0 to "
        "15; set to 15",
        "effects[0].main.linesets[0].references[0].basic.size: 2000 is outside 0.001 to 100; set "
        "to 100",
        "effects[0].main.linesets[0].references[0].basic.color: [255, 0.5, 0] is outside 0 to 1, "
        "the range of a colour; it renders as [1, 0.5, 0]",
        "modifiers[0].main.faces[2]: 12 is not one of the 12 triangles of \"Box\"; it selects "
        "nothing there"};
    std::vector<std::string> said = objects.Warnings();
    std::sort(said.begin(), said.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(said, sorted);
}

// A choice outside its list has no nearest choice: the description is at fault.
TEST_F(PluginObjectsTest, AChoiceOutsideItsListIsAFault) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"effects": [{"class": "Lintra4_Fileout", "lintra4_fileout": {"fileType": 2}}]})",
         "effects[0].lintra4_fileout.fileType: must be one of 0 to 1"},
        {R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [{"class": "Lintra4_Lineset",
             "references": [{"index": "brush", "basic": {"blend": 99}}]}]}}]})",
         "effects[0].main.linesets[0].references[0].basic.blend: must be one of 0 to 15"},
    };
    for (const Case& c : cases)
        ExpectRefused(c.text, c.message);
}

// A line set makes its own brushes and reductions; entries without "class" reach them by
// number or by name.
TEST_F(PluginObjectsTest, ReferencesWithoutAClassEditTheObjectInPlace) {
    ObjectBuilder builder;
    ReferenceTarget* fresh = builder.Build(json::parse(R"({"class": "Lintra4_Lineset"})"), "fresh");
    ReferenceTarget* lineset = builder.Build(json::parse(R"({"class": "Lintra4_Lineset",
        "references": [{"index": "sizeReduction_Hidden", "basic": {"start": 12}},
                       {"index": 18, "basic": {"end": 34}}]})"),
                                             "l");
    IParamBlock2* hiddenSize = Block(lineset->GetReference(19 + 11), L"basic");
    EXPECT_EQ(hiddenSize->GetFloat(Id(hiddenSize, L"start")), 12.0f);
    IParamBlock2* visibleAlpha = Block(lineset->GetReference(18), L"basic");
    EXPECT_EQ(visibleAlpha->GetFloat(Id(visibleAlpha, L"end")), 34.0f);
    // The edits reach no other reference.
    IParamBlock2* visibleSize = Block(lineset->GetReference(17), L"basic");
    IParamBlock2* freshSize = Block(fresh->GetReference(17), L"basic");
    EXPECT_EQ(visibleSize->GetFloat(Id(visibleSize, L"start")),
              freshSize->GetFloat(Id(freshSize, L"start")));
}

// The brushes a line set makes, and the detail each brush makes, take edits through the
// "detail" parameter; a reduction curve takes its points as straight lines.
TEST_F(PluginObjectsTest, EditsReachALinesetsBrushesAndTheirDetails) {
    ObjectBuilder builder;
    ReferenceTarget* lineset = builder.Build(json::parse(R"({"class": "Lintra4_Lineset",
        "references": [
          {"index": "brush_Hidden", "basic": {"size": 3,
            "detail": {"stroke": {"strokeStyle": 1},
                       "references": [{"index": 6, "points": [[0, 1], [0.25, 0.5], [1, 0]]}]}}},
          {"index": "brushIntersection", "basic": {"color": [1, 0, 0]}}]})"),
                                             "l");
    ReferenceTarget* hidden = lineset->GetReference(19);
    ReferenceTarget* isect = lineset->GetReference(6 + 3);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(isect, nullptr);
    IParamBlock2* hiddenBasic = Block(hidden, L"basic");
    EXPECT_EQ(hiddenBasic->GetFloat(Id(hiddenBasic, L"size")), 3.0f);
    IParamBlock2* isectBasic = Block(isect, L"basic");
    EXPECT_EQ(isectBasic->GetColor(Id(isectBasic, L"color")), Color(1, 0, 0));
    // Only the named brushes changed.
    IParamBlock2* mainBasic = Block(lineset->GetReference(6), L"basic");
    EXPECT_EQ(mainBasic->GetColor(Id(mainBasic, L"color")), Color(0, 0, 0));
    EXPECT_NE(mainBasic->GetFloat(Id(mainBasic, L"size")), 3.0f);

    ReferenceTarget* detail = hiddenBasic->GetReferenceTarget(Id(hiddenBasic, L"detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail, hidden->GetReference(1));
    IParamBlock2* stroke = Block(detail, L"stroke");
    EXPECT_EQ(stroke->GetInt(Id(stroke, L"strokeStyle")), 1);
    auto* curves = dynamic_cast<ICurveCtl*>(detail->GetReference(6));
    ASSERT_NE(curves, nullptr);
    ICurve* curve = curves->GetControlCurve(0);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->GetNumPts(), 3);
    EXPECT_EQ(curve->GetPoint(0, 1).p, Point2(0.25f, 0.5f));
    // Corners: straight lines between the points.
    Interval valid = FOREVER;
    EXPECT_NEAR(curve->GetValue(0, 0.125f, valid, FALSE), 0.75f, 1e-4f);
    EXPECT_NEAR(curve->GetValue(0, 0.625f, valid, FALSE), 0.25f, 1e-4f);
}

// A line settings file as the plug-in writes one, cut to a few keys: keys it leaves out
// keep the line set's values.
std::string LinesetFile() {
    auto ids = [](const char* name) {
        ClassDesc* cd = FindClassByName(name);
        EXPECT_NE(cd, nullptr) << name;
        if (!cd) return std::string();
        return "SClass_ID = " + std::to_string(cd->SuperClassID()) +
               "\nClass_ID = " + std::to_string(cd->ClassID().PartA()) + " " +
               std::to_string(cd->ClassID().PartB()) + "\n";
    };
    return "[Params]\nNumInstance = 3\n[Instance0]\n" + ids("Lintra4_Lineset") +
           "SubInstance6 = 1\n[Instance0 PB0]\nname = From a file\nID = 6\n[Instance1]\n" +
           ids("Lintra4_Brush") + "SubInstance1 = 2\n[Instance1 PB0]\nsize = 4.5\n" +
           "[Instance2]\n" + ids("Lintra4_BrushDetail") + "[Instance2 PB1]\nstrokeStyle = 1\n";
}

TEST_F(PluginObjectsTest, ALinesetLoadsFromASettingsFileBeforeTheRestOfItsDescription) {
    const std::filesystem::path folder = Root() / "scenes";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "outlines.ln4") << LinesetFile();
    ObjectBuilder builder(folder);
    ReferenceTarget* lineset = builder.Build(json::parse(R"({"class": "Lintra4_Lineset",
        "file": "outlines.ln4", "main": {"ID": 2}})"),
                                             "l");
    IParamBlock2* main = Block(lineset, L"main");
    EXPECT_STREQ(main->GetStr(Id(main, L"name")), L"From a file");
    EXPECT_EQ(main->GetInt(Id(main, L"ID")), 2);  // the description has the last word
    EXPECT_STREQ(main->GetStr(Id(main, L"load")), L"");
    IParamBlock2* brush = Block(lineset->GetReference(6), L"basic");
    EXPECT_EQ(brush->GetFloat(Id(brush, L"size")), 4.5f);
    IParamBlock2* stroke = Block(brush->GetReferenceTarget(Id(brush, L"detail")), L"stroke");
    EXPECT_EQ(stroke->GetInt(Id(stroke, L"strokeStyle")), 1);
    // The copy the plug-in read is gone again.
    const std::filesystem::path temp = host::MapPath(L"C:\\Windows\\Temp");
    EXPECT_TRUE(!std::filesystem::exists(temp) || std::filesystem::is_empty(temp));
}

TEST_F(PluginObjectsTest, ASettingsFileThatCannotBeReadIsAFault) {
    const std::filesystem::path folder = Root() / "scenes";
    std::filesystem::create_directories(folder / "folder.ln4");
    std::ofstream(folder / "big.ln4") << LinesetFile();
    std::filesystem::resize_file(folder / "big.ln4", SettingsFileMaxBytes + 1);
    // Files that read but hold no line set's settings.
    std::ofstream(folder / "empty.ln4").flush();
    std::ofstream(folder / "bytes.ln4", std::ios::binary) << std::string("\x01\xff\x00[\x7f", 5);
    std::ofstream(folder / "text.ln4") << "Just some words.\n";
    std::ofstream(folder / "scene.ln4") << R"({"demo": true})";
    std::string brushFile = LinesetFile();
    brushFile.replace(brushFile.find("[Instance1]"), 11, "[Instance9]");
    brushFile.replace(brushFile.find("[Instance0]"), 11, "[Instance1]");
    std::ofstream(folder / "brush.ln4") << brushFile;
    // The detail names the brush that holds it, and a brush names itself.
    std::ofstream(folder / "loop.ln4") << LinesetFile() + "[Instance2]\nSubInstance0 = 1\n";
    std::string selfLoop = LinesetFile();
    selfLoop.replace(selfLoop.find("SubInstance1 = 2"), 16, "SubInstance1 = 1");
    std::ofstream(folder / "self.ln4") << selfLoop;
    std::string noCount = LinesetFile();
    noCount.replace(noCount.find("NumInstance = 3"), 15, "NumInstance = 0");
    std::ofstream(folder / "nocount.ln4") << noCount;
    const std::string at = "effects[0].main.linesets[0].file: ";
    const std::pair<const char*, std::string> cases[] = {
        {R"("file": "none.ln4")",
         at + "cannot read \"" + (folder / "none.ln4").string() + "\": no such file"},
        {R"("file": "folder.ln4")",
         at + "cannot read \"" + (folder / "folder.ln4").string() + "\": is a folder, not a file"},
        {R"("file": "big.ln4")",
         at + "cannot read \"" + (folder / "big.ln4").string() + "\": is larger than 4 MiB"},
        {R"("file": "empty.ln4")", at + "\"" + (folder / "empty.ln4").string() +
                                       "\" is not a Lintra 4 Line Set settings file"},
        {R"("file": "bytes.ln4")", at + "\"" + (folder / "bytes.ln4").string() +
                                       "\" is not a Lintra 4 Line Set settings file"},
        {R"("file": "text.ln4")", at + "\"" + (folder / "text.ln4").string() +
                                      "\" is not a Lintra 4 Line Set settings file"},
        {R"("file": "scene.ln4")", at + "\"" + (folder / "scene.ln4").string() +
                                       "\" is not a Lintra 4 Line Set settings file"},
        {R"("file": "brush.ln4")", at + "\"" + (folder / "brush.ln4").string() +
                                       "\" is not a Lintra 4 Line Set settings file"},
        {R"("file": "nocount.ln4")", at + "\"" + (folder / "nocount.ln4").string() +
                                         "\" is not a Lintra 4 Line Set settings file"},
        {R"("file": "loop.ln4")",
         at + "\"" + (folder / "loop.ln4").string() +
             "\" is a damaged settings file: its SubInstance entries loop (Instance1 -> "
             "Instance2 -> Instance1)"},
        {R"("file": "self.ln4")",
         at + "\"" + (folder / "self.ln4").string() +
             "\" is a damaged settings file: its SubInstance entries loop (Instance1 -> "
             "Instance1)"},
        {R"("file": 4)", at + "must name a settings file"},
        {R"("file": "")", at + "must name a settings file"},
        // The line set's own "load" parameter reads the same way.
        {R"("main": {"load": "none.ln4"})",
         "effects[0].main.linesets[0].main.load: cannot read \"" + (folder / "none.ln4").string() +
             "\": no such file"},
        {R"("main": {"load": "scene.ln4"})", "effects[0].main.linesets[0].main.load: \"" +
                                                 (folder / "scene.ln4").string() +
                                                 "\" is not a Lintra 4 Line Set settings file"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        const std::string text =
            std::string(R"({"effects": [{"class": "Lintra4_Line", "main": {"linesets": [)") +
            R"({"class": "Lintra4_Lineset", )" + file + "}]}}]}";
        try {
            PluginObjects objects(json::parse(text), folder);
            ADD_FAILURE() << "accepted";
        } catch (const DescriptionFault& fault) {
            EXPECT_EQ(fault.Text(), message);
        }
    }
    try {
        PluginObjects objects(json::parse(R"({"effects": [{"class": "Lintra4_Line",
            "file": "outlines.ln4"}]})"),
                              folder);
        ADD_FAILURE() << "accepted";
    } catch (const DescriptionFault& fault) {
        EXPECT_EQ(fault.Text(), "effects[0].file: the object loads no settings file");
    }
}

TEST_F(PluginObjectsTest, MaterialsGoOntoNodesOrInPlaceOfANamedMaterial) {
    Mtl* side = demo.twoMaterials->GetMtl()->GetSubMtl(0);
    Mtl* sphereMtl = demo.sphere->GetMtl();
    Place(R"({"materials": [
        {"class": "Lintra4_Material", "nodes": ["Box"],
         "basic": {"hiColor": [1, 0.5, 0], "lineFunctionsMaterial": {"class": "Lintra4_MaterialLine",
                   "basic": {"maskingOffObjects": ["Sphere"]}}}},
        {"class": "Lintra4_Material", "replace": "Side"}]})");
    Mtl* boxMtl = demo.box->GetMtl();
    ASSERT_NE(boxMtl, nullptr);
    EXPECT_EQ(boxMtl->ClassID(), FindClassByName("Lintra4_Material")->ClassID());
    IParamBlock2* basic = Block(boxMtl, L"basic");
    EXPECT_EQ(basic->GetColor(Id(basic, L"hiColor")), Color(1, 0.5f, 0));
    auto* lineMtl = basic->GetReferenceTarget(Id(basic, L"lineFunctionsMaterial"), 0, 0);
    ASSERT_NE(lineMtl, nullptr);
    IParamBlock2* line = Block(lineMtl, L"basic");
    EXPECT_EQ(line->GetReferenceTarget(Id(line, L"maskingOffObjects"), 0, 0), demo.sphere);

    Mtl* replaced = demo.twoMaterials->GetMtl()->GetSubMtl(0);
    EXPECT_NE(replaced, side);
    EXPECT_EQ(replaced->ClassID(), FindClassByName("Lintra4_Material")->ClassID());
    EXPECT_EQ(demo.sphere->GetMtl(), sphereMtl);
}

// A toon material's zones are a table of nested objects in order; its advanced settings
// are edited in place or replaced where they sit.
TEST_F(PluginObjectsTest, AToonMaterialTakesItsZonesAndAdvancedSettings) {
    Place(R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
        "basic": {"hiLevel": 80, "zones": [
          {"class": "Lintra4_Zone", "basic": {"posMin": 0, "posMax": 30, "color": [0.2, 0.1, 0.4]}},
          {"class": "Lintra4_Zone", "basic": {"posMin": 30, "posMax": 70, "ID": 3, "blendMode": 3}},
          {"class": "Lintra4_Zone", "basic": {"posMin": 70, "posMax": 100}}],
          "advancedMaterial": {"basic": {"sblendEnable": true, "sblendColor": [0, 0, 0.5]}}}}]})");
    Mtl* toon = demo.box->GetMtl();
    ASSERT_NE(toon, nullptr);
    EXPECT_EQ(toon->ClassID(), FindClassByName("Lintra4_Material")->ClassID());
    IParamBlock2* basic = Block(toon, L"basic");
    EXPECT_EQ(basic->GetInt(Id(basic, L"hiLevel")), 80);
    const ParamID zones = Id(basic, L"zones");
    ASSERT_EQ(basic->Count(zones), 3);
    struct Expected {
        float posMin, posMax;
        int id, blendMode;
    };
    const Expected expected[] = {{0, 30, 1, 0}, {30, 70, 3, 3}, {70, 100, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ReferenceTarget* zone = basic->GetReferenceTarget(zones, 0, i);
        ASSERT_NE(zone, nullptr);
        IParamBlock2* zoneBlock = Block(zone, L"basic");
        EXPECT_EQ(zoneBlock->GetFloat(Id(zoneBlock, L"posMin")), expected[i].posMin);
        EXPECT_EQ(zoneBlock->GetFloat(Id(zoneBlock, L"posMax")), expected[i].posMax);
        EXPECT_EQ(zoneBlock->GetInt(Id(zoneBlock, L"ID")), expected[i].id);
        EXPECT_EQ(zoneBlock->GetInt(Id(zoneBlock, L"blendMode")), expected[i].blendMode);
    }
    IParamBlock2* first = Block(basic->GetReferenceTarget(zones, 0, 0), L"basic");
    EXPECT_EQ(Color(first->GetColor(Id(first, L"color"))), Color(0.2f, 0.1f, 0.4f));

    // The advanced settings the material made, edited in place, then replaced in their
    // slot by name.
    Mtl* settings = toon->GetSubMtl(1);
    ASSERT_NE(settings, nullptr);
    IParamBlock2* advanced = Block(settings, L"basic");
    EXPECT_EQ(advanced->GetInt(Id(advanced, L"sblendEnable")), 1);
    EXPECT_EQ(Color(advanced->GetColor(Id(advanced, L"sblendColor"))), Color(0, 0, 0.5f));
    settings->SetName(L"Settings");
    Place(R"({"materials": [{"class": "Lintra4_MaterialEx", "replace": "Settings"}]})");
    EXPECT_NE(toon->GetSubMtl(1), settings);
    EXPECT_EQ(toon->GetSubMtl(1)->ClassID(), FindClassByName("Lintra4_MaterialEx")->ClassID());
}

// A toon material takes 1 to 200 zones: it keeps at most 200, and without any every sample
// is transparent.
TEST_F(PluginObjectsTest, AToonMaterialTakesOneToTwoHundredZones) {
    struct Case {
        int zones;
        const char* message;
    };
    const Case cases[] = {
        {201, "materials[0].basic.zones: \"basic.zones\" takes at most 200 entries"},
        {0,
         "materials[0].basic.zones: must not be empty: the object is made with entries here and "
         "does not work without them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zones);
        json zones = json::array();
        for (int i = 0; i < c.zones; ++i)
            zones.push_back({{"class", "Lintra4_Zone"}});
        json description = json::parse(R"({"materials": [{"class": "Lintra4_Material",
            "nodes": ["Box"], "basic": {}}]})");
        description["materials"][0]["basic"]["zones"] = zones;
        ExpectRefused(description.dump(), c.message);
    }
}

TEST_F(PluginObjectsTest, AReflectionLineMapGoesIntoAToonMaterialsReflectionSlot) {
    Place(R"({"materials": [{"class": "Lintra4_Material", "nodes": ["Box"],
        "basic": {"reflecEnable": true, "reflecMap": {"class": "Lintra4_RefMap",
          "basic": {"sizeScale": 150, "edgeWireEnable": false},
          "color_mod": {"colorRangeEnable": true, "colorRangeR": 20}}}},
      {"class": "Lintra4_Material", "nodes": ["Sphere"],
        "basic": {"reflecMap": {"class": "Lintra4_RefMap", "basic": {"baseMap": null}}}}]})");
    IParamBlock2* toon = Block(demo.box->GetMtl(), L"basic");
    ReferenceTarget* map = toon->GetReferenceTarget(Id(toon, L"reflecMap"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->ClassID(), FindClassByName("Lintra4_RefMap")->ClassID());
    IParamBlock2* basic = Block(map, L"basic");
    EXPECT_EQ(basic->GetFloat(Id(basic, L"sizeScale")), 150.0f);
    EXPECT_EQ(basic->GetInt(Id(basic, L"edgeWireEnable")), 0);
    IParamBlock2* range = Block(map, L"color_mod");
    EXPECT_EQ(range->GetInt(Id(range, L"colorRangeEnable")), 1);
    EXPECT_EQ(range->GetFloat(Id(range, L"colorRangeR")), 20.0f);
    // A new map wraps the host's Reflect/Refract map; null clears it.
    ReferenceTarget* base = basic->GetReferenceTarget(Id(basic, L"baseMap"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->ClassID(), Class_ID(0x260, 0));
    IParamBlock2* sphereToon = Block(demo.sphere->GetMtl(), L"basic");
    IParamBlock2* cleared =
        Block(sphereToon->GetReferenceTarget(Id(sphereToon, L"reflecMap")), L"basic");
    EXPECT_EQ(cleared->GetReferenceTarget(Id(cleared, L"baseMap")), nullptr);
}

// Relative outputs go beside the run's picture, never beside the description, where they
// would overwrite what is kept with it.
TEST_F(PluginObjectsTest, ElementsJoinTheManagerWithTheirFiles) {
    const std::vector<ElementOutput> outputs = Place(R"({"renderElements": [
        {"class": "Lintra4_LineRenderElement", "output": "lines.png"},
        {"class": "Lintra4_LineRenderElement", "output": "/elsewhere/more.png"}]})");
    ASSERT_EQ(host::RenderElementManager()->NumRenderElements(), 2);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].index, 0);
    EXPECT_EQ(outputs[0].png, std::filesystem::path("/pictures/lines.png"));
    EXPECT_EQ(outputs[1].index, 1);
    EXPECT_EQ(outputs[1].png, std::filesystem::path("/elsewhere/more.png"));
}

TEST_F(PluginObjectsTest, LineElementFiltersAreSetByParameterName) {
    Place(R"({"renderElements": [{"class": "Lintra4_LineRenderElement", "output": "e.png",
        "Lintra4 Line render element parameters": {"visibleLineEnable": false,
          "wireEnable": false, "lineBackgroundColorEnable": true, "lineBackgroundColor": [0, 0, 1],
          "linesetID": [true, false, true, true, true, true, true, true]}}]})");
    IRenderElement* element = host::RenderElementManager()->GetRenderElement(0);
    ASSERT_NE(element, nullptr);
    IParamBlock2* block = element->GetParamBlock(0);
    EXPECT_EQ(block->GetInt(Id(block, L"visibleLineEnable")), 0);
    EXPECT_EQ(block->GetInt(Id(block, L"hiddenLineEnable")), 1);
    EXPECT_EQ(block->GetInt(Id(block, L"wireEnable")), 0);
    EXPECT_EQ(Color(block->GetColor(Id(block, L"lineBackgroundColor"))), Color(0, 0, 1));
    ASSERT_EQ(block->Count(Id(block, L"linesetID")), 8);
    EXPECT_EQ(block->GetInt(Id(block, L"linesetID"), 0, 1), 0);
    EXPECT_EQ(block->GetInt(Id(block, L"linesetID"), 0, 2), 1);
    EXPECT_STREQ(element->ElementName(), L"Lintra 4 Line");
}

TEST_F(PluginObjectsTest, ModifiersStackInTheOrderListed) {
    Place(R"({"modifiers": [{"class": "Test_Keep", "nodes": ["Box", "Sphere"]},
                            {"class": "Test_Keep", "nodes": ["Box"]}]})");
    ASSERT_EQ(host::NumModifiers(demo.box), 2);
    ASSERT_EQ(host::NumModifiers(demo.sphere), 1);
    // Index 0 is the top of the stack: the last listed applies last.
    EXPECT_EQ(host::GetModifier(demo.box, 1), host::GetModifier(demo.sphere, 0));
    EXPECT_NE(host::GetModifier(demo.box, 0), host::GetModifier(demo.box, 1));
}

// A helper goes on a node of its own under the root, named as listed or by the helper.
TEST_F(PluginObjectsTest, HelpersGoOnNewNodes) {
    INode* root = GetCOREInterface()->GetRootNode();
    const int children = root->NumberOfChildren();
    Place(R"({"helpers": [{"class": "Lintra4_HelperLineMerge", "name": "Merger"},
                          {"class": "Lintra4_HelperLineMerge"}]})");
    ASSERT_EQ(root->NumberOfChildren(), children + 2);
    auto* named = host::FindNodeByName(L"Merger");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetObjectRef()->ClassID(),
              FindClassByName("Lintra4_HelperLineMerge")->ClassID());
    INode* unnamed = root->GetChildNode(children + 1);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_NE(std::wstring(unnamed->GetName()), L"");
    EXPECT_EQ(unnamed->GetObjectRef()->ClassID(), named->GetObjectRef()->ClassID());
}

TEST_F(PluginObjectsTest, EffectsCanBeLeftOut) {
    PluginObjects objects(json::parse(R"({"effects": [{"class": "Lintra4_Line"}],
        "renderElements": [{"class": "Lintra4_LineRenderElement", "output": "e.png"}]})"),
                          "/scenes");
    EXPECT_TRUE(objects.ListsEffects());
    objects.Place(false);
    EXPECT_EQ(GetCOREInterface()->NumEffects(), 0);
    EXPECT_EQ(host::RenderElementManager()->NumRenderElements(), 1);
}

TEST_F(PluginObjectsTest, AnEffectListEvenEmptyDecidesTheEffects) {
    EXPECT_TRUE(PluginObjects(json::parse(R"({"effects": []})"), "/").ListsEffects());
    EXPECT_FALSE(PluginObjects(json::parse(R"({"demo": true})"), "/").ListsEffects());
}

TEST_F(PluginObjectsTest, LinesetOptionsBecomeTheSameDescription) {
    std::string error;
    LineSetup setup;
    setup.linesets.push_back(*ParseLinesetRequest("name=Out;objects=Box;visible=outline", error));
    setup.lineSizeType = 0;
    const json effect = LineEffectDescription(setup);
    EXPECT_EQ(effect["class"], "Lintra4_Line");
    EXPECT_EQ(effect["main"]["lineSizeType"], 0);
    const json& lineset = effect["main"]["linesets"][0];
    EXPECT_EQ(lineset["class"], "Lintra4_Lineset");
    EXPECT_EQ(lineset["main"]["name"], "Out");
    EXPECT_EQ(lineset["main"]["objects"], json::array({"Box"}));
    EXPECT_EQ(lineset["edgeVisible"]["edgeOutlineVisible"], true);
    EXPECT_EQ(lineset["edgeVisible"]["edgeIsectVisible"], false);
    EXPECT_FALSE(lineset.contains("edgeHidden"));

    ASSERT_EQ(AddLineEffect(setup, error), LineSetupResult::Added) << error;
    EXPECT_EQ(GetCOREInterface()->NumEffects(), 1);
}

TEST_F(PluginObjectsTest, LinesetWithAnUnknownNameAddsNoEffect) {
    std::string error;
    LineSetup setup;
    setup.linesets.push_back(*ParseLinesetRequest("objects=Box,Teapot", error));
    EXPECT_EQ(AddLineEffect(setup, error), LineSetupResult::UnknownName);
    EXPECT_EQ(error, "--lineset: the scene has no object named \"Teapot\"");
    EXPECT_EQ(GetCOREInterface()->NumEffects(), 0);
}

}  // namespace
}  // namespace lintrahost
