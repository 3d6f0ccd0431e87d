#include "line/line_settings_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/half.h"
#include "frame/curve_ini.h"
#include "frame/lnt4_class_desc.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "frame/param_ini.h"
#include "frame/settings_file.h"
#include "frame/sub_object_editor.h"
#include "frame/text_format.h"
#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/core/macro_recorder.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/ref/remap_dir.h"
#include "host/scene/scene.h"
#include "host/shade/curve_ctl.h"
#include "host/testkit/non_regular_files.h"
#include "host/testkit/owned.h"
#include "host/ui/custom_controls.h"
#include "host/win/message_box.h"
#include "host/win/message_pump.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_brush_detail.h"
#include "line/lnt4_line_reduction.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"
#include "tests/frame/plugin_test_env.h"

namespace linesettingsfiletest {

using host::Owned;
using Refs = Lnt4LinesetRefsDef;

using Lnt4Lib::Half;
constexpr int OutlineKind = 0;

// Every block, curve and name of an object as text, to compare two objects by value.
std::wstring Dump(ReferenceTarget* object) {
    MemIniHandler ini;
    for (int j = 0; j < object->NumParamBlocks(); ++j)
        SaveParamBlockToIni(ini, Lnt4Text::FormatW(L"PB%d", j).c_str(), object->GetParamBlock(j));
    for (int k = 0; k < object->NumRefs(); ++k)
        if (auto* curves = dynamic_cast<ICurveCtl*>(object->GetReference(k)))
            SaveCurveToIni(ini, Lnt4Text::FormatW(L"CC%d", k).c_str(), curves->GetControlCurve(0));
    std::wstring text;
    if (auto* map = dynamic_cast<MtlBase*>(object))
        text = L"Name=" + std::wstring(map->GetName().data()) + L"\n";
    for (const IniSection& section : ini.Sections())
        for (const IniEntry& entry : section.entries)
            text += section.name + L"." + entry.key + L"=" + entry.value.value_or(L"") + L"\n";
    return text;
}

// Two straight segments through the points.
void SetCurve(ICurveCtl* curves, std::array<float, 3> y) {
    ICurve* curve = curves->GetControlCurve(0);
    curve->SetNumPts(3);
    for (int i = 0; i < 3; ++i) {
        CurvePoint point;
        point.p = {0.5f * static_cast<float>(i), y[static_cast<std::size_t>(i)]};
        point.flags = CURVEP_CORNER;
        curve->SetPoint(0, i, &point, FALSE, FALSE);
    }
}

std::string Narrow(const std::wstring& text) {
    return host::ToUtf8(text);
}

// The ids of a class as the file writes them.
std::string ClassLines(Lnt4ClassDesc* desc) {
    const Class_ID id = desc->ClassID();
    std::ostringstream out;
    out << "SClass_ID = " << desc->SuperClassID() << "\nClass_ID = " << id.PartA() << " "
        << id.PartB() << "\n";
    return out.str();
}

class LineSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::RegisterCurveControlClass();  // brush details make their curves through it
        folder = host::MapPath(L"C:\\LineSettings");
        std::filesystem::create_directories(folder);
        lineset = NewLineset();
        host::ClearUndo();
    }
    void TearDown() override {
        lineset.reset();
        host::ClearUndo();
        host::ResetScene();
        std::filesystem::remove_all(folder);
    }

    static Owned<Lnt4Lineset> NewLineset() {
        return Owned<Lnt4Lineset>(static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE)));
    }
    static std::wstring PathOf(const std::wstring& name) { return L"C:\\LineSettings\\" + name; }
    void WriteText(const std::wstring& name, const std::string& text) {
        std::ofstream(host::MapPath(PathOf(name)), std::ios::binary) << text;
    }
    static MemIniHandler ReadBack(const std::wstring& name) {
        MemIniHandler ini;
        EXPECT_TRUE(ini.LoadFromFile(PathOf(name).c_str()));
        return ini;
    }
    static std::wstring Key(const MemIniHandler& ini, const wchar_t* section, const wchar_t* key) {
        const IniEntry* entry = ini.FindKey(section, key);
        return entry && entry->value ? *entry->value : L"<missing>";
    }
    static IParamBlock2* Main(Lnt4Lineset* set) {
        return set->GetParamBlockByID(lineset_main_block);
    }
    std::vector<ReferenceTarget*> References() {
        std::vector<ReferenceTarget*> refs;
        for (int k = 0; k < Refs::RefCount; ++k)
            refs.push_back(lineset->GetReference(k));
        return refs;
    }

    // A line set drawing with two brushes: the visible main brush and the outline's own,
    // each with a detail of its own; every other brush slot empty.
    Owned<Lnt4Lineset> TwoBrushSource() {
        Owned<Lnt4Lineset> source = NewLineset();
        for (const Half half : Lnt4Lib::Halves) {
            source->SetMainBrush(half, nullptr);
            for (int kind = 0; kind < Lnt4Lib::EdgeKindCount; ++kind)
                source->SetSpecificBrush(half, kind, nullptr);
        }
        auto* main = static_cast<Lnt4Brush*>(GetLnt4BrushDesc()->Create(FALSE));
        auto* outline = static_cast<Lnt4Brush*>(GetLnt4BrushDesc()->Create(FALSE));
        source->SetMainBrush(Half::Visible, main);
        source->SetSpecificBrush(Half::Visible, OutlineKind, outline);
        main->SetName(L"Thick");
        main->GetParamBlock(0)->SetValue(brush_size, 0, 7.5f);
        Color colour(0.2f, 0.4f, 0.6f);
        main->GetParamBlock(0)->SetValue(brush_color, 0, colour);
        outline->SetName(L"Dashed");
        outline->GetDetail()
            ->GetParamBlockByID(brushdetail_stroke_block)
            ->SetValue(brushdetail_strokeStyle, 0, 1);
        SetCurve(outline->GetDetail()->GetCurveControl(Lnt4BrushDetail::SizeCurveRef),
                 {1.0f, 0.25f, 0.5f});
        SetCurve(outline->GetDetail()->GetCurveControl(Lnt4BrushDetail::AlphaCurveRef),
                 {0.0f, 1.0f, 0.75f});
        IParamBlock2* mainBlock = Main(source.get());
        mainBlock->SetValue(lineset_name, 0, L"Outlines");
        mainBlock->SetValue(lineset_ID, 0, 5);
        source->GetParamBlockByID(lineset_edgeVisible_block)
            ->SetValue(lineset_specificOutlineEnable, 0, 1);
        source->GetParamBlockByID(lineset_dampHidden_block)
            ->SetValue(lineset_alphaReductionEnable, 0, 1);
        return source;
    }

    std::filesystem::path folder;
    Owned<Lnt4Lineset> lineset;
};

