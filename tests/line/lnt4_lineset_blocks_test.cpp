#include "line/lnt4_lineset_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "frame/language.h"
#include "frame/lnt4_user_defined.h"
#include "frame/module_seams.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_range.h"
#include "host/scene/inode.h"
#include "line/lnt4_line_reduction.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_mtl_line.h"
#include "tests/line/line_effect_test_support.h"

namespace {

using linesettest::Owned;

// A declared range; none is {0, 0}.
struct Limits {
    double low = 0.0;
    double high = 0.0;
    bool operator==(const Limits&) const = default;
};

Limits LimitsOf(const ParamDef& def) {
    const std::optional<host::StoredRange> r = host::DeclaredRange(def);
    return r ? Limits{r->low, r->high} : Limits{};
}

// One parameter as the stored format has it.
struct Expected {
    int id;
    const wchar_t* name;
    ParamType2 type;
    bool animatable;
    std::variant<int, float, Color, const wchar_t*, std::monostate> value;
    Limits range;
    int label;
    std::vector<int> controls;
};

using Table = std::vector<Expected>;

constexpr Color Black(0.0f, 0.0f, 0.0f);
constexpr Color Grey(68.0f / 255.0f, 68.0f / 255.0f, 68.0f / 255.0f);
const std::monostate None;

// Checks declaration order, ids, names, types, flags, ranges, labels, controls, and the
// value a new block holds.
void ExpectBlock(IParamBlock2* block, const Table& table) {
    ASSERT_NE(block, nullptr);
    ParamBlockDesc2* desc = block->GetDesc();
    ASSERT_EQ(desc->Count(), static_cast<int>(table.size()));
    for (int i = 0; i < desc->Count(); ++i) {
        const Expected& e = table[static_cast<std::size_t>(i)];
        const ParamDef* def = desc->GetParamDefByIndex(i);
        SCOPED_TRACE(testing::Message() << "parameter " << i);
        EXPECT_EQ(def->ID, e.id);
        EXPECT_STREQ(def->int_name, e.name);
        EXPECT_EQ(def->type, e.type);
        EXPECT_EQ((def->flags & P_ANIMATABLE) != 0, e.animatable);
        EXPECT_EQ(LimitsOf(*def), e.range);
        EXPECT_EQ(def->local_name, e.label);
        EXPECT_EQ(def->ctrl_IDs, e.controls);
        const ParamID id = static_cast<ParamID>(e.id);
        if (auto* v = std::get_if<int>(&e.value)) {
            EXPECT_EQ(block->GetInt(id), *v);
        }
        if (auto* v = std::get_if<float>(&e.value)) {
            EXPECT_FLOAT_EQ(block->GetFloat(id), *v);
        }
        if (auto* v = std::get_if<Color>(&e.value)) {
            const Color c = block->GetColor(id);
            EXPECT_FLOAT_EQ(c.r, v->r);
            EXPECT_FLOAT_EQ(c.g, v->g);
            EXPECT_FLOAT_EQ(c.b, v->b);
        }
        if (auto* v = std::get_if<const wchar_t*>(&e.value)) {
            const wchar_t* s = block->GetStr(id);
            EXPECT_STREQ(s ? s : L"", *v);
        }
        // Labels are unmapped strings, so users see parameter names in every language.
        EXPECT_NE(GetString(e.label), nullptr);
    }
}

Table EdgeTable(const std::wstring& suffix, bool hidden, std::vector<std::wstring>& names) {
    struct Row {
        int id;
        const wchar_t* name;
        int visibleDefault;  // -1: a float parameter
        int label;
        std::vector<int> controls;
    };
    const std::vector<Row> rows = {
        {0, L"edgeOutline", 1, 1220, {1053}},
        {20, L"openEdgeOutline", 1, 1239, {1045}},
        {22, L"groupOutline", 0, 1241, {1060}},
        {1, L"edgeObject", 1, 1221, {1048}},
        {21, L"openEdgeObject", 1, 1240, {1046}},
        {2, L"edgeIsect", 1, 1222, {1052}},
        {19, L"edgeSelfIsect", 1, 1238, {1044}},
        {3, L"edgeSmooth", 1, 1223, {1049}},
        {4, L"edgeMatID", 1, 1224, {1051}},
        {5, L"edgeNormal", 0, 1225, {1050}},
        {6, L"edgeNormalMax", -1, 1226, {1054, 1055}},
        {7, L"edgeNormalMin", -1, 1227, {1056, 1057}},
        {15, L"edgeWire", 0, 1228, {1058}},
        {17, L"edgeSel", 1, 1236, {1059}},
        {9, L"specificOutlineEnable", 0, 1229, {1124}},
        {10, L"specificObjectEnable", 0, 1230, {1119}},
        {11, L"specificIsectEnable", 0, 1231, {1123}},
        {12, L"specificSmoothEnable", 0, 1232, {1122}},
        {13, L"specificMatIDEnable", 0, 1233, {1121}},
        {14, L"specificNormalEnable", 0, 1234, {1120}},
        {16, L"specificWireEnable", 0, 1235, {1125}},
        {18, L"specificSelEnable", 0, 1237, {1126}},
    };
    const std::vector<int> kindSwitches = {0, 1, 2, 3, 4, 5, 15, 17};
    names.clear();
    names.reserve(rows.size());
    Table table;
    for (const Row& row : rows) {
        names.push_back(row.name + suffix);
        const bool kind =
            std::find(kindSwitches.begin(), kindSwitches.end(), row.id) != kindSwitches.end();
        if (row.visibleDefault < 0) {
            table.push_back({row.id, names.back().c_str(), TYPE_FLOAT, true,
                             row.id == 6 ? 180.0f : 45.0f, Limits{0.0, 180.0}, row.label,
                             row.controls});
        } else {
            table.push_back({row.id, names.back().c_str(), TYPE_BOOL, true,
                             hidden && kind ? 0 : row.visibleDefault, Limits{}, row.label,
                             row.controls});
        }
    }
    return table;
}

class BlockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { linesettest::EnsurePluginLoaded(); }
};

