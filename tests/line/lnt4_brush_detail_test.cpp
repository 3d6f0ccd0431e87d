#include "line/lnt4_brush_detail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/curve_interface.h"
#include "frame/folders.h"
#include "frame/module_seams.h"
#include "host/notify/notify.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/ref/animatable.h"
#include "host/ref/post_load_callback.h"
#include "host/ref/remap_dir.h"
#include "host/scene/scene.h"
#include "host/scenefile/chunk_io.h"
#include "host/shade/checker_map.h"
#include "host/shade/curve_ctl.h"
#include "host/shade/default_shade_context.h"
#include "host/testkit/plain_mtl.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_line_reduction.h"
#include "line/max_texmap_interface.h"
#include "tests/line/line_effect_test_support.h"

namespace brushdetailtest {

using linesettest::Owned;
using Refs = Lnt4BrushDetailRefsDef;

// A map that counts its updates and file loads, with one sub-map slot.
class CountingMap : public host::PlainTexmap {
public:
    CountingMap() = default;
    ~CountingMap() override { DeleteAllRefs(); }
    Class_ID ClassID() override { return Class_ID(0x3a9f0002, 0x1); }
    void DeleteThis() override { delete this; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int /*i*/) override { return sub; }
    void SetReference(int /*i*/, RefTargetHandle target) override { sub = target; }
    int NumSubTexmaps() override { return 1; }
    Texmap* GetSubTexmap(int /*i*/) override { return dynamic_cast<Texmap*>(sub); }
    void SetSubTexmap(int /*i*/, Texmap* m) override { ReplaceReference(0, m); }
    void Update(TimeValue /*t*/, Interval& valid) override {
        ++updates;
        valid &= Interval(0, 100);
    }
    int LoadMapFiles(TimeValue /*t*/) override {
        ++loads;
        return 1;
    }
    ReferenceTarget* Clone(RemapDir& /*remap*/) override { return new CountingMap(); }

    ReferenceTarget* sub = nullptr;
    int updates = 0;
    int loads = 0;
};

// The defaults file, and the descriptors' defaults as the start-up left them: the tests
// that load the file put them back.
class BrushDetailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        linesettest::EnsurePluginLoaded();
        host::RegisterCurveControlClass();
    }
    void SetUp() override {
        for (ParamBlockDesc2* desc : GetLnt4BrushDetailBlockDescs())
            for (int i = 0; i < desc->Count(); ++i)
                savedDefaults.push_back({desc, *desc->GetParamDefByIndex(i)});
        detail = NewDetail();
        ASSERT_TRUE(detail);
    }
    void TearDown() override {
        detail.reset();
        std::filesystem::remove_all(IniPath());
        for (const SavedDefault& saved : savedDefaults) {
            ParamDef* def = saved.desc->GetParamDef(saved.def.ID);
            def->def = saved.def.def;
            def->ms_def = saved.def.ms_def;
            def->cur_def = saved.def.cur_def;
        }
        host::ResetScene();
    }

    static Owned<Lnt4BrushDetail> NewDetail() {
        return Owned<Lnt4BrushDetail>(
            static_cast<Lnt4BrushDetail*>(GetLnt4BrushDetailDesc()->Create(FALSE)));
    }
    static std::filesystem::path IniPath() {
        return host::MapPath(std::wstring(GetConfigsDir()) + L"\\lintra4_brush.ini");
    }
    static void WriteIni(const std::string& text) {
        std::filesystem::create_directories(IniPath().parent_path());
        std::ofstream(IniPath(), std::ios::binary) << text;
    }
    IParamBlock2* Block(int ref) { return detail->GetParamBlock(ref); }
    Lnt4Lib::BrushSettings Convert() {
        Lnt4Lib::BrushSettings record;
        detail->ToBrushSettings(record, 0);
        return record;
    }

    struct SavedDefault {
        ParamBlockDesc2* desc;
        ParamDef def;
    };
    std::vector<SavedDefault> savedDefaults;
    Owned<Lnt4BrushDetail> detail;
};