TEST_F(LineSettingsFileTest, RoundTripGivesTheSameBlocksCurvesAndReferences) {
    Owned<Lnt4Lineset> source = TwoBrushSource();
    SaveLineSettingsFile(source.get(), PathOf(L"two.ln4").c_str());
    LoadLineSettingsFile(lineset.get(), PathOf(L"two.ln4").c_str());

    for (int j = 0; j < Refs::BlockRefCount; ++j)
        EXPECT_EQ(Dump(lineset->GetParamBlock(j)), Dump(source->GetParamBlock(j))) << j;
    EXPECT_EQ(lineset->GetName(), L"Outlines");
    for (auto [half, kind] :
         {std::pair{Half::Visible, -1}, std::pair{Half::Visible, OutlineKind}}) {
        Lnt4Brush* from =
            kind < 0 ? source->GetMainBrush(half) : source->GetSpecificBrush(half, kind);
        Lnt4Brush* loaded =
            kind < 0 ? lineset->GetMainBrush(half) : lineset->GetSpecificBrush(half, kind);
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded, from);  // a new brush, not the source's
        EXPECT_EQ(Dump(loaded), Dump(from));
        ASSERT_NE(loaded->GetDetail(), nullptr);
        EXPECT_NE(loaded->GetDetail(), from->GetDetail());
        EXPECT_EQ(Dump(loaded->GetDetail()), Dump(from->GetDetail()));
    }
    EXPECT_NE(lineset->GetMainBrush(Half::Visible)->GetDetail(),
              lineset->GetSpecificBrush(Half::Visible, OutlineKind)->GetDetail());
    // Slots the file names nothing for keep their brushes.
    EXPECT_NE(lineset->GetMainBrush(Half::Hidden), nullptr);

    // Saving the loaded line set writes its part of the file again, key for key.
    SaveLineSettingsFile(lineset.get(), PathOf(L"again.ln4").c_str());
    const MemIniHandler first = ReadBack(L"two.ln4");
    const MemIniHandler second = ReadBack(L"again.ln4");
    for (const IniSection& section : first.Sections()) {
        if (section.name == L"Params" || section.name == L"Instance0") continue;
        for (const IniEntry& entry : section.entries) {
            EXPECT_EQ(Key(second, section.name.c_str(), entry.key.c_str()), *entry.value)
                << Narrow(section.name) << " " << Narrow(entry.key);
        }
    }
}