TEST_F(BlockTest, LinesetBlocksMatchTheStoredFormat) {
    Owned<Lnt4Lineset> lineset(static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE)));
    ASSERT_TRUE(lineset);
    const wchar_t* blockNames[] = {L"main",       L"dampRoll",    L"edgeVisible",
                                   L"edgeHidden", L"dampVisible", L"dampHidden"};
    for (short id = 0; id < 6; ++id) {
        IParamBlock2* block = lineset->GetParamBlockByID(id);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(lineset->GetParamBlock(id), block);
        EXPECT_STREQ(block->GetDesc()->int_name, blockNames[id]);
        EXPECT_EQ(block->GetDesc()->ref_no, id);
        EXPECT_NE(block->GetDesc()->flags & P_AUTO_CONSTRUCT, 0);
        EXPECT_EQ(block->GetDesc()->flags & P_AUTO_UI, 0);
    }

    ExpectBlock(lineset->GetParamBlockByID(0),
                {
                    {0, L"name", TYPE_STRING, false, L"New Lineset", {}, 1210, {1044}},
                    {1, L"objects", TYPE_INODE_TAB, false, None, {}, 1211, {}},
                    {3, L"mtls", TYPE_MTL_TAB, false, None, {}, 1212, {}},
                    {2, L"enable", TYPE_BOOL, true, 1, {}, 1213, {1002}},
                    {4, L"weldEdgesBetweenObjects", TYPE_BOOL, true, 0, {}, 1214, {1003}},
                    {5, L"maskHiddenLinesOfOtherLinesets", TYPE_BOOL, true, 0, {}, 1215, {1064}},
                    {6, L"load", TYPE_FILENAME, false, None, {}, 1217, {1151}},
                    {7, L"save", TYPE_FILENAME, false, None, {}, 1218, {1045}},
                    {8, L"ID", TYPE_INT, false, 1, Limits{1, 8}, 1216, {1059, 1060}},
                });
    EXPECT_EQ(lineset->GetParamBlockByID(1)->GetDesc()->Count(), 0);

    std::vector<std::wstring> names;
    ExpectBlock(lineset->GetParamBlockByID(2), EdgeTable(L"Visible", false, names));
    ExpectBlock(lineset->GetParamBlockByID(3), EdgeTable(L"Hidden", true, names));
    for (const auto& [id, suffix] : {std::pair{4, L"Visible"}, std::pair{5, L"Hidden"}}) {
        const std::wstring size = std::wstring(L"sizeReductionEnable") + suffix;
        const std::wstring alpha = std::wstring(L"alphaReductionEnable") + suffix;
        ExpectBlock(lineset->GetParamBlockByID(static_cast<short>(id)),
                    {
                        {0, size.c_str(), TYPE_BOOL, true, 0, {}, 1242, {1064}},
                        {5, alpha.c_str(), TYPE_BOOL, true, 0, {}, 1247, {1065}},
                    });
    }
}

