#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_range.h"
#include "host/pb2/pb_accessor.h"
#include "host/pb2/pb_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

enum : ParamID {
    pDescInt = 0,
    pDescFloat = 1,
    pDescColor = 2,
    pDescName = 3,
    pDescFlag = 4,
    pDescNodes = 5
};

struct NoAccessor : PBAccessor {};
struct NoValidator : PBValidator {
    using PBValidator::Validate;
    BOOL Validate(PB2Value& /*v*/) override { return TRUE; }
};

TEST(ParamBlockDesc2, KeepsTheBlockDeclaration) {
    ParamBlockDesc2 desc(3, L"main", 77, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI | P_VERSION, 4, 1,
                         9147, 13001, 0, 0, nullptr,                    //
                         pDescName, L"name", TYPE_STRING, 0, 0, p_end,  //
                         pDescNodes, L"objects", TYPE_INODE_TAB, 0, P_VARIABLE_SIZE, 1211,
                         p_end,  //
                         pDescInt, L"ID", TYPE_INT, 0, 1216, p_default, 1, p_range, 1, 8, p_ui,
                         TYPE_SPINNER, EDITTYPE_INT, 1059, 1060, 1.0f, p_end,  //
                         p_end);
    EXPECT_EQ(desc.ID, 3);
    EXPECT_STREQ(desc.int_name, L"main");
    EXPECT_EQ(desc.local_name, 77);
    EXPECT_EQ(desc.flags, P_AUTO_CONSTRUCT | P_AUTO_UI | P_VERSION);
    EXPECT_EQ(desc.Version(), 4);
    EXPECT_EQ(desc.ref_no, 1);
    EXPECT_EQ(desc.dlg_template, 9147);
    EXPECT_EQ(desc.title, 13001);
    EXPECT_EQ(desc.cd, nullptr);

    // Declaration order, not id order.
    ASSERT_EQ(desc.Count(), 3);
    EXPECT_EQ(desc.IndextoID(0), pDescName);
    EXPECT_EQ(desc.IndextoID(2), pDescInt);
    EXPECT_EQ(desc.IDtoIndex(pDescNodes), 1);
    EXPECT_EQ(desc.IDtoIndex(42), -1);
    EXPECT_EQ(desc.IndextoID(3), -1);
    EXPECT_EQ(desc.GetParameterType(pDescNodes), TYPE_INODE_TAB);
    EXPECT_EQ(desc.GetParameterType(42), TYPE_VOID);
    EXPECT_EQ(desc.GetParamDef(pDescNodes)->flags, P_VARIABLE_SIZE);
    const ParamDef* id = desc.GetParamDef(pDescInt);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->range_low.i, 1);
    EXPECT_EQ(id->range_high.i, 8);
    EXPECT_EQ(id->ctrl_IDs, (std::vector<int>{1059, 1060}));
    EXPECT_EQ(id->ctrl_count, 2);
    EXPECT_EQ(id->local_name, 1216);
    EXPECT_EQ(desc.GetParamDefByIndex(-1), nullptr);
}