TEST_F(LineSettingsFileTest, FileLayout) {
    Owned<Lnt4Lineset> source = TwoBrushSource();
    SaveLineSettingsFile(source.get(), PathOf(L"two.ln4").c_str());
    const MemIniHandler ini = ReadBack(L"two.ln4");
    // The line set, then each brush followed by its detail: depth first.
    EXPECT_EQ(Key(ini, L"Params", L"NumInstance"), L"5");
    EXPECT_EQ(Key(ini, L"Instance0", L"SubInstance6"), L"1");
    EXPECT_EQ(Key(ini, L"Instance1", L"SubInstance1"), L"2");
    EXPECT_EQ(Key(ini, L"Instance0", L"SubInstance7"), L"3");
    EXPECT_EQ(Key(ini, L"Instance3", L"SubInstance1"), L"4");
    EXPECT_EQ(Key(ini, L"Instance3", L"Name"), L"Dashed");
    // The reductions stay out of the file.
    EXPECT_EQ(Key(ini, L"Instance0", L"SubInstance17"), L"<missing>");
    // The line set's name travels in its block 0, not as a "Name".
    EXPECT_EQ(Key(ini, L"Instance0 PB0", L"name"), L"Outlines");
    EXPECT_EQ(Key(ini, L"Instance0", L"Name"), L"<missing>");
    // The detail's curves in the order of its references: size, then alpha.
    EXPECT_EQ(Key(ini, L"Instance4 CC0", L"1py"), L"0.250000");
    EXPECT_EQ(Key(ini, L"Instance4 CC1", L"1py"), L"1.000000");
    // The file-name parameters are triggers, not settings.
    EXPECT_EQ(Key(ini, L"Instance0 PB0", L"load"), L"<missing>");
}

TEST_F(LineSettingsFileTest, SharedBrushIsSavedOnceAndLoadsBackAsOne) {
    Owned<Lnt4Lineset> source = NewLineset();
    Lnt4Brush* shared = source->GetMainBrush(Half::Visible);
    source->SetMainBrush(Half::Hidden, shared);
    SaveLineSettingsFile(source.get(), PathOf(L"shared.ln4").c_str());
    const MemIniHandler ini = ReadBack(L"shared.ln4");
    EXPECT_EQ(Key(ini, L"Instance0", L"SubInstance6"), Key(ini, L"Instance0", L"SubInstance19"));
    // One line set, and a brush and a detail per distinct brush (17 of them).
    EXPECT_EQ(Key(ini, L"Params", L"NumInstance"), L"35");

    LoadLineSettingsFile(lineset.get(), PathOf(L"shared.ln4").c_str());
    EXPECT_NE(lineset->GetMainBrush(Half::Visible), nullptr);
    EXPECT_EQ(lineset->GetMainBrush(Half::Visible), lineset->GetMainBrush(Half::Hidden));
    EXPECT_NE(lineset->GetMainBrush(Half::Visible), shared);
}