TEST_F(BlockTest, MainBlockFlagsAndFileButtons) {
    const ParamBlockDesc2* main = GetLnt4LinesetDesc()->GetParamBlockDescByID(0);
    ASSERT_NE(main, nullptr);
    for (ParamID list : {lineset_objects, lineset_mtls}) {
        EXPECT_TRUE(main->GetParamDef(list)->flags & P_VARIABLE_SIZE);
        EXPECT_NE(main->GetParamDef(list)->accessor, nullptr);
    }
    const ParamDef* load = main->GetParamDef(lineset_load);
    const ParamDef* save = main->GetParamDef(lineset_save);
    EXPECT_EQ(host::ControlOf(*load), host::ParamControl::FileOpenButton);
    EXPECT_EQ(host::ControlOf(*save), host::ParamControl::FileSaveButton);
    EXPECT_EQ(load->file_types, 11295);
    EXPECT_EQ(load->caption, 11296);
    EXPECT_EQ(save->caption, 11297);
    EXPECT_STREQ(GetString(11295), L"Lintra 4 Line Settings(*.ln4)|*.ln4|");
    EXPECT_NE(load->accessor, nullptr);
}

TEST_F(BlockTest, SuffixRecordRenamesAndRestores) {
    ParamBlockDesc2 desc(7, L"probe", 0, nullptr, 0, 0, L"a", TYPE_BOOL, 0, 0, p_end, 3, L"bee",
                         TYPE_FLOAT, 0, 0, p_end, p_end);
    {
        ParamNameSuffix rename(&desc, L"Hidden");
        EXPECT_STREQ(desc.GetParamDef(0)->int_name, L"aHidden");
        EXPECT_STREQ(desc.GetParamDef(3)->int_name, L"beeHidden");
        ParamNameSuffix none(&desc, nullptr);  // a missing suffix changes nothing
        EXPECT_STREQ(desc.GetParamDef(3)->int_name, L"beeHidden");
    }
    EXPECT_STREQ(desc.GetParamDef(0)->int_name, L"a");
    EXPECT_STREQ(desc.GetParamDef(3)->int_name, L"bee");
}

TEST_F(BlockTest, ReductionBlock) {
    Owned<Lnt4LineReduction> reduction(
        static_cast<Lnt4LineReduction*>(GetLnt4LineReductionDesc()->Create(FALSE)));
    IParamBlock2* block = reduction->GetParamBlockByID(0);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block->GetDesc()->int_name, L"basic");
    const Limits distance{1.0, 1000000.0};
    ExpectBlock(block, {
                           {0, L"start", TYPE_WORLD, true, 100.0f, distance, 1510, {1071, 1072}},
                           {1, L"end", TYPE_WORLD, true, 1000.0f, distance, 1511, {1073, 1074}},
                           {2, L"objectEnable", TYPE_BOOL, true, 0, {}, 1512, {1149}},
                           {3, L"objectNode", TYPE_INODE, false, None, {}, 1513, {1150}},
                       });
    EXPECT_EQ(block->GetINode(reduction_objectNode), nullptr);
    const auto settings = reduction->ToReductionSettings(0);
    EXPECT_FLOAT_EQ(settings->start, 100.0f);
    EXPECT_FLOAT_EQ(settings->end, 1000.0f);
}