// Every option, each read by the parameter's type: what the descriptor answers for it.
TEST(ParamBlockDesc2, ReadsEachOptionByTheParameterType) {
    NoAccessor accessor;
    NoValidator validator;
    ParamBlockDesc2 desc(
        0, L"all", 0, nullptr, P_AUTO_CONSTRUCT, 2,  //
        0, L"count", TYPE_INT, 0, 10, p_default, 5, p_range, -3, 9, p_ui, TYPE_SPINNER,
        EDITTYPE_INT, 11, 12, 1.0f, p_end,  //
        1, L"amount", TYPE_FLOAT, P_ANIMATABLE, 20, p_default, 0.25f, p_ms_default, 0.75f, p_range,
        0.001f, 100.0f, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 21, 22, 0.1f, p_end,  //
        2, L"depth", TYPE_WORLD, 0, 30, p_default, 12.5f, p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, 31,
        32, 1.0f, p_end,  //
        3, L"on", TYPE_BOOL, 0, 40, p_default, TRUE, p_ui, TYPE_SINGLECHEKBOX, 41, p_accessor,
        &accessor, p_end,  //
        4, L"tint", TYPE_RGBA, 0, 50, p_default, Color(0.1f, 0.2f, 0.3f), p_ui, TYPE_COLORSWATCH,
        51, p_end,                                                            //
        5, L"offset", TYPE_POINT3, 0, 60, p_default, Point3(1, 2, 3), p_end,  //
        6, L"label", TYPE_STRING, 0, 70, p_default, L"Soft", p_ui, TYPE_EDITBOX, 71,
        p_end,  //
        7, L"load", TYPE_FILENAME, 0, 80, p_ui, TYPE_FILEOPENBUTTON, 81, p_caption, 82,
        p_file_types, 83, p_end,                                                 //
        8, L"save", TYPE_FILENAME, 0, 90, p_ui, TYPE_FILESAVEBUTTON, 91, p_end,  //
        9, L"target", TYPE_INODE, 0, 100, p_ui, TYPE_PICKNODEBUTTON, 101, p_validator, &validator,
        p_end,  //
        10, L"map", TYPE_TEXMAP, P_OWNERS_REF, 110, p_refno, 4, p_subtexno, 1, p_ui,
        TYPE_TEXMAPBUTTON, 111, p_end,  //
        11, L"mtl", TYPE_MTL, P_OWNERS_REF, 120, p_refno, 5, p_submtlno, 2, p_ui, TYPE_MTLBUTTON,
        121, p_end,  //
        12, L"ids", TYPE_BOOL_TAB, 3, 0, 130, p_default, TRUE, p_ui, TYPE_SINGLECHEKBOX, 131, 132,
        133, p_end,  //
        13, L"mode", TYPE_INT, 0, 140, p_default, 2, p_range, 0, 2, p_ui, TYPE_RADIO, 3, 141, 142,
        143, p_end,  //
        14, L"widths", TYPE_FLOAT_TAB, 2, 0, 150, p_default, 1.5f, p_ui, TYPE_SPINNER,
        EDITTYPE_FLOAT, 151, 152, 153, 154, 0.5f, p_end,  //
        p_end);
    EXPECT_EQ(desc.ref_no, 2);
    ASSERT_EQ(desc.Count(), 15);

    constexpr int NoControl = -1;
    struct Case {
        ParamID id;
        const wchar_t* name;
        int label;
        int control;  // a ControlType2, or NoControl
        int spinType;
        std::vector<int> ids;
        float scale;
        double low, high;  // the declared range; equal: none
    };
    const Case cases[] = {
        {0, L"count", 10, TYPE_SPINNER, EDITTYPE_INT, {11, 12}, 1.0f, -3, 9},
        {1, L"amount", 20, TYPE_SPINNER, EDITTYPE_FLOAT, {21, 22}, 0.1f, 0.001f, 100},
        {2, L"depth", 30, TYPE_SPINNER, EDITTYPE_UNIVERSE, {31, 32}, 1.0f, 0, 0},
        {3, L"on", 40, TYPE_SINGLECHEKBOX, 0, {41}, 0.0f, 0, 0},
        {4, L"tint", 50, TYPE_COLORSWATCH, 0, {51}, 0.0f, 0, 0},
        {5, L"offset", 60, NoControl, 0, {}, 0.0f, 0, 0},
        {6, L"label", 70, TYPE_EDITBOX, 0, {71}, 0.0f, 0, 0},
        {7, L"load", 80, TYPE_FILEOPENBUTTON, 0, {81}, 0.0f, 0, 0},
        {8, L"save", 90, TYPE_FILESAVEBUTTON, 0, {91}, 0.0f, 0, 0},
        {9, L"target", 100, TYPE_PICKNODEBUTTON, 0, {101}, 0.0f, 0, 0},
        {10, L"map", 110, TYPE_TEXMAPBUTTON, 0, {111}, 0.0f, 0, 0},
        {11, L"mtl", 120, TYPE_MTLBUTTON, 0, {121}, 0.0f, 0, 0},
        {12, L"ids", 130, TYPE_SINGLECHEKBOX, 0, {131, 132, 133}, 0.0f, 0, 0},
        {13, L"mode", 140, TYPE_RADIO, 0, {141, 142, 143}, 0.0f, 0, 2},
        {14, L"widths", 150, TYPE_SPINNER, EDITTYPE_FLOAT, {151, 152, 153, 154}, 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ParamDef* def = desc.GetParamDef(c.id);
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->int_name, c.name);
        EXPECT_EQ(def->local_name, c.label);
        EXPECT_EQ(def->ctrl_count, static_cast<int>(c.ids.size()));
        if (c.control != NoControl) {
            EXPECT_EQ(def->ctrl_type, c.control);
        }
        EXPECT_EQ(def->spin_type, c.spinType);
        EXPECT_EQ(def->ctrl_IDs, c.ids);
        EXPECT_EQ(def->spin_scale, c.scale);
        const std::optional<host::StoredRange> range = host::DeclaredRange(*def);
        EXPECT_EQ(range.has_value(), c.low != c.high);
        if (range) {
            EXPECT_EQ(range->low, c.low);
            EXPECT_EQ(range->high, c.high);
        }
    }
    // The stand-in's maps drive a table's check boxes one per entry.
    EXPECT_EQ(host::ControlOf(*desc.GetParamDef(12)), host::ParamControl::CheckBoxPerEntry);

    EXPECT_EQ(desc.GetParamDef(0)->def.i, 5);
    const ParamDef* amount = desc.GetParamDef(1);
    EXPECT_EQ(amount->flags, P_ANIMATABLE);
    EXPECT_EQ(amount->def.f, 0.25f);
    EXPECT_EQ(amount->cur_def.f, 0.25f);
    EXPECT_EQ(amount->ms_def.f, 0.75f);  // p_ms_default, not the default
    EXPECT_EQ(desc.GetParamDef(2)->ms_def.f, 12.5f);
    EXPECT_EQ(desc.GetParamDef(3)->def.i, 1);
    EXPECT_EQ(desc.GetParamDef(3)->accessor, &accessor);
    EXPECT_EQ(desc.GetParamDef(4)->def.p, Point3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(desc.GetParamDef(5)->cur_def.p, Point3(1, 2, 3));
    EXPECT_STREQ(desc.GetParamDef(6)->def.s, L"Soft");
    EXPECT_EQ(desc.GetParamDef(7)->caption, 82);
    EXPECT_EQ(desc.GetParamDef(7)->file_types, 83);
    EXPECT_EQ(desc.GetParamDef(9)->validator, &validator);
    EXPECT_EQ(desc.GetParamDef(10)->ref_no, 4);
    EXPECT_EQ(desc.GetParamDef(10)->sub_no, 1);
    EXPECT_EQ(desc.GetParamDef(11)->ref_no, 5);
    EXPECT_EQ(desc.GetParamDef(11)->sub_no, 2);
    EXPECT_EQ(desc.GetParamDef(12)->tab_size, 3);
    EXPECT_EQ(desc.GetParamDef(12)->def.i, 1);
    EXPECT_EQ(desc.GetParamDef(14)->def.f, 1.5f);
}

TEST(ParamBlockDesc2, ReadsTheRolloutsOfSeveralMaps) {
    ParamBlockDesc2 desc(1, L"maps", 0, nullptr,
                         P_AUTO_CONSTRUCT | P_AUTO_UI | P_MULTIMAP | P_HASCATEGORY, 3,        //
                         2,                                                                   //
                         0, 9100, 13100, 0, 0, 4100, nullptr,                                 //
                         1, 9200, 13200, 0, 1, 4200, nullptr,                                 //
                         0, L"a", TYPE_BOOL, 0, 0, p_ui, 1, TYPE_SINGLECHEKBOX, 1001, p_end,  //
                         1, L"b", TYPE_FLOAT, 0, 0, p_ui, 0, TYPE_SPINNER, EDITTYPE_FLOAT, 1002,
                         1003, 0.5f, p_ui, 1, TYPE_SPINNER, EDITTYPE_FLOAT, 1004, 1005, 0.25f,
                         p_end,                           //
                         2, L"c", TYPE_INT, 0, 0, p_end,  //
                         p_end);
    ASSERT_EQ(desc.Rollouts().size(), 2u);
    EXPECT_EQ(desc.Rollouts()[1].mapId, 1);
    EXPECT_EQ(desc.Rollouts()[1].rolloutDialog, 9200);
    EXPECT_EQ(desc.Rollouts()[1].rolloutTitle, 13200);
    EXPECT_EQ(desc.Rollouts()[1].rollupFlags, 1);
    EXPECT_EQ(desc.Rollouts()[1].category, 4200);
    EXPECT_EQ(desc.dlg_template, 9100);  // the first map's
    EXPECT_EQ(desc.ref_no, 3);
    // Each p_ui puts the control into the map it names, and only there.
    ASSERT_NE(desc.ControlIn(0, 1), nullptr);
    EXPECT_EQ(desc.ControlIn(0, 1)->ctrl_IDs, (std::vector<int>{1001}));
    EXPECT_EQ(desc.ControlIn(0, 0), nullptr);
    const host::ParamUI* first = desc.ControlIn(1, 0);
    const host::ParamUI* second = desc.ControlIn(1, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->ctrl_IDs, (std::vector<int>{1002, 1003}));
    EXPECT_EQ(first->spin_scale, 0.5f);
    EXPECT_EQ(second->ctrl_IDs, (std::vector<int>{1004, 1005}));
    EXPECT_EQ(second->spin_scale, 0.25f);
    EXPECT_EQ(desc.ControlIn(2, 0), nullptr);
    EXPECT_EQ(desc.ControlIn(42, 0), nullptr);
    // The definition itself carries the first control declared.
    EXPECT_EQ(desc.GetParamDef(0)->ctrl_IDs, (std::vector<int>{1001}));
    EXPECT_EQ(desc.GetParamDef(1)->ctrl_IDs, (std::vector<int>{1002, 1003}));

    // A later option replaces the control of the map it names and keeps the other's.
    desc.ParamOption(1, p_ui, 1, TYPE_SPINNER, EDITTYPE_FLOAT, 1006, 1007, 1.0f, p_end);
    EXPECT_EQ(desc.ControlIn(1, 1)->ctrl_IDs, (std::vector<int>{1006, 1007}));
    EXPECT_EQ(desc.ControlIn(1, 0)->ctrl_IDs, (std::vector<int>{1002, 1003}));
}

// Without P_MULTIMAP a parameter's one control shows in whichever map shows the block.
TEST(ParamBlockDesc2, ASingleMapBlocksControlShowsInEveryMap) {
    ParamBlockDesc2 desc(0, L"one", 0, nullptr, 0,  //
                         0, L"a", TYPE_BOOL, 0, 0, p_ui, TYPE_SINGLECHEKBOX, 1001, p_end, p_end);
    for (MapID map : {0, 1}) {
        ASSERT_NE(desc.ControlIn(0, map), nullptr);
        EXPECT_EQ(desc.ControlIn(0, map)->ctrl_IDs, (std::vector<int>{1001}));
    }
}

// A malformed declaration is refused with a text naming the block and the parameter.
TEST(ParamBlockDesc2, AMalformedDeclarationIsRefused) {
    struct Case {
        const char* what;
        std::function<void()> declare;
        const char* message;
    };
    const Case cases[] = {
        {"unknown tag",
         [] {
             ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, 3, L"a", TYPE_INT, 0, 0, -77, p_end, p_end);
         },
         "block \"b\", parameter 3 (\"a\"): unknown tag -77"},
        {"parameter without p_end",
         [] {
             ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, 3, L"a", TYPE_INT, 0, 0, p_default, 1,  //
                               4, L"c", TYPE_INT, 0, 0, p_end, p_end);
         },
         "block \"b\", parameter 3 (\"a\"): option expected, found 4 (a missing p_end?)"},
        {"block without p_end",
         [] { ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, 3, L"a", TYPE_INT, 0, 0, p_end); },
         "block \"b\": the declaration ends before the next parameter or the closing p_end"},
        {"option cut short",
         [] { ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, 3, L"a", TYPE_INT, 0, 0, p_range, 1); },
         "block \"b\", parameter 3 (\"a\"): the declaration ends before the high end"},
        {"id twice",
         [] {
             ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, 3, L"a", TYPE_INT, 0, 0, p_end, 3, L"c",
                               TYPE_FLOAT, 0, 0, p_end, p_end);
         },
         "block \"b\": parameter id 3 declared twice"},
        {"a map's control twice",
         [] {
             ParamBlockDesc2 d(0, L"b", 0, nullptr, P_MULTIMAP, 3, L"a", TYPE_BOOL, 0, 0, p_ui, 1,
                               TYPE_SINGLECHEKBOX, 10, p_ui, 1, TYPE_SINGLECHEKBOX, 11, p_end,
                               p_end);
         },
         "block \"b\", parameter 3 (\"a\"): p_ui given twice for parameter map 1"},
        {"range of a text",
         [] {
             ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, 3, L"a", TYPE_STRING, 0, 0, p_range, 0, 1,
                               p_end, p_end);
         },
         "parameter 3 (\"a\"): p_range given for a type that is not a number"},
        {"default of a node",
         [] {
             ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, 3, L"a", TYPE_INODE, 0, 0, p_default,
                               nullptr, p_end, p_end);
         },
         "parameter 3 (\"a\"): p_default given for a type that takes none"},
        {"unknown control",
         [] {
             ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, 3, L"a", TYPE_INT, 0, 0, p_ui, 99, 1, p_end,
                               p_end);
         },
         "parameter 3 (\"a\"): unknown control type 99"},
        {"unknown spinner",
         [] {
             ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, 3, L"a", TYPE_INT, 0, 0, p_ui, TYPE_SPINNER,
                               42, 1, 2, 1.0f, p_end, p_end);
         },
         "parameter 3 (\"a\"): unknown spinner edit type 42"},
        {"arguments after the end", [] { ParamBlockDesc2 d(0, L"b", 0, nullptr, 0, p_end, 7); },
         "block \"b\": 1 arguments follow the closing p_end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.declare();
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ParamBlockDesc2, RolloutIdsAndInternalNamesAreRewrittenInPlace) {
    ParamBlockDesc2 desc(0, L"", 0, nullptr, P_AUTO_UI, 9147, 13001, 0, 0, nullptr,  //
                         0, L"edgeOutline", TYPE_BOOL, 0, 0, p_end, p_end);
    desc.dlg_template = 9547;
    desc.title = 53001;
    EXPECT_EQ(desc.dlg_template, 9547);
    EXPECT_EQ(desc.title, 53001);

    const std::wstring suffixed = L"edgeOutlineVisible";
    desc.GetParamDefByIndex(0)->int_name = suffixed.c_str();
    EXPECT_STREQ(desc.GetParamDef(0)->int_name, L"edgeOutlineVisible");
}