TEST_F(LineSettingsFileTest, LoadingKeepsTheReductions) {
    Owned<Lnt4Lineset> source = TwoBrushSource();
    SaveLineSettingsFile(source.get(), PathOf(L"two.ln4").c_str());
    const std::vector<ReferenceTarget*> before = References();
    LoadLineSettingsFile(lineset.get(), PathOf(L"two.ln4").c_str());
    for (const Half half : Lnt4Lib::Halves)
        for (int slot : {Refs::SizeReductionSlot, Refs::AlphaReductionSlot}) {
            const int k = Refs::HalfBase(half) + slot;
            EXPECT_EQ(lineset->GetReference(k), before[static_cast<std::size_t>(k)]) << k;
        }
}

TEST_F(LineSettingsFileTest, ALoadClosesTheEditorsOfTheLinesetsBrushes) {
    GetCOREInterface()->GetMAXHWnd();
    host::RegisterCustomControls();
    Owned<Lnt4Lineset> source = TwoBrushSource();
    SaveLineSettingsFile(source.get(), PathOf(L"two.ln4").c_str());
    Lnt4Brush* hidden = lineset->GetMainBrush(Half::Hidden);
    ShowSubObjectEditor(hidden, hidden);
    host::PumpMessages();
    ASSERT_NE(FindSubObjectEditor(hidden), nullptr);
    // A file that cannot be read leaves them open.
    LoadLineSettingsFile(lineset.get(), PathOf(L"none.ln4").c_str());
    EXPECT_NE(FindSubObjectEditor(hidden), nullptr);
    // A load closes the editors of every brush the line set references, kept ones too.
    LoadLineSettingsFile(lineset.get(), PathOf(L"two.ln4").c_str());
    EXPECT_EQ(FindSubObjectEditor(hidden), nullptr);
    EXPECT_EQ(lineset->GetMainBrush(Half::Hidden), hidden);
}

// A user drops the visible main brush by deleting its two sections by hand: the outline's
// brush and its dashed detail, numbered after the gap, still load.
TEST_F(LineSettingsFileTest, AGapInTheInstancesKeepsTheInstancesAfterIt) {
    Owned<Lnt4Lineset> source = TwoBrushSource();
    SaveLineSettingsFile(source.get(), PathOf(L"two.ln4").c_str());
    MemIniHandler ini = ReadBack(L"two.ln4");
    ASSERT_TRUE(ini.DeleteSection(L"Instance1"));
    ASSERT_TRUE(ini.DeleteSection(L"Instance1 PB0"));
    ASSERT_TRUE(ini.SaveToFile(PathOf(L"gap.ln4").c_str()));

    Lnt4Brush* keptMain = lineset->GetMainBrush(Half::Visible);
    LoadLineSettingsFile(lineset.get(), PathOf(L"gap.ln4").c_str());
    EXPECT_EQ(lineset->GetMainBrush(Half::Visible), keptMain);
    Lnt4Brush* outline = lineset->GetSpecificBrush(Half::Visible, OutlineKind);
    Lnt4Brush* from = source->GetSpecificBrush(Half::Visible, OutlineKind);
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(outline, from);
    EXPECT_EQ(outline->GetName(), L"Dashed");
    EXPECT_EQ(Dump(outline->GetDetail()), Dump(from->GetDetail()));
}