TEST_F(BlockTest, LineFunctionsMaterialBlock) {
    Owned<Lnt4MtlLine> mtl(static_cast<Lnt4MtlLine*>(GetLnt4MtlLineDesc()->Create(FALSE)));
    IParamBlock2* block = mtl->GetParamBlockByID(0);
    ASSERT_NE(block, nullptr);
    const ParamBlockDesc2* desc = block->GetDesc();
    EXPECT_STREQ(desc->int_name, L"basic");
    EXPECT_NE(desc->flags & P_AUTO_UI, 0);
    EXPECT_EQ(desc->dlg_template, 9120);
    EXPECT_EQ(desc->title, 10301);
    const Limits pct{0.0, 100.0};
    ExpectBlock(block,
                {
                    {0, L"isectDisable", TYPE_BOOL, true, 0, {}, 310, {1061}},
                    {1, L"maskingDisable", TYPE_BOOL, true, 0, {}, 311, {1062}},
                    {2, L"maskingOffTargetsEnable", TYPE_BOOL, true, 0, {}, 312, {1063}},
                    {3, L"maskHiddenLinesTargetsEnable", TYPE_BOOL, true, 0, {}, 313, {1064}},
                    {4, L"replaceEnableOutline", TYPE_BOOL, true, 0, {}, 320, {1115}},
                    {5, L"replaceEnableObject", TYPE_BOOL, true, 0, {}, 321, {1049}},
                    {6, L"replaceEnableIsect", TYPE_BOOL, true, 0, {}, 322, {1116}},
                    {7, L"replaceEnableSmooth", TYPE_BOOL, true, 0, {}, 323, {1050}},
                    {8, L"replaceEnableMatid", TYPE_BOOL, true, 0, {}, 324, {1117}},
                    {25, L"replaceEnableSel", TYPE_BOOL, true, 0, {}, 327, {1058}},
                    {9, L"replaceEnableNormal", TYPE_BOOL, true, 0, {}, 325, {1054}},
                    {22, L"replaceEnableWire", TYPE_BOOL, true, 0, {}, 326, {1057}},
                    {10, L"replaceColorOutline", TYPE_RGBA, true, Black, {}, 330, {1107}},
                    {11, L"replaceColorObject", TYPE_RGBA, true, Black, {}, 331, {1108}},
                    {12, L"replaceColorISect", TYPE_RGBA, true, Black, {}, 332, {1109}},
                    {13, L"replaceColorSmooth", TYPE_RGBA, true, Black, {}, 333, {1110}},
                    {14, L"replaceColorMatid", TYPE_RGBA, true, Black, {}, 334, {1111}},
                    {26, L"replaceColorSel", TYPE_RGBA, true, Black, {}, 337, {1131}},
                    {15, L"replaceColorNormal", TYPE_RGBA, true, Black, {}, 335, {1112}},
                    {23, L"replaceColorWire", TYPE_RGBA, true, Black, {}, 336, {1128}},
                    {16, L"replaceAmountOutline", TYPE_FLOAT, true, 100.0f, pct, 340, {1113, 1114}},
                    {17, L"replaceAmountObject", TYPE_FLOAT, true, 100.0f, pct, 341, {1118, 1119}},
                    {18, L"replaceAmountISect", TYPE_FLOAT, true, 100.0f, pct, 342, {1120, 1121}},
                    {19, L"replaceAmountSmooth", TYPE_FLOAT, true, 100.0f, pct, 343, {1122, 1123}},
                    {20, L"replaceAmountMatid", TYPE_FLOAT, true, 100.0f, pct, 344, {1124, 1125}},
                    {27, L"replaceAmountSel", TYPE_FLOAT, true, 100.0f, pct, 347, {1132, 1133}},
                    {21, L"replaceAmountNormal", TYPE_FLOAT, true, 100.0f, pct, 345, {1126, 1127}},
                    {24, L"replaceAmountWire", TYPE_FLOAT, true, 100.0f, pct, 346, {1129, 1130}},
                    {28, L"maskingOffObjects", TYPE_INODE_TAB, false, None, {}, 348, {}},
                    {29, L"maskingOffMtls", TYPE_MTL_TAB, false, None, {}, 349, {}},
                    {30, L"maskHiddenLinesObjects", TYPE_INODE_TAB, false, None, {}, 350, {}},
                    {31, L"maskHiddenLinesMtls", TYPE_MTL_TAB, false, None, {}, 351, {}},
                });
    for (ParamID table : {28, 29, 30, 31}) {
        EXPECT_EQ(desc->GetParamDef(table)->flags & (P_VARIABLE_SIZE | P_NO_REF),
                  P_VARIABLE_SIZE | P_NO_REF);
        EXPECT_EQ(block->Count(table), 0);
    }
}

TEST_F(BlockTest, UserDefinedBlock) {
    Owned<Lnt4UserDefined> attribute(
        static_cast<Lnt4UserDefined*>(GetLnt4UserDefinedDesc()->Create(FALSE)));
    IParamBlock2* block = attribute->GetParamBlockByID(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetDesc()->dlg_template, 9153);
    EXPECT_EQ(block->GetDesc()->title, 14901);
    ExpectBlock(block, {
                           {0, L"color", TYPE_RGBA, false, Grey, {}, 4910, {1042}},
                           {1, L"comment", TYPE_STRING, false, L"", {}, 4911, {1043}},
                           {2, L"extraName", TYPE_STRING, false, L"", {}, 4912, {}},
                           {3, L"extraVisible", TYPE_BOOL, false, 1, {}, 4913, {}},
                           {4, L"tag", TYPE_STRING, false, L"", {}, 4914, {}},
                           {5, L"tagColor", TYPE_RGBA, false, Grey, {}, 4915, {}},
                       });
    EXPECT_EQ(attribute->SuperClassID(), CUST_ATTRIB_CLASS_ID);
}

}  // namespace