TEST(ParamBlockDesc2, DeclaredDefaultsFillAllThreeCopies) {
    ParamBlockDesc2 desc(0, L"", 0, nullptr, 0,                                      //
                         pDescInt, L"", TYPE_INT, 0, 0, p_default, 2, p_end,         //
                         pDescFloat, L"", TYPE_WORLD, 0, 0, p_default, 3.0f, p_end,  //
                         pDescColor, L"", TYPE_RGBA, 0, 0, p_default, Color(0.1f, 0.2f, 0.3f),
                         p_end,                                                            //
                         pDescName, L"", TYPE_FILENAME, 0, 0, p_default, L"a.ln4", p_end,  //
                         pDescFlag, L"", TYPE_BOOL, 0, 0, p_default, TRUE, p_end,          //
                         pDescNodes, L"", TYPE_FLOAT, 0, 0, p_end,                         //
                         p_end);
    struct Case {
        ParamID id;
        PB2Value expected;
    };
    PB2Value i, f, c, s, b, none;
    i.i = 2;
    f.f = 3.0f;
    c.p = Point3(0.1f, 0.2f, 0.3f);
    std::wstring name = L"a.ln4";
    s.s = name.data();
    b.i = 1;
    for (const Case& k : {Case{pDescInt, i}, Case{pDescFloat, f}, Case{pDescColor, c},
                          Case{pDescName, s}, Case{pDescFlag, b}, Case{pDescNodes, none}}) {
        SCOPED_TRACE(k.id);
        const ParamDef* def = desc.GetParamDef(k.id);
        EXPECT_TRUE(host::SameValue(def->def, k.expected));
        EXPECT_TRUE(host::SameValue(def->ms_def, k.expected));
        EXPECT_TRUE(host::SameValue(def->cur_def, k.expected));
    }
}