TEST_F(BrushDetailTest, NewDetailConvertsToTheBuiltInDefaults) {
    const Lnt4Lib::BrushSettings r = Convert();
    EXPECT_EQ(r.brushType, Lnt4Lib::BrushType::Solid);  // Simple
    EXPECT_FLOAT_EQ(r.detailSize, 0.16f);
    EXPECT_FLOAT_EQ(r.detailSizeRnd, 0.8f);
    EXPECT_FLOAT_EQ(r.anti, 0.5f);
    EXPECT_FLOAT_EQ(r.hSpace, 0.1f);
    EXPECT_FLOAT_EQ(r.vSpaceRnd, 1.0f);
    EXPECT_EQ(r.grooveNum, 5);
    EXPECT_FLOAT_EQ(r.mapOpacity, 1.0f);
    EXPECT_EQ(r.map, nullptr);  // no tip map
    EXPECT_EQ(r.strokeType, Lnt4Lib::StrokeType::Normal);
    EXPECT_EQ(r.strokeStyle, Lnt4Lib::StrokeStyle::Solid);
    EXPECT_FLOAT_EQ(r.strokeLength, 5.0f);
    EXPECT_FLOAT_EQ(r.strokeSpace, 5.0f);
    EXPECT_EQ(r.strokeCopy, 1);
    EXPECT_FLOAT_EQ(r.strokeDirectionAngle, -30.0f);
    EXPECT_FALSE(r.strokeLoopDirectionOff);  // Left
    EXPECT_FLOAT_EQ(r.noiseAmount, 0.0f);    // distortion off
    EXPECT_EQ(r.noiseMap, nullptr);
    EXPECT_EQ(r.sizeReductionCurve, nullptr);
    EXPECT_EQ(r.alphaReductionCurve, nullptr);
    EXPECT_FALSE(r.colorRangeHsv);
    EXPECT_FLOAT_EQ(r.colorRangeR + r.colorRangeG + r.colorRangeB, 0.0f);
    // The brush's own fields are not the detail's.
    EXPECT_FLOAT_EQ(r.size, Lnt4Lib::BrushSettings{}.size);

    Lnt4Lib::BrushLinkSettings link{1.0f, 1.0f};
    detail->ToBrushLinkSettings(link, 0);
    EXPECT_FLOAT_EQ(link.strokeSplitAngle, 90.0f);
    EXPECT_FLOAT_EQ(link.linkLength, 2.0f);
}