// A file from anyone: each case loads what it names into a fresh line set, and names the
// brush slots that may change and the line set's "ID" afterwards (the file asks for 7).
// Every other reference keeps its target.
TEST_F(LineSettingsFileTest, HostileFilesLoadNothingTheyShouldNot) {
    const std::string set = ClassLines(GetLnt4LinesetDesc());
    const std::string brush = ClassLines(GetLnt4BrushDesc());
    const std::string detail = ClassLines(GetLnt4BrushDetailDesc());
    const std::string reduction = ClassLines(GetLnt4LineReductionDesc());
    const std::string lineEffect = ClassLines(GetLnt4LineDesc());
    const std::string idSeven = "[Instance0 PB0]\nID = 7\n";
    auto file = [&](const std::string& count, const std::string& instances) {
        return "[Params]\nNumInstance = " + count + "\n" + instances + idSeven;
    };
    // Instance 1, of the given class, into the visible main brush's slot.
    auto intoMainBrush = [&](const std::string& instance1) {
        return file("2", "[Instance0]\n" + set + "SubInstance6 = 1\n[Instance1]\n" + instance1);
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> changedSlots;
        int id;
    };
    const Case cases[] = {
        {"a valid brush, the baseline", intoMainBrush(brush), {6}, 7},
        {"instance 0 of another class",
         file("2", "[Instance0]\n" + brush + "SubInstance1 = 1\n[Instance1]\n" + detail),
         {},
         1},
        {"a reduction into a brush slot", intoMainBrush(reduction), {}, 7},
        {"a line effect into a brush slot", intoMainBrush(lineEffect), {}, 7},
        {"a detail into a brush slot", intoMainBrush(detail), {}, 7},
        {"a brush into block, reduction and empty slots",
         file("2", "[Instance0]\n" + set +
                       "SubInstance0 = 1\nSubInstance5 = 1\nSubInstance17 = 1\n"
                       "SubInstance31 = 1\nSubInstance40 = 1\n[Instance1]\n" +
                       brush),
         {},
         7},
        {"a brush into a curve slot of a detail",
         file("4", "[Instance0]\n" + set + "SubInstance6 = 1\n[Instance1]\n" + brush +
                       "SubInstance1 = 2\n[Instance2]\n" + detail + "SubInstance6 = 3\n" +
                       "[Instance3]\n" + brush),
         {6},
         7},
        {"a huge NumInstance",
         file("2147483647", "[Instance0]\n" + set + "SubInstance6 = 1\n[Instance1]\n" + brush),
         {6},
         7},
        {"a NumInstance beyond int",
         file("99999999999999999999", "[Instance0]\n" + set + "SubInstance6 = 1\n"),
         {},
         1},
        {"a negative NumInstance",
         file("-3", "[Instance0]\n" + set + "SubInstance6 = 1\n[Instance1]\n" + brush),
         {},
         1},
        {"a gap in the sections (instance 1 deleted by hand)",
         file("3", "[Instance0]\n" + set + "SubInstance6 = 2\n[Instance2]\n" + brush),
         {6},
         7},
        {"a NumInstance above the last section",
         file("9",
              "[Instance0]\n" + set + "SubInstance6 = 2\nSubInstance7 = 8\n[Instance2]\n" + brush),
         {6},
         7},
        {"an instance section beyond the ini count cap",
         file("2147483647",
              "[Instance0]\n" + set + "SubInstance6 = 65536\n[Instance65536]\n" + brush),
         {},
         7},
        {"a loop of sub-instances",
         file("3", "[Instance0]\n" + set + "SubInstance6 = 0\nSubInstance7 = 1\n[Instance1]\n" +
                       brush + "SubInstance1 = 2\n[Instance2]\n" + brush + "SubInstance1 = 1\n"),
         {7},
         7},
        {"a brush holding itself",
         file("2", "[Instance0]\n" + set + "SubInstance6 = 1\n[Instance1]\n" + brush +
                       "SubInstance1 = 1\n"),
         {6},
         7},
        {"sub-instance numbers out of range",
         file("2", "[Instance0]\n" + set +
                       "SubInstance6 = 2\nSubInstance7 = -1\nSubInstance8 = 4294967297\n"
                       "SubInstance9 = x\n[Instance1]\n" +
                       brush),
         {},
         7},
        {"no instance 0", file("1", "[Instance1]\n" + set), {}, 1},
        {"no NumInstance", "[Instance0]\n" + set + idSeven, {}, 1},
        {"not an ini file", "\x01\x02 binary = [\n\xff\xfe", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<Lnt4Lineset> target = NewLineset();
        std::vector<ReferenceTarget*> before;
        for (int k = 0; k < Refs::RefCount; ++k)
            before.push_back(target->GetReference(k));
        WriteText(L"hostile.ln4", c.text);
        LoadLineSettingsFile(target.get(), PathOf(L"hostile.ln4").c_str());
        EXPECT_EQ(Main(target.get())->GetInt(lineset_ID), c.id);
        for (int k = 0; k < Refs::RefCount; ++k) {
            const bool changes =
                std::find(c.changedSlots.begin(), c.changedSlots.end(), k) != c.changedSlots.end();
            ReferenceTarget* now = target->GetReference(k);
            if (!changes) {
                EXPECT_EQ(now, before[static_cast<std::size_t>(k)]) << "reference " << k;
                continue;
            }
            EXPECT_NE(now, before[static_cast<std::size_t>(k)]) << "reference " << k;
            auto* loaded = dynamic_cast<Lnt4Brush*>(now);
            ASSERT_NE(loaded, nullptr) << "reference " << k;
            // A brush the file gives no detail keeps the one it was made with.
            EXPECT_NE(loaded->GetDetail(), nullptr);
        }
    }
}

TEST_F(LineSettingsFileTest, AFileThatCannotBeReadChangesNothing) {
    std::vector<std::pair<std::string, std::wstring>> places = {{"missing", PathOf(L"none.ln4")},
                                                                {"empty path", L""}};
    for (host::NonRegularFile kind : host::NonRegularFiles) {
        const std::wstring name = host::FromUtf8(host::NonRegularFileName(kind)) + L".ln4";
        host::MakeNonRegularFile(host::MapPath(PathOf(name)), kind);
        places.emplace_back(host::NonRegularFileName(kind), PathOf(name));
    }
    // Over the cap, though it starts as a real line settings file would.
    Owned<Lnt4Lineset> source = TwoBrushSource();
    SaveLineSettingsFile(source.get(), PathOf(L"big.ln4").c_str());
    std::filesystem::resize_file(host::MapPath(PathOf(L"big.ln4")), SettingsFileMaxBytes + 1);
    places.emplace_back("oversized", PathOf(L"big.ln4"));

    const std::vector<ReferenceTarget*> before = References();
    const std::wstring blocks = Dump(Main(lineset.get()));
    for (const auto& [what, path] : places) {
        SCOPED_TRACE(what);
        LoadLineSettingsFile(lineset.get(), path.c_str());
        EXPECT_EQ(References(), before);
        EXPECT_EQ(Dump(Main(lineset.get())), blocks);
    }
}

TEST_F(LineSettingsFileTest, NumbersFromAFileStayInTheirRanges) {
    const std::string text = "[Params]\nNumInstance = 2\n[Instance0]\n" +
                             ClassLines(GetLnt4LinesetDesc()) +
                             "SubInstance6 = 1\n[Instance0 PB0]\nID = 1000\n"
                             "[Instance0 PB2]\nedgeNormalMaxVisible = -5\n"
                             "edgeNormalMinVisible = nan\n[Instance1]\n" +
                             ClassLines(GetLnt4BrushDesc()) + "[Instance1 PB0]\nsize = 1e30\n";
    WriteText(L"ranges.ln4", text);
    LoadLineSettingsFile(lineset.get(), PathOf(L"ranges.ln4").c_str());
    EXPECT_EQ(Main(lineset.get())->GetInt(lineset_ID), 8);
    IParamBlock2* edges = lineset->GetParamBlockByID(lineset_edgeVisible_block);
    EXPECT_EQ(edges->GetFloat(lineset_edgeNormalMax), 0.0f);
    EXPECT_EQ(edges->GetFloat(lineset_edgeNormalMin), 45.0f);
    EXPECT_EQ(lineset->GetMainBrush(Half::Visible)->GetParamBlock(0)->GetFloat(brush_size), 100.0f);
}

// The "load" and "save" parameters: what a user's button or a script sets.
class LineSetAccessorTest : public LineSettingsFileTest {};

TEST_F(LineSetAccessorTest, LoadIsOneUndoStepThatUndoesAndRedoes) {
    Owned<Lnt4Lineset> source = TwoBrushSource();
    SaveLineSettingsFile(source.get(), PathOf(L"two.ln4").c_str());
    Lnt4Brush* original = lineset->GetMainBrush(Half::Visible);

    Main(lineset.get())->SetValue(lineset_load, 0, PathOf(L"two.ln4").c_str());
    EXPECT_EQ(host::UndoStepLabels(), std::vector<std::wstring>{L"Param Change"});
    EXPECT_EQ(host::MacroRecorderDisableDepth(), 0);
    Lnt4Brush* loaded = lineset->GetMainBrush(Half::Visible);
    EXPECT_NE(loaded, original);
    EXPECT_EQ(lineset->GetName(), L"Outlines");

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(lineset->GetMainBrush(Half::Visible), original);
    EXPECT_EQ(lineset->GetName(), L"New Lineset");
    EXPECT_EQ(Main(lineset.get())->GetInt(lineset_ID), 1);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(lineset->GetMainBrush(Half::Visible), loaded);
    EXPECT_EQ(lineset->GetName(), L"Outlines");
    EXPECT_EQ(Main(lineset.get())->GetInt(lineset_ID), 5);
}

TEST_F(LineSetAccessorTest, SaveWritesOutsideAnyUndoStep) {
    Main(lineset.get())->SetValue(lineset_save, 0, PathOf(L"saved.ln4").c_str());
    EXPECT_TRUE(host::UndoStepLabels().empty());
    EXPECT_EQ(Key(ReadBack(L"saved.ln4"), L"Params", L"NumInstance"), L"37");
    // An empty name neither loads nor saves.
    Main(lineset.get())->SetValue(lineset_load, 0, L"");
    Main(lineset.get())->SetValue(lineset_save, 0, L"");
    EXPECT_TRUE(host::UndoStepLabels().empty());
}

TEST_F(LineSetAccessorTest, ASaveThatCannotBeWrittenIsReported) {
    Main(lineset.get())->SetValue(lineset_save, 0, L"C:\\Nowhere\\saved.ln4");
    const auto records = host::MessageBoxRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find(L"C:\\Nowhere\\saved.ln4"), std::wstring::npos);
    EXPECT_TRUE(SaveLineSettingsFile(lineset.get(), PathOf(L"written.ln4").c_str()));
    EXPECT_EQ(host::MessageBoxRecords().size(), 1u);
}