TEST(ParamBlockDesc2, ParamOptionChangesADeclaredParameter) {
    ParamBlockDesc2 desc(0, L"opts", 0, nullptr, 0,                                  //
                         pDescInt, L"", TYPE_INT, 0, 0, p_default, 1, p_end,         //
                         pDescFloat, L"", TYPE_FLOAT, 0, 0, p_default, 0.5f, p_end,  //
                         pDescColor, L"", TYPE_RGBA, 0, 0, p_end,                    //
                         pDescName, L"", TYPE_STRING, 0, 0, p_end,                   //
                         p_end);
    desc.ParamOption(pDescInt, p_default, 7, p_end);
    desc.ParamOption(pDescFloat, p_default, 2.0f, p_range, 0.0f, 10.0f, p_end);
    desc.ParamOption(pDescColor, p_default, Color(1, 0, 0), p_end);
    desc.ParamOption(pDescName, p_default, L"Soft", p_end);
    const ParamDef* i = desc.GetParamDef(pDescInt);
    EXPECT_EQ(i->def.i, 7);
    EXPECT_EQ(i->ms_def.i, 7);
    EXPECT_EQ(i->cur_def.i, 7);
    const ParamDef* f = desc.GetParamDef(pDescFloat);
    EXPECT_EQ(f->cur_def.f, 2.0f);
    EXPECT_EQ(f->range_high.f, 10.0f);
    EXPECT_EQ(desc.GetParamDef(pDescColor)->ms_def.p, Point3(1, 0, 0));
    EXPECT_STREQ(desc.GetParamDef(pDescName)->cur_def.s, L"Soft");

    // What the declaration does not name again stays.
    desc.ParamOption(pDescFloat, p_accessor, static_cast<PBAccessor*>(nullptr), p_end);
    EXPECT_EQ(f->def.f, 2.0f);
    EXPECT_EQ(f->range_high.f, 10.0f);

    // A default for scripting given before the default is kept.
    desc.ParamOption(pDescInt, p_ms_default, 3, p_default, 9, p_end);
    EXPECT_EQ(i->def.i, 9);
    EXPECT_EQ(i->cur_def.i, 9);
    EXPECT_EQ(i->ms_def.i, 3);
}

TEST(ParamBlockDesc2, AMalformedParamOptionThrowsAndChangesNothing) {
    ParamBlockDesc2 desc(0, L"opts", 0, nullptr, 0,                                //
                         pDescInt, L"count", TYPE_INT, 0, 0, p_default, 1, p_end,  //
                         pDescName, L"label", TYPE_STRING, 0, 0, p_end,            //
                         p_end);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"an unknown id", [&] { desc.ParamOption(99, p_default, 2, p_end); },
         "unknown parameter id 99"},
        {"a range for a text", [&] { desc.ParamOption(pDescName, p_range, 1, 2, p_end); },
         "parameter 3 (\"label\"): p_range given"},
        {"an unknown tag", [&] { desc.ParamOption(pDescInt, p_default, 2, -99, p_end); },
         "unknown tag -99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("block \"opts\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        const ParamDef* def = desc.GetParamDef(pDescInt);
        EXPECT_EQ(def->def.i, 1);
        EXPECT_EQ(def->ms_def.i, 1);
        EXPECT_EQ(def->cur_def.i, 1);
    }
}

}  // namespace