TEST_F(BrushDetailTest, ConversionOfEachField) {
    using Record = Lnt4Lib::BrushSettings;
    struct Case {
        const char* name;
        int block;
        ParamID id;
        float value;  // set as an int for integer parameters
        std::function<float(const Record&)> field;
        float expected;
    };
    const Case cases[] = {
        {"type Normal", Refs::BasicBlockRef, brushdetail_type, 0,
         [](const Record& r) { return float(r.brushType); }, 1},
        {"type Multiple", Refs::BasicBlockRef, brushdetail_type, 1,
         [](const Record& r) { return float(r.brushType); }, 2},
        {"type 3 as Simple", Refs::BasicBlockRef, brushdetail_type, 3,
         [](const Record& r) { return float(r.brushType); }, 0},
        {"stroke Rake", Refs::StrokeBlockRef, brushdetail_strokeType, 1,
         [](const Record& r) { return float(r.strokeType); }, 1},
        {"stroke Random", Refs::StrokeBlockRef, brushdetail_strokeType, 2,
         [](const Record& r) { return float(r.strokeType); }, 2},
        {"stroke 3 as Normal", Refs::StrokeBlockRef, brushdetail_strokeType, 3,
         [](const Record& r) { return float(r.strokeType); }, 0},
        {"style Dashed", Refs::StrokeBlockRef, brushdetail_strokeStyle, 1,
         [](const Record& r) { return float(r.strokeStyle); }, 1},
        {"style 2 as Dashed", Refs::StrokeBlockRef, brushdetail_strokeStyle, 2,
         [](const Record& r) { return float(r.strokeStyle); }, 1},
        {"map opacity scaled", Refs::BasicBlockRef, brushdetail_mapOpacity, 5,
         [](const Record& r) { return r.mapOpacity; }, 0.05f},
        {"map off", Refs::BasicBlockRef, brushdetail_mapEnable, 0,
         [](const Record& r) { return r.mapOpacity; }, 0},
        {"angle unscaled", Refs::BasicBlockRef, brushdetail_angle, 30,
         [](const Record& r) { return r.angle; }, 30},
        {"angle rnd unscaled", Refs::BasicBlockRef, brushdetail_angleRnd, 45,
         [](const Record& r) { return r.angleRnd; }, 45},
        {"stretch", Refs::BasicBlockRef, brushdetail_stretch, -50,
         [](const Record& r) { return r.stretch; }, -0.5f},
        {"groove", Refs::BasicBlockRef, brushdetail_groove, 20,
         [](const Record& r) { return r.groove; }, 0.2f},
        {"groove num", Refs::BasicBlockRef, brushdetail_grooveNum, 7,
         [](const Record& r) { return float(r.grooveNum); }, 7},
        {"size", Refs::BasicBlockRef, brushdetail_size, 25,
         [](const Record& r) { return r.detailSize; }, 0.25f},
        {"reduction end", Refs::BasicBlockRef, brushdetail_reductionEnd, 40,
         [](const Record& r) { return r.reductionEnd; }, 0.4f},
        {"stroke size rnd", Refs::StrokeBlockRef, brushdetail_strokeSizeRnd, 30,
         [](const Record& r) { return r.strokeSizeRnd; }, 0.3f},
        {"stroke length", Refs::StrokeBlockRef, brushdetail_strokeLength, 12,
         [](const Record& r) { return r.strokeLength; }, 12},
        {"stroke space rnd", Refs::StrokeBlockRef, brushdetail_strokeSpaceRnd, 10,
         [](const Record& r) { return r.strokeSpaceRnd; }, 0.1f},
        {"stroke copy", Refs::StrokeBlockRef, brushdetail_strokeCopy, 3,
         [](const Record& r) { return float(r.strokeCopy); }, 3},
        {"stroke copy rnd", Refs::StrokeBlockRef, brushdetail_strokeCopyRnd, 2,
         [](const Record& r) { return float(r.strokeCopyRnd); }, 2},
        {"stroke extend", Refs::StrokeBlockRef, brushdetail_strokeExtend, 4,
         [](const Record& r) { return r.strokeExtend; }, 4},
        {"stroke extend rnd", Refs::StrokeBlockRef, brushdetail_strokeeExtendRnd, 40,
         [](const Record& r) { return r.strokeExtendRnd; }, 0.4f},
        {"offset x", Refs::StrokeBlockRef, brushdetail_strokeOffsetX, -2.5f,
         [](const Record& r) { return r.strokeOffsetX; }, -2.5f},
        {"offset y rnd", Refs::StrokeBlockRef, brushdetail_strokeOffsetYRnd, 3,
         [](const Record& r) { return r.strokeOffsetYRnd; }, 3},
        {"normal offset", Refs::StrokeBlockRef, brushdetail_strokeNormalOffset, 6,
         [](const Record& r) { return r.strokeNormalOffset; }, 6},
        {"direction", Refs::StrokeBlockRef, brushdetail_strokeDirectionAngle, 45,
         [](const Record& r) { return r.strokeDirectionAngle; }, 45},
        {"loop Right", Refs::StrokeBlockRef, brushdetail_strokeLoopDirection, 0,
         [](const Record& r) { return float(r.strokeLoopDirectionOff); }, 1},
        {"min length", Refs::StrokeBlockRef, brushdetail_strokeMinLength, 8,
         [](const Record& r) { return r.strokeMinLength; }, 8},
        {"HSV", Refs::ColorRangeBlockRef, brushdetail_colorRangeType, 1,
         [](const Record& r) { return float(r.colorRangeHsv); }, 1},
        {"range G", Refs::ColorRangeBlockRef, brushdetail_colorRangeG, 30,
         [](const Record& r) { return r.colorRangeG; }, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<Lnt4BrushDetail> fresh = NewDetail();
        IParamBlock2* block = fresh->GetParamBlock(c.block);
        if (IsIntType(block->GetDesc()->GetParameterType(c.id)))
            block->SetValue(c.id, 0, static_cast<int>(c.value));
        else
            block->SetValue(c.id, 0, c.value);
        Record record;
        fresh->ToBrushSettings(record, 0);
        EXPECT_NEAR(c.field(record), c.expected, 1e-6f);
    }
}

TEST_F(BrushDetailTest, NoiseFieldsFollowTheNoiseSwitch) {
    IParamBlock2* noise = Block(Refs::NoiseBlockRef);
    auto* map = host::NewCheckerMap();
    detail->SetSubTexmap(1, map);
    noise->SetValue(brushdetail_noiseAmount, 0, 7.0f);
    noise->SetValue(brushdetail_noiseCycle, 0, 50.0f);
    noise->SetValue(brushdetail_noisePhaseRandom, 0, 50.0f);

    // Off: no amount and no map whatever the other values; the rest keeps the record's.
    Lnt4Lib::BrushSettings record;
    record.noiseCycle = 42.0f;
    record.noiseMap = MakeTexmapInterface(map);
    detail->ToBrushSettings(record, 0);
    EXPECT_FLOAT_EQ(record.noiseAmount, 0.0f);
    EXPECT_EQ(record.noiseMap, nullptr);
    EXPECT_FLOAT_EQ(record.noiseCycle, 42.0f);

    noise->SetValue(brushdetail_noiseEnable, 0, 1);
    record = Convert();
    EXPECT_FLOAT_EQ(record.noiseAmount, 7.0f);
    EXPECT_FLOAT_EQ(record.noiseCycle, 50.0f);
    EXPECT_FLOAT_EQ(record.noisePhaseRandom, 0.5f);
    EXPECT_FLOAT_EQ(record.noiseMapOpacity, 5.0f);  // pixels, not a fraction
    EXPECT_NE(record.noiseMap, nullptr);

    noise->SetValue(brushdetail_noiseMapEnable, 0, 0);
    record = Convert();
    EXPECT_FLOAT_EQ(record.noiseMapOpacity, 0.0f);
    EXPECT_EQ(record.noiseMap, nullptr);
}

TEST_F(BrushDetailTest, TipMapOnlyWithOpacityAndAMap) {
    EXPECT_EQ(Convert().map, nullptr);  // opacity 1 but no map
    detail->SetSubTexmap(0, host::NewCheckerMap());
    EXPECT_NE(Convert().map, nullptr);
    Block(Refs::BasicBlockRef)->SetValue(brushdetail_mapOpacity, 0, 0.0f);
    EXPECT_EQ(Convert().map, nullptr);
}

TEST_F(BrushDetailTest, ReductionCurvesOnlyWhenSwitchedOn) {
    Block(Refs::SizeReductionBlockRef)->SetValue(brushdetail_sizeReductionEnable, 0, 1);
    Lnt4Lib::BrushSettings record = Convert();
    ASSERT_NE(record.sizeReductionCurve, nullptr);
    EXPECT_EQ(record.alphaReductionCurve, nullptr);
    // The hump: nothing at the ends of a stroke, everything in the middle.
    EXPECT_NEAR(record.sizeReductionCurve->Evaluate(0.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(record.sizeReductionCurve->Evaluate(0.5f), 1.0f, 1e-2f);
    EXPECT_NEAR(record.sizeReductionCurve->Evaluate(1.0f), 0.0f, 1e-3f);

    // A stale curve in the record does not survive the switch going off.
    Block(Refs::SizeReductionBlockRef)->SetValue(brushdetail_sizeReductionEnable, 0, 0);
    Block(Refs::AlphaReductionBlockRef)->SetValue(brushdetail_alphaReductionEnable, 0, 1);
    detail->ToBrushSettings(record, 0);
    EXPECT_EQ(record.sizeReductionCurve, nullptr);
    EXPECT_NE(record.alphaReductionCurve, nullptr);
}

TEST_F(BrushDetailTest, DefaultCurvesAreTheBuiltInHump) {
    for (int ref : {Refs::SizeCurveRef, Refs::AlphaCurveRef}) {
        SCOPED_TRACE(ref);
        ICurveCtl* control = detail->GetCurveControl(ref);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(host::AsCurveControl(control)->GetResourceMaker(), detail.get());
        EXPECT_EQ(control->GetNumCurves(), 1);
        EXPECT_EQ(control->GetXRange(), Point2(0.0f, 1.0f));
        EXPECT_EQ(control->GetCCFlags(), 0x5FA17u);
        EXPECT_TRUE(control->GetDisplayMode()[0]);
        EXPECT_FALSE(control->GetDisplayMode()[1]);
        ICurve* curve = detail->GetReductionCurve(ref);
        ASSERT_EQ(curve->GetNumPts(), 3);
        EXPECT_EQ(curve->GetPoint(0, 0).p, Point2(0.0f, 0.0f));
        EXPECT_TRUE(curve->GetPoint(0, 0).flags & CURVEP_LOCKED_X);
        EXPECT_EQ(curve->GetPoint(0, 2).p, Point2(1.0f, 0.0f));
        EXPECT_TRUE(curve->GetPoint(0, 2).flags & CURVEP_LOCKED_X);
        const CurvePoint middle = curve->GetPoint(0, 1);
        EXPECT_EQ(middle.p, Point2(0.5f, 1.0f));
        EXPECT_TRUE(middle.flags & CURVEP_BEZIER);
        EXPECT_EQ(middle.in, Point2(-0.25f, 0.0f));
        EXPECT_EQ(middle.out, Point2(0.25f, 0.0f));
        EXPECT_EQ(curve->GetLookupTableSize(), 128);
    }
}

// A brush, a brush detail and a reduction made for loading end with the parts construction
// gives (the detail, the curve controls with their default curves) where the file sets no
// reference, and with what the file set where it sets one, an empty slot included. No part
// is made before the file has loaded: one made only to be replaced doubled what a loaded
// line set cost.
TEST_F(BrushDetailTest, MadeForLoadingEndsWithTheConstructionsPartsUnlessTheFileSetsThem) {
    struct Case {
        ClassDesc* desc;
        std::vector<int> partRefs;
    };
    const Case cases[] = {
        {GetLnt4BrushDesc(), {Lnt4Brush::DetailRef}},
        {GetLnt4BrushDetailDesc(), {Refs::SizeCurveRef, Refs::AlphaCurveRef}},
        {GetLnt4LineReductionDesc(), {Lnt4LineReduction::CurveRef}},
    };
    enum class FileSets { Nothing, ItsOwnParts, Empty };
    const auto create = [](ClassDesc* desc, BOOL loading) {
        return Owned<ReferenceTarget>(static_cast<ReferenceTarget*>(desc->Create(loading)));
    };
    for (const Case& c : cases) {
        for (FileSets sets : {FileSets::Nothing, FileSets::ItsOwnParts, FileSets::Empty}) {
            SCOPED_TRACE(testing::Message()
                         << c.desc->InternalName() << " file sets " << static_cast<int>(sets));
            // Made anew: what construction gives, and the parts a file brings.
            Owned<ReferenceTarget> anew = create(c.desc, FALSE);
            const std::uint64_t madeBefore = host::AnimatablesMade();
            Owned<ReferenceTarget> made = create(c.desc, TRUE);
            ASSERT_TRUE(made);
            EXPECT_NE(made->GetParamBlock(0), nullptr);
            host::ChunkLoad file({});
            ASSERT_EQ(made->Load(&file), IO_OK);
            for (int ref : c.partRefs) {
                EXPECT_EQ(made->GetReference(ref), nullptr) << ref;
                if (sets == FileSets::ItsOwnParts)
                    made->ReplaceReference(ref, anew->GetReference(ref));
                if (sets == FileSets::Empty) made->SetReference(ref, nullptr);
            }
            const std::uint64_t madeBeforeTheEnd = host::AnimatablesMade();
            host::RunPostLoadCallbacks(&file);
            for (int ref : c.partRefs) {
                SCOPED_TRACE(ref);
                ReferenceTarget* part = made->GetReference(ref);
                if (sets != FileSets::Nothing) {
                    EXPECT_EQ(part, sets == FileSets::Empty ? nullptr : anew->GetReference(ref));
                    continue;
                }
                ReferenceTarget* given = anew->GetReference(ref);
                ASSERT_TRUE(part && given);
                EXPECT_NE(part, given);
                EXPECT_EQ(part->SuperClassID(), given->SuperClassID());
                EXPECT_EQ(part->ClassID(), given->ClassID());
                if (auto* control = dynamic_cast<ICurveCtl*>(part)) {
                    EXPECT_EQ(host::AsCurveControl(control)->GetResourceMaker(), made.get());
                    ICurve* curve = control->GetControlCurve(0);
                    ICurve* givenCurve = dynamic_cast<ICurveCtl*>(given)->GetControlCurve(0);
                    ASSERT_TRUE(curve && givenCurve);
                    ASSERT_EQ(curve->GetNumPts(), givenCurve->GetNumPts());
                    for (int i = 0; i < curve->GetNumPts(); ++i) {
                        EXPECT_EQ(curve->GetPoint(0, i).p, givenCurve->GetPoint(0, i).p) << i;
                        EXPECT_EQ(curve->GetPoint(0, i).flags, givenCurve->GetPoint(0, i).flags);
                    }
                }
            }
            // Nothing but the object and its blocks before the end; after it, only what the
            // file left out.
            EXPECT_EQ(madeBeforeTheEnd - madeBefore,
                      1u + static_cast<std::uint64_t>(made->NumParamBlocks()));
            if (sets != FileSets::Nothing) {
                EXPECT_EQ(host::AnimatablesMade(), madeBeforeTheEnd);
            }
        }
    }
}

TEST_F(BrushDetailTest, ResetKeepsTheCurveControlsAndResetsTheirCurves) {
    ICurveCtl* control = detail->GetCurveControl(Refs::SizeCurveRef);
    ICurve* curve = detail->GetReductionCurve(Refs::SizeCurveRef);
    curve->SetNumPts(5);
    Block(Refs::StrokeBlockRef)->SetValue(brushdetail_strokeLength, 0, 33.0f);
    detail->Reset();
    EXPECT_EQ(detail->GetCurveControl(Refs::SizeCurveRef), control);
    EXPECT_EQ(detail->GetReductionCurve(Refs::SizeCurveRef)->GetNumPts(), 3);
    EXPECT_FLOAT_EQ(Block(Refs::StrokeBlockRef)->GetFloat(brushdetail_strokeLength), 5.0f);
}

TEST_F(BrushDetailTest, IniValuesBecomeTheDefaultsOfNewDetails) {
    WriteIni(
        "[BrushDetailStroke]\r\nstrokeLength=12.5\r\nstrokeLoopDirection=0\r\n"
        "[BrushDetailBasic]\r\ntype=0\r\n"
        "[BrushDetailColorRange]\r\ncolorRangeB=20\r\n");
    LoadBrushDetailIniDefaults();
    Owned<Lnt4BrushDetail> fresh = NewDetail();
    const Lnt4Lib::BrushSettings r = [&] {
        Lnt4Lib::BrushSettings record;
        fresh->ToBrushSettings(record, 0);
        return record;
    }();
    EXPECT_FLOAT_EQ(r.strokeLength, 12.5f);
    EXPECT_TRUE(r.strokeLoopDirectionOff);
    EXPECT_EQ(r.brushType, Lnt4Lib::BrushType::Tip);
    EXPECT_FLOAT_EQ(r.colorRangeB, 0.2f);
    EXPECT_FLOAT_EQ(r.strokeSpace, 5.0f);  // not in the file: built in
    // A reset returns to the loaded defaults too.
    detail->Reset();
    EXPECT_FLOAT_EQ(Block(Refs::StrokeBlockRef)->GetFloat(brushdetail_strokeLength), 12.5f);
}

TEST_F(BrushDetailTest, MissingOrDamagedIniGivesTheBuiltInDefaults) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"a folder", [] { std::filesystem::create_directories(IniPath()); }},
        {"values that do not parse",
         [] { WriteIni("[BrushDetailStroke]\nstrokeLength=long\nstrokeCopy=\n"); }},
        {"not an ini file", [] { WriteIni(std::string("\x00\xff\xfe[[[=\n\x01", 9)); }},
        {"curves without their points",
         [] { WriteIni("[BrushDetailSizeReductionCurve]\nnum=3\n0px=0.1\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(IniPath());
        c.make();
        LoadBrushDetailIniDefaults();
        Owned<Lnt4BrushDetail> fresh = NewDetail();
        Lnt4Lib::BrushSettings record;
        fresh->ToBrushSettings(record, 0);
        EXPECT_FLOAT_EQ(record.strokeLength, 5.0f);
        EXPECT_EQ(record.strokeCopy, 1);
        ICurve* curve = fresh->GetReductionCurve(Refs::SizeCurveRef);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->GetNumPts(), 3);
        EXPECT_EQ(curve->GetPoint(0, 1).p, Point2(0.5f, 1.0f));
    }
}

TEST_F(BrushDetailTest, DefaultCurvesComeFromTheirIniSections) {
    // The alpha curve's section is spelt "Cureve"; a section spelt otherwise is not read.
    WriteIni(
        "[BrushDetailAlphaReductionCureve]\nnum=2\n"
        "0px=0\n0py=1\n0ix=0\n0iy=0\n0ox=0\n0oy=0\n0f=0\n"
        "1px=1\n1py=0.25\n1ix=0\n1iy=0\n1ox=0\n1oy=0\n1f=0\n"
        "[BrushDetailAlphaReductionCurve]\nnum=4\n"
        "[BrushDetailSizeReductionCurve]\nnum=2\n"
        "0px=0\n0py=0.5\n0ix=0\n0iy=0\n0ox=0\n0oy=0\n0f=0\n"
        "1px=1\n1py=0.5\n1ix=0\n1iy=0\n1ox=0\n1oy=0\n1f=0\n");
    Owned<Lnt4BrushDetail> fresh = NewDetail();
    ICurve* alpha = fresh->GetReductionCurve(Refs::AlphaCurveRef);
    ASSERT_EQ(alpha->GetNumPts(), 2);
    EXPECT_FLOAT_EQ(alpha->GetPoint(0, 1).p.y, 0.25f);
    EXPECT_EQ(alpha->GetLookupTableSize(), 128);
    ICurve* size = fresh->GetReductionCurve(Refs::SizeCurveRef);
    ASSERT_EQ(size->GetNumPts(), 2);
    EXPECT_FLOAT_EQ(size->GetPoint(0, 0).p.y, 0.5f);
}

TEST_F(BrushDetailTest, ReadScopeAnswersFirstReadsUntilAWriteThroughItOrItsEnd) {
    WriteIni("[A]\nk=1\n[B]\nk=2\n");
    BrushDetailIniHandler& ini = *GetBrushIniHandler();
    auto read = [&ini](const wchar_t* section) {
        int value = -1;
        ReadIniInt(ini, section, L"k", value);
        return value;
    };
    {
        const BrushIniReadScope scope(ini);
        EXPECT_EQ(read(L"A"), 1);
        EXPECT_EQ(read(L"B"), 2);
        WriteIni("[A]\nk=5\n[B]\nk=6\n");
        {
            const BrushIniReadScope nested(ini);
            EXPECT_EQ(read(L"A"), 1);
        }
        EXPECT_EQ(read(L"B"), 2);
        EXPECT_TRUE(WriteIniInt(ini, L"A", L"k", 3));
        EXPECT_EQ(read(L"A"), 3);
        EXPECT_EQ(read(L"B"), 6);
    }
    WriteIni("[A]\nk=7\n");
    EXPECT_EQ(read(L"A"), 7);
    EXPECT_EQ(read(L"B"), -1);
}

// While a file loads, each key of the defaults file is read once; however the load ends (a
// failed open included), the next brush detail reads the file as it is then.
TEST_F(BrushDetailTest, EveryEndOfAFileLoadLetsTheNextDetailReadTheDefaultsAgain) {
    const auto writeSizeCurve = [](const char* y) {
        WriteIni(std::string("[BrushDetailSizeReductionCurve]\nnum=2\n0px=0\n0py=") + y +
                 "\n0ix=0\n0iy=0\n0ox=0\n0oy=0\n0f=0\n1px=1\n1py=1\n1ix=0\n1iy=0\n1ox=0\n"
                 "1oy=0\n1f=0\n");
    };
    const auto firstY = [] {
        Owned<Lnt4BrushDetail> fresh = NewDetail();
        return fresh->GetReductionCurve(Refs::SizeCurveRef)->GetPoint(0, 0).p.y;
    };
    struct Case {
        const char* name;
        int start, end;
    };
    const Case cases[] = {
        {"open", NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_POST_OPEN},
        {"failed open", NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_OPEN_FAILED},
        {"merge", NOTIFY_FILE_PRE_MERGE, NOTIFY_FILE_POST_MERGE},
        {"open ended by New", NOTIFY_FILE_PRE_OPEN, NOTIFY_SYSTEM_PRE_NEW},
        {"open ended by Reset", NOTIFY_FILE_PRE_OPEN, NOTIFY_SYSTEM_PRE_RESET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSizeCurve("0.5");
        BroadcastNotification(c.start);
        EXPECT_FLOAT_EQ(firstY(), 0.5f);
        writeSizeCurve("0.75");
        EXPECT_FLOAT_EQ(firstY(), 0.5f);  // read once while the file loads
        BroadcastNotification(c.end);
        EXPECT_FLOAT_EQ(firstY(), 0.75f);
    }
}

TEST_F(BrushDetailTest, CloneIsDeepAndKeepsTheName) {
    detail->SetName(L"Brush Details#4");
    Block(Refs::BasicBlockRef)->SetValue(brushdetail_angle, 0, 12.0f);
    detail->GetReductionCurve(Refs::AlphaCurveRef)->SetNumPts(4);
    auto* tip = host::NewCheckerMap();
    detail->SetSubTexmap(0, tip);

    DefaultRemapDir remap;
    Owned<Lnt4BrushDetail> clone(static_cast<Lnt4BrushDetail*>(detail->Clone(remap)));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetName(), L"Brush Details#4");
    for (int ref = 0; ref < Refs::RefCount; ++ref) {
        SCOPED_TRACE(ref);
        if (ref == Refs::NoiseMapRef) {
            EXPECT_EQ(clone->GetReference(ref), nullptr);
            continue;
        }
        ASSERT_NE(clone->GetReference(ref), nullptr);
        EXPECT_NE(clone->GetReference(ref), detail->GetReference(ref));
    }
    EXPECT_FLOAT_EQ(clone->GetParamBlock(0)->GetFloat(brushdetail_angle), 12.0f);
    EXPECT_EQ(clone->GetReductionCurve(Refs::AlphaCurveRef)->GetNumPts(), 4);
    EXPECT_EQ(host::AsCurveControl(clone->GetCurveControl(Refs::AlphaCurveRef))->GetResourceMaker(),
              clone.get());
    // The source is untouched.
    EXPECT_EQ(detail->GetSubTexmap(0), tip);
    EXPECT_EQ(host::AsCurveControl(detail->GetCurveControl(Refs::SizeCurveRef))->GetResourceMaker(),
              detail.get());
}

TEST_F(BrushDetailTest, ReferencesSubAnimsAndSubMaps) {
    EXPECT_EQ(detail->NumRefs(), 10);
    EXPECT_EQ(detail->NumSubs(), 10);
    EXPECT_EQ(detail->NumParamBlocks(), 6);
    for (int k = 0; k < 6; ++k) {
        ASSERT_NE(detail->GetParamBlock(k), nullptr);
        EXPECT_EQ(detail->GetParamBlock(k)->ID(), k);
        EXPECT_EQ(detail->GetParamBlockByID(static_cast<short>(k)), detail->GetParamBlock(k));
        EXPECT_EQ(detail->SubAnimName(k), L"");
    }
    EXPECT_EQ(detail->GetParamBlockByID(6), nullptr);
    EXPECT_EQ(detail->SubAnimName(6), L"cctl");
    EXPECT_EQ(detail->SubAnimName(7), L"cctl");
    EXPECT_EQ(detail->SubAnimName(8), L"Map");
    EXPECT_EQ(detail->SubAnimName(9), L"Noise Map");
    EXPECT_EQ(detail->SubAnimName(10), L"");
    EXPECT_EQ(detail->GetReference(10), nullptr);
    EXPECT_EQ(detail->NumSubTexmaps(), 2);
    EXPECT_EQ(detail->GetSubTexmapSlotName(2), L"");

    // A sub-map is the map parameter of its block.
    auto* noiseMap = host::NewCheckerMap();
    detail->SetSubTexmap(1, noiseMap);
    EXPECT_EQ(detail->GetReference(Refs::NoiseMapRef), noiseMap);
    EXPECT_EQ(Block(Refs::NoiseBlockRef)->GetTexmap(brushdetail_noiseMap), noiseMap);
    detail->SetSubTexmap(2, noiseMap);  // out of range: ignored
    EXPECT_EQ(detail->GetSubTexmap(2), nullptr);
    EXPECT_EQ(detail->GetReference(Refs::TipMapRef), nullptr);
}

TEST_F(BrushDetailTest, UpdateLoadsTheMapsOnceWhileValid) {
    auto* tip = new CountingMap();
    auto* below = new CountingMap();
    tip->SetSubTexmap(0, below);
    detail->SetSubTexmap(0, tip);

    Interval valid = FOREVER;
    detail->Update(5, valid);
    EXPECT_EQ(tip->updates, 1);
    EXPECT_EQ(tip->loads, 1);
    EXPECT_EQ(below->loads, 1);  // the whole sub-map tree
    EXPECT_EQ(valid, Interval(0, 100));
    EXPECT_EQ(detail->Validity(6), Interval(0, 100));
    EXPECT_EQ(tip->updates, 1);  // still valid

    // Any change invalidates.
    Block(Refs::StrokeBlockRef)->SetValue(brushdetail_strokeLength, 0, 9.0f);
    detail->Validity(6);
    EXPECT_EQ(tip->updates, 2);
    EXPECT_EQ(below->loads, 2);
    // Outside the validity the maps are asked again.
    detail->Validity(200);
    EXPECT_EQ(tip->updates, 3);
}

TEST_F(BrushDetailTest, DependentBrushColor) {
    Color color(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(detail->GetDependentBrushColor(color, 0), Color(0.1f, 0.2f, 0.3f));

    // The brush owns its detail; the fixture's own detail has no brush.
    Owned<Lnt4Brush> brush(static_cast<Lnt4Brush*>(GetLnt4BrushDesc()->Create(FALSE)));
    Color colour(1.0f, 0.5f, 0.0f);
    brush->GetParamBlock(0)->SetValue(brush_color, 0, colour);
    EXPECT_EQ(brush->GetDetail()->GetDependentBrushColor(color, 0), Color(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(color, Color(1.0f, 0.5f, 0.0f));
}

TEST_F(BrushDetailTest, ParameterAccessors) {
    detail->SetType(1, 0);
    detail->SetStrokeType(2, 0);
    detail->SetStrokeStyle(1, 0);
    detail->SetStrokeLoopDirection(0, 0);
    detail->SetColorRangeType(1, 0);
    EXPECT_EQ(Block(Refs::BasicBlockRef)->GetInt(brushdetail_type), 1);
    EXPECT_EQ(detail->GetType(0), 1);
    EXPECT_EQ(detail->GetStrokeType(0), 2);
    EXPECT_EQ(detail->GetStrokeStyle(0), 1);
    EXPECT_EQ(detail->GetStrokeLoopDirection(0), 0);
    EXPECT_EQ(detail->GetColorRangeType(0), 1);
    EXPECT_EQ(Block(Refs::ColorRangeBlockRef)->GetInt(brushdetail_colorRangeType), 1);
}

TEST_F(BrushDetailTest, NoRolloutIsOpenWithoutAnEditor) {
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(detail->GetOpenRollout(k), nullptr) << k;
    // Refreshes with nothing open do nothing.
    detail->RefreshBrushPreviews();
    detail->RefreshStrokePreview();
    detail->RefreshColorRangeRollout();
}

TEST_F(BrushDetailTest, AsATextureItIsTransparentBlack) {
    host::DefaultShadeContext sc;
    EXPECT_EQ(detail->EvalColor(sc), AColor(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(detail->EvalMono(sc), 0.0f);
    EXPECT_EQ(detail->EvalNormalPerturb(sc), Point3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(detail->LoadMapFiles(0), 1);
    EXPECT_EQ(detail->CreateParamDlg(nullptr, nullptr), nullptr);
}

}  // namespace brushdetailtest