TEST_F(LineSetAccessorTest, OnlyAnExplicitSetActs) {
    Owned<Lnt4Lineset> source = TwoBrushSource();
    SaveLineSettingsFile(source.get(), PathOf(L"two.ln4").c_str());
    Main(lineset.get())->SetValue(lineset_load, 0, PathOf(L"two.ln4").c_str());
    Main(lineset.get())->SetValue(lineset_save, 0, PathOf(L"kept.ln4").c_str());
    // The scene now names both files; change what they hold behind its back.
    Main(source.get())->SetValue(lineset_ID, 0, 3);
    SaveLineSettingsFile(source.get(), PathOf(L"two.ln4").c_str());
    std::filesystem::remove(host::MapPath(PathOf(L"kept.ln4")));

    ASSERT_TRUE(host::Undo());  // the load
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Main(lineset.get())->GetInt(lineset_ID), 5);
    DefaultRemapDir remap;
    Owned<Lnt4Lineset> clone(static_cast<Lnt4Lineset*>(remap.CloneRef(lineset.get())));
    EXPECT_EQ(Main(clone.get())->GetInt(lineset_ID), 5);
    GetLnt4LinesetDesc()->Reset(lineset.get(), FALSE, FALSE);
    EXPECT_EQ(Main(lineset.get())->GetInt(lineset_ID), 1);
    EXPECT_FALSE(std::filesystem::exists(host::MapPath(PathOf(L"kept.ln4"))));
}

}  // namespace linesettingsfiletest
