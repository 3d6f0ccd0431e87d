#include "material/lnt4_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <hold.h>
#include <imtl.h>
#include <ioapi.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <plugapi.h>
#include <ref.h>
#include <render.h>

#include "engine/random16.h"
#include "frame/blend_color.h"
#include "frame/clone_references.h"
#include "frame/current_time.h"
#include "frame/curve_ini.h"
#include "frame/folders.h"
#include "frame/ini_handler.h"
#include "frame/language.h"
#include "frame/load_chunks.h"
#include "frame/macro_recorder_off.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "frame/open_rollout.h"
#include "frame/param_def_rows.h"
#include "frame/param_ini.h"
#include "frame/reduction_curve_control.h"
#include "frame/slot_kinds.h"
#include "material/lnt4_stroke_dlg_procs.h"
#include "material/stored_names.h"
#include "material/stroke_shade_context.h"

namespace {

using StrokeMapRefs = Lnt4StrokeRefsDef;

constexpr int SubMapNameId = 10590;
// Sub-animation names of references 5 to 7.
constexpr int UVGenNameId = 10580;
constexpr int SizeCurveNameId = 10581;
constexpr int AlphaCurveNameId = 10582;
// Pattern units per unit of screen height.
constexpr float PatternScale = 480.0f;

#define STROKE_BLOCK(id, name, dialogId, titleId) \
    id, name, titleId, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, id, dialogId, titleId, 0, 0, nullptr

#define STROKE_WORLD_PARAM(id, name, def, low, high, edit, spinner, label)                  \
    id, name, TYPE_FLOAT, P_ANIMATABLE, label, p_default, static_cast<float>(def), p_range, \
        static_cast<double>(low), static_cast<double>(high), p_ui, TYPE_SPINNER,            \
        EDITTYPE_UNIVERSE, edit, spinner, 0.1f, p_end

// clang-format off
ParamBlockDesc2 coordExtensionsDesc(
    STROKE_BLOCK(0, L"coordExtensions", 9138, 10501),
    LNT4_FLOAT_PARAM(stroke_randomU, L"randomU", 0.0f, 0.0, 100.0, 1013, 1014, 0.01f, 510),
    LNT4_FLOAT_PARAM(stroke_randomV, L"randomV", 0.0f, 0.0, 100.0, 1015, 1016, 0.01f, 511),
    LNT4_CHOICE_PARAM(stroke_origin, L"origin", 0, 0, 1, 512),
    STROKE_WORLD_PARAM(stroke_zReductionStart, L"zReductionStart", 100.0f, 1.0, 1000000.0, 1017,
        1018, 513),
    STROKE_WORLD_PARAM(stroke_zReductionEnd, L"zReductionEnd", 100.0f, 1.0, 1000000.0, 1020, 1021,
        514),
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 strokesDesc(
    STROKE_BLOCK(1, L"strokes", 9134, 10502),
    stroke_color, L"color", TYPE_RGBA, P_ANIMATABLE, 515, p_default, Color(0.0f, 0.0f, 0.0f),
        p_ui, TYPE_COLORSWATCH, 1016, p_end,
    LNT4_FLOAT_PARAM(stroke_mapOpacity, L"mapOpacity", 100.0f, 0.0, 100.0, 1017, 1018, 0.1f, 516),
    LNT4_CHECK_PARAM(stroke_mapEnable, L"mapEnable", true, 1019, 517),
    stroke_map, L"map", TYPE_TEXMAP, P_OWNERS_REF, 518, p_ui, TYPE_TEXMAPBUTTON, 1020,
        p_refno, StrokeMapRefs::ColorMapRef, p_subtexno, 0, p_end,
    LNT4_CHOICE_PARAM(stroke_blendMode, L"blendMode", 0, 0, BlendModeCount - 1, 519),
    LNT4_FLOAT_PARAM(stroke_blendAmount, L"blendAmount", 100.0f, 0.0, 100.0, 1022, 1023, 0.1f, 520),
    LNT4_FLOAT_PARAM(stroke_size, L"size", 5.0f, 0.1, 100.0, 1024, 1025, 0.01f, 521),
    LNT4_FLOAT_PARAM(stroke_sizeRnd, L"sizeRnd", 0.0f, 0.0, 100.0, 1026, 1029, 0.1f, 522),
    LNT4_FLOAT_PARAM(stroke_anti, L"anti", 0.0f, 0.0, 1000.0, 1038, 1039, 0.1f, 523),
    LNT4_FLOAT_PARAM(stroke_length, L"length", 0.0f, 0.0, 1000.0, 1030, 1031, 0.1f, 524),
    LNT4_FLOAT_PARAM(stroke_lengthRnd, L"lengthRnd", 0.0f, 0.0, 100.0, 1032, 1033, 0.1f, 525),
    LNT4_FLOAT_PARAM(stroke_hSpace, L"hSpace", 10.0f, 0.0, 1000.0, 1041, 1042, 0.1f, 526),
    LNT4_FLOAT_PARAM(stroke_hSpaceRnd, L"hSpaceRnd", 0.0f, 0.0, 100.0, 1045, 1046, 0.1f, 527),
    LNT4_FLOAT_PARAM(stroke_vSpace, L"vSpace", 10.0f, 0.0, 1000.0, 1043, 1044, 0.1f, 528),
    LNT4_FLOAT_PARAM(stroke_vSpaceRnd, L"vSpaceRnd", 0.0f, 0.0, 100.0, 1047, 1048, 0.1f, 529),
    LNT4_FLOAT_PARAM(stroke_angle, L"angle", 0.0f, -3600.0, 3600.0, 1034, 1035, 0.1f, 530),
    LNT4_FLOAT_PARAM(stroke_angleRnd, L"angleRnd", 0.0f, 0.0, 180.0, 1036, 1037, 0.1f, 531),
    LNT4_FLOAT_PARAM(stroke_curvature, L"curvature", 0.0f, -100.0, 100.0, 1040, 1049, 0.1f, 532),
    LNT4_FLOAT_PARAM(stroke_shape, L"shape", 0.0f, -200.0, 200.0, 1050, 1051, 0.1f, 533),
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 strokeSizeReductionDesc(
    STROKE_BLOCK(2, L"sizeReduction", 9137, 10503),
    LNT4_CHECK_PARAM(stroke_reductionEnable, L"sizeReductionEnable", false, 1002, 534),
    LNT4_FLOAT_PARAM(stroke_reductionRandom, L"sizeReductionRandom", 0.0f, 0.0, 100.0, 1020, 1021,
        0.1f, 535),
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 strokeAlphaReductionDesc(
    STROKE_BLOCK(3, L"alphaReduction", 9136, 10504),
    LNT4_CHECK_PARAM(stroke_reductionEnable, L"alphaReductionEnable", false, 1002, 536),
    LNT4_FLOAT_PARAM(stroke_reductionRandom, L"alphaReductionRandom", 0.0f, 0.0, 100.0, 1020, 1021,
        0.1f, 537),
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 strokeColorRangeDesc(
    STROKE_BLOCK(4, L"colorRange", 9135, 10505),
    LNT4_CHOICE_PARAM(stroke_colorRangeType, L"colorRangeType", 0, 0, 1, 538),
    LNT4_FLOAT_PARAM(stroke_colorRangeR, L"colorRangeR", 0.0f, 0.0, 100.0, 1050, 1051, 0.1f, 539),
    LNT4_FLOAT_PARAM(stroke_colorRangeG, L"colorRangeG", 0.0f, 0.0, 100.0, 1052, 1053, 0.1f, 540),
    LNT4_FLOAT_PARAM(stroke_colorRangeB, L"colorRangeB", 0.0f, 0.0, 100.0, 1054, 1055, 0.1f, 541),
    p_end);
// clang-format on

ParamBlockDesc2* const strokeBlockDescs[] = {&coordExtensionsDesc, &strokesDesc,
                                             &strokeSizeReductionDesc, &strokeAlphaReductionDesc,
                                             &strokeColorRangeDesc};

float StrokeBlockFloat(IParamBlock2* block, ParamID id, TimeValue t, Interval& valid) {
    return block ? block->GetFloat(id, t, valid) : 0.0f;
}

int StrokeBlockInt(IParamBlock2* block, ParamID id, TimeValue t, Interval& valid) {
    return block ? block->GetInt(id, t, valid) : 0;
}

// The coordinates generator's dialog made by the last CreateParamDlg; user-interface thread.
ParamDlg* uvGenDialog = nullptr;

}  // namespace

CDescLnt4Stroke::CDescLnt4Stroke()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Stroke",
                     .classId = Class_ID(0x1b9d7cc6, 0x19e06b02),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 10500}) {}

void* CDescLnt4Stroke::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4Stroke>();
}

AColor StrokeSampler::Sample(ShadeContext& sc, float u, float v) {
    return map.SampleStrokeMap(sc, u, v);
}

AColor StrokeSampler::SampleFilter(ShadeContext& sc, float u, float v, float /*du*/, float /*dv*/) {
    return map.SampleStrokeMap(sc, u, v);
}

float StrokeSampler::SampleMono(ShadeContext& sc, float u, float v) {
    const AColor c = map.SampleStrokeMap(sc, u, v);
    return (std::clamp(c.r, 0.0f, 1.0f) + std::clamp(c.g, 0.0f, 1.0f) +
            std::clamp(c.b, 0.0f, 1.0f)) *
           0.33333334f * c.a;
}

float StrokeSampler::SampleMonoFilter(ShadeContext& sc, float u, float v, float /*du*/,
                                      float /*dv*/) {
    return SampleMono(sc, u, v);
}

Lnt4Stroke::Lnt4Stroke() {
    GetStrokeTables();  // filled by the first map, before any render thread reads them
    GetLnt4StrokeDesc()->MakeAutoParamBlocks(this);
    InitStroke();
}

Lnt4Stroke::~Lnt4Stroke() {
    DeleteAllRefs();
}

Class_ID Lnt4Stroke::ClassID() {
    return GetLnt4StrokeDesc()->ClassID();
}

void Lnt4Stroke::GetClassName(MSTR& s) {
    s = StringOrEmpty(StrokeNameStringId).c_str();
}

MSTR Lnt4Stroke::SubAnimName(int i) {
    if (i >= 0 && i < BlockCount) return MSTR(StringOrEmpty(strokeBlockDescs[i]->title).c_str());
    switch (i) {
        case UVGenRef:
            return MSTR(StringOrEmpty(UVGenNameId).c_str());
        case SizeCurveRef:
            return MSTR(StringOrEmpty(SizeCurveNameId).c_str());
        case AlphaCurveRef:
            return MSTR(StringOrEmpty(AlphaCurveNameId).c_str());
        case ColorMapRef:
            return GetSubTexmapSlotName(0);
        default:
            return {};
    }
}

IParamBlock2* Lnt4Stroke::GetParamBlock(int i) {
    return i >= 0 && i < BlockCount ? dynamic_cast<IParamBlock2*>(GetReference(i)) : nullptr;
}

IParamBlock2* Lnt4Stroke::GetParamBlockByID(short id) {
    for (int i = 0; i < BlockCount; ++i)
        if (IParamBlock2* block = GetParamBlock(i); block && block->ID() == id) return block;
    return nullptr;
}

RefTargetHandle Lnt4Stroke::GetReference(int i) {
    return i >= 0 && i < RefCount ? refs[static_cast<std::size_t>(i)] : nullptr;
}

void Lnt4Stroke::SetReference(int i, RefTargetHandle offered) {
    if (i < 0 || i >= RefCount) return;
    // Each slot keeps only its own kind, so the casts of the getters hold.
    RefTargetHandle target = i < UVGenRef      ? KeepIfKind<IParamBlock2>(offered)
                             : i == UVGenRef   ? KeepIfKind<UVGen>(offered)
                             : i < ColorMapRef ? KeepIfKind<ICurveCtl>(offered)
                                               : KeepIfKind<Texmap>(offered);
    refs[static_cast<std::size_t>(i)] = target;
    if (i == UVGenRef) theUVGen = dynamic_cast<UVGen*>(target);
}

ICurveCtl* Lnt4Stroke::GetCurveControl(int ref) {
    return ref == SizeCurveRef || ref == AlphaCurveRef ? dynamic_cast<ICurveCtl*>(GetReference(ref))
                                                       : nullptr;
}

UVGen* Lnt4Stroke::GetTheUVGen() {
    return theUVGen;
}

void Lnt4Stroke::InitStroke() {
    validity = NEVER;
    for (int k = 0; k < BlockCount; ++k)
        if (IParamBlock2* block = GetParamBlock(k)) block->ResetAll(TRUE, TRUE);
    if (UVGen* uvGen = GetTheUVGen()) {
        uvGen->Reset();
    } else {
        SuspendAll suspendUndo(TRUE, TRUE);
        ReplaceReference(UVGenRef, GetNewDefaultUVGen());
    }
    if (auto* stdGen = dynamic_cast<StdUVGen*>(GetTheUVGen())) {
        MacroRecorderOff recorderOff;
        stdGen->SetClipFlag(FALSE);
        stdGen->InitSlotType(MAPSLOT_ENVIRON);
        stdGen->SetCoordMapping(UVMAP_SCREEN_ENV);
        stdGen->SetBlur(0.0f, 0);
        stdGen->SetBlurOffs(0.0f, 0);
    }
    for (int ref : {SizeCurveRef, AlphaCurveRef})
        if (ICurveCtl* control = SetUpReductionCurveControl(*this, ref, StrokeCurveControlFlags))
            NewCurveCreatedCallback(0, control);
    validity = NEVER;
}

void Lnt4Stroke::ResetCallback(int curvenum, ICurveCtl* ccont) {
    NewCurveCreatedCallback(curvenum, ccont);
    if (ccont) ccont->Redraw();
}

void Lnt4Stroke::NewCurveCreatedCallback(int curvenum, ICurveCtl* ccont) {
    ICurve* curve = ccont ? ccont->GetControlCurve(curvenum) : nullptr;
    if (!curve) return;
    const wchar_t* section = nullptr;
    if (ccont == GetReference(SizeCurveRef)) section = StrokeDampSizeCurveSection;
    if (ccont == GetReference(AlphaCurveRef)) section = StrokeDampAlphaCurveSection;
    if (section && LoadCurveFromIni(*GetStrokeIniHandler(), section, curve, L"")) return;
    curve->SetNumPts(2);
    CurvePoint first = curve->GetPoint(0, 0);
    first.p.y = 1.0f;
    first.flags |= CURVEP_LOCKED_X;
    curve->SetPoint(0, 0, &first, FALSE, TRUE);
    CurvePoint last = curve->GetPoint(0, 1);
    last.p.y = 0.0f;
    last.flags |= CURVEP_LOCKED_X;
    curve->SetPoint(0, 1, &last, TRUE, TRUE);
    curve->SetLookupTableSize(ReductionCurveLookupTableSize);
}

RefResult Lnt4Stroke::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                       PartID& /*partID*/, RefMessage message, BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        if (hTarget && hTarget == GetReference(UVGenRef)) {
            if (auto* excd =
                    OpenRolloutOf<Lnt4StrokeExcdDlgProc>(GetParamBlock(CoordExtensionsBlockRef)))
                excd->Refresh();
            return REF_SUCCEED;
        }
        for (int k = 0; k < BlockCount; ++k) {
            IParamBlock2* block = GetParamBlock(k);
            if (block && hTarget == block) {
                const ParamID p = block->LastNotifyParamID();
                strokeBlockDescs[k]->InvalidateUI(p);
                OnBlockChanged(k, p);
                break;
            }
        }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    return REF_SUCCEED;
}

void Lnt4Stroke::OnBlockChanged(int blockRef, ParamID p) {
    const TimeValue t = CurrentTime();
    switch (blockRef) {
        case CoordExtensionsBlockRef:
            if (p == stroke_origin)
                if (auto* excd = OpenRolloutOf<Lnt4StrokeExcdDlgProc>(GetParamBlock(blockRef)))
                    excd->Refresh();
            break;
        case StrokesBlockRef:
            if (p == stroke_blendMode) {
                if (auto* basic = OpenRolloutOf<Lnt4StrokeBasicDlgProc>(GetParamBlock(blockRef)))
                    basic->SelectBlendMode();
            } else if (p == stroke_color) {
                if (ParamMap2UserDlgProc* colorRange = GetOpenRollout(ColorRangeBlockRef))
                    colorRange->Update(t);
            }
            break;
        case SizeReductionBlockRef:
        case AlphaReductionBlockRef:
            if (p == stroke_reductionEnable)
                if (ParamMap2UserDlgProc* reduction = GetOpenRollout(blockRef))
                    reduction->Update(t);
            break;
        case ColorRangeBlockRef:
            if (ParamMap2UserDlgProc* colorRange = GetOpenRollout(blockRef)) colorRange->Update(t);
            break;
        default:
            break;
    }
}

ParamMap2UserDlgProc* Lnt4Stroke::GetOpenRollout(int k) {
    IParamBlock2* block = GetParamBlock(k);
    switch (k) {
        case CoordExtensionsBlockRef:
            return OpenRolloutOf<Lnt4StrokeExcdDlgProc>(block);
        case StrokesBlockRef:
            return OpenRolloutOf<Lnt4StrokeBasicDlgProc>(block);
        case SizeReductionBlockRef:
            return OpenRolloutOf<Lnt4StrokeDampSizeDlgProc>(block);
        case AlphaReductionBlockRef:
            return OpenRolloutOf<Lnt4StrokeDampAlphaDlgProc>(block);
        case ColorRangeBlockRef:
            return OpenRolloutOf<Lnt4StrokeColorModDlgProc>(block);
        default:
            return nullptr;
    }
}

namespace {
constexpr USHORT StrokeMapDataChunk = 0x1000;
}  // namespace

IOResult Lnt4Stroke::Save(ISave* isave) {
    isave->BeginChunk(StrokeMapDataChunk);
    const IOResult saved = MtlBase::Save(isave);
    isave->EndChunk();
    return saved;
}

IOResult Lnt4Stroke::Load(ILoad* iload) {
    return LoadChunks(
        iload, [&](USHORT id) { return id == StrokeMapDataChunk ? MtlBase::Load(iload) : IO_OK; });
}

ReferenceTarget* Lnt4Stroke::Clone(RemapDir& remap) {
    auto* clone = new Lnt4Stroke();  // the remap's caller takes ownership
    static_cast<MtlBase&>(*clone) = *this;
    {
        SuspendAll suspendUndo(TRUE, TRUE);
        CloneReferencesInto(*this, *clone, remap, RefCount);
        for (int k = 0; k < BlockCount; ++k)
            if (IParamBlock2* block = clone->GetParamBlock(k)) block->SetOwner(clone);
        // A cloned curve control still names the source as the maker of its resources.
        for (int ref : {SizeCurveRef, AlphaCurveRef})
            if (ICurveCtl* control = clone->GetCurveControl(ref))
                control->RegisterResourceMaker(clone);
    }
    BaseClone(this, clone, remap);
    return clone;
}

ULONG Lnt4Stroke::LocalRequirements(int subMtlNum) {
    UVGen* uvGen = GetTheUVGen();
    return uvGen ? uvGen->Requirements(subMtlNum) : 0;
}

void Lnt4Stroke::LocalMappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) {
    if (UVGen* uvGen = GetTheUVGen()) uvGen->MappingsRequired(subMtlNum, mapreq, bumpreq);
}

void Lnt4Stroke::Update(TimeValue t, Interval& valid) {
    if (validity.InInterval(t)) {
        valid &= validity;
        return;
    }
    validity = FOREVER;
    UVGen* uvGen = GetTheUVGen();
    if (uvGen) uvGen->Update(t, validity);
    StrokeSettings s;
    IParamBlock2* coord = GetParamBlock(CoordExtensionsBlockRef);
    s.randomU = StrokeBlockFloat(coord, stroke_randomU, t, validity);
    s.randomV = StrokeBlockFloat(coord, stroke_randomV, t, validity);
    s.zReductionStart = StrokeBlockFloat(coord, stroke_zReductionStart, t, validity);
    s.zReductionEnd = StrokeBlockFloat(coord, stroke_zReductionEnd, t, validity);
    s.origin = StrokeBlockInt(coord, stroke_origin, t, validity);
    if (!uvGen || uvGen->GetSlotType() != MAPSLOT_ENVIRON) s.origin = 0;
    if (IParamBlock2* b = GetParamBlock(StrokesBlockRef)) {
        s.color = b->GetColor(stroke_color, t, validity);
        s.mapOpacity = b->GetFloat(stroke_mapOpacity, t, validity);
        s.mapEnable = b->GetInt(stroke_mapEnable, t, validity);
        s.blendMode = b->GetInt(stroke_blendMode, t, validity);
        s.blendAmount = b->GetFloat(stroke_blendAmount, t, validity) * 0.01f;
        s.size = b->GetFloat(stroke_size, t, validity);
        s.sizeRnd = b->GetFloat(stroke_sizeRnd, t, validity);
        s.anti = b->GetFloat(stroke_anti, t, validity);
        s.length = b->GetFloat(stroke_length, t, validity);
        s.lengthRnd = b->GetFloat(stroke_lengthRnd, t, validity);
        s.hSpace = b->GetFloat(stroke_hSpace, t, validity);
        s.hSpaceRnd = b->GetFloat(stroke_hSpaceRnd, t, validity);
        s.vSpace = b->GetFloat(stroke_vSpace, t, validity);
        s.vSpaceRnd = b->GetFloat(stroke_vSpaceRnd, t, validity);
        s.angle = b->GetFloat(stroke_angle, t, validity);
        s.angleRnd = b->GetFloat(stroke_angleRnd, t, validity);
        s.curvature = b->GetFloat(stroke_curvature, t, validity);
        s.shape = b->GetFloat(stroke_shape, t, validity);
    }
    IParamBlock2* sizeReduction = GetParamBlock(SizeReductionBlockRef);
    s.sizeReductionEnable = StrokeBlockInt(sizeReduction, stroke_reductionEnable, t, validity);
    s.sizeReductionRandom =
        StrokeBlockFloat(sizeReduction, stroke_reductionRandom, t, validity) * 0.02f;
    IParamBlock2* alphaReduction = GetParamBlock(AlphaReductionBlockRef);
    s.alphaReductionEnable = StrokeBlockInt(alphaReduction, stroke_reductionEnable, t, validity);
    s.alphaReductionRandom =
        StrokeBlockFloat(alphaReduction, stroke_reductionRandom, t, validity) * 0.02f;
    IParamBlock2* colorRange = GetParamBlock(ColorRangeBlockRef);
    s.colorRangeType = StrokeBlockInt(colorRange, stroke_colorRangeType, t, validity) == 0
                           ? StrokeColorRange::Rgb
                           : StrokeColorRange::Hsv;
    s.colorRangeR = StrokeBlockFloat(colorRange, stroke_colorRangeR, t, validity);
    s.colorRangeG = StrokeBlockFloat(colorRange, stroke_colorRangeG, t, validity);
    s.colorRangeB = StrokeBlockFloat(colorRange, stroke_colorRangeB, t, validity);
    DeriveStrokeValues(s);
    cache = s;
    if (Texmap* colorMap = GetSubTexmap(0)) colorMap->Update(t, validity);
    for (int ref : {SizeCurveRef, AlphaCurveRef})
        if (ICurveCtl* control = GetCurveControl(ref)) control->Update(t, validity);
    valid &= validity;
}

void Lnt4Stroke::Reset() {
    GetLnt4StrokeDesc()->Reset(this, TRUE, TRUE);
    InitStroke();
}

Interval Lnt4Stroke::Validity(TimeValue t) {
    Interval scratch = FOREVER;
    Update(t, scratch);
    return validity;
}

ParamDlg* Lnt4Stroke::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    UVGen* uvGen = GetTheUVGen();
    uvGenDialog = uvGen ? uvGen->CreateParamDlg(hwMtlEdit, imp) : nullptr;
    IAutoMParamDlg* dlg = GetLnt4StrokeDesc()->CreateParamDlgs(hwMtlEdit, imp, this);
    if (!dlg) return nullptr;
    if (uvGenDialog) dlg->AddDlg(uvGenDialog);
    // The dialog answers only its first rollout; each block reaches its own.
    for (int i = 0; i < NumParamBlocks(); ++i) {
        IParamBlock2* block = GetParamBlock(i);
        IParamMap2* map = block ? block->GetMap() : nullptr;
        if (!map) continue;
        ParamMap2UserDlgProc* proc = nullptr;  // the map deletes it through DeleteThis
        const ParamBlockDesc2* desc = map->GetDesc();
        if (desc == &coordExtensionsDesc)
            proc = new Lnt4StrokeExcdDlgProc(this);
        else if (desc == &strokesDesc)
            proc = new Lnt4StrokeBasicDlgProc(this, GetStrokeMapPresetList());
        else if (desc == &strokeSizeReductionDesc)
            proc = new Lnt4StrokeDampSizeDlgProc(this);
        else if (desc == &strokeAlphaReductionDesc)
            proc = new Lnt4StrokeDampAlphaDlgProc(this);
        else if (desc == &strokeColorRangeDesc)
            proc = new Lnt4StrokeColorModDlgProc(this);
        if (!proc) continue;
        InstallRolloutProc(map, proc);
    }
    GetLnt4StrokeDesc()->RestoreRolloutState();
    return dlg;
}

BOOL Lnt4Stroke::SetDlgThing(ParamDlg* dlg) {
    if (!dlg || dlg != uvGenDialog) return FALSE;
    dlg->SetThing(GetTheUVGen());
    return TRUE;
}

AColor Lnt4Stroke::EvalColor(ShadeContext& sc) {
    UVGen* uvGen = GetTheUVGen();
    if (!uvGen) return AColor(0.0f, 0.0f, 0.0f, 0.0f);
    AColor c = uvGen->EvalUVMap(sc, &sampler, TRUE);
    return AColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
}

float Lnt4Stroke::EvalMono(ShadeContext& sc) {
    UVGen* uvGen = GetTheUVGen();
    return uvGen ? uvGen->EvalUVMapMono(sc, &sampler, TRUE) : 0.0f;
}

Point3 Lnt4Stroke::EvalNormalPerturb(ShadeContext& sc) {
    UVGen* uvGen = GetTheUVGen();
    if (!uvGen) return Point3(0.0f, 0.0f, 0.0f);
    Point3 dPdu;
    Point3 dPdv;
    uvGen->GetBumpDP(sc, dPdu, dPdv);
    const Point2 d = uvGen->EvalDeriv(sc, &sampler, TRUE) * 0.02f;
    return dPdu * d.x + dPdv * d.y;
}

void Lnt4Stroke::GetUVTransform(Matrix3& uvtrans) {
    if (UVGen* uvGen = GetTheUVGen()) uvGen->GetUVTransform(uvtrans);
}

int Lnt4Stroke::GetTextureTiling() {
    UVGen* uvGen = GetTheUVGen();
    return uvGen ? uvGen->GetTextureTiling() : U_WRAP | V_WRAP;
}

int Lnt4Stroke::GetUVWSource() {
    UVGen* uvGen = GetTheUVGen();
    return uvGen ? uvGen->GetUVWSource() : UVWSRC_EXPLICIT;
}

int Lnt4Stroke::GetMapChannel() {
    UVGen* uvGen = GetTheUVGen();
    return uvGen ? uvGen->GetMapChannel() : 1;
}

Texmap* Lnt4Stroke::GetSubTexmap(int i) {
    return i == 0 ? dynamic_cast<Texmap*>(GetReference(ColorMapRef)) : nullptr;
}

void Lnt4Stroke::SetSubTexmap(int i, Texmap* m) {
    if (i != 0) return;
    ReplaceReference(ColorMapRef, m);
    strokesDesc.InvalidateUI(stroke_map);
    validity = NEVER;
}

MSTR Lnt4Stroke::GetSubTexmapSlotName(int i) {
    return i == 0 ? MSTR(StringOrEmpty(SubMapNameId).c_str()) : MSTR();
}

void Lnt4Stroke::EvalStrokeColor(ShadeContext& sc, AColor& colour, int& blendMode,
                                 int animationIndex, float strokeScale) {
    if (!sc.GetCache(this, colour)) {
        UVGen* uvGen = GetTheUVGen();
        StrokeShadeContext wrapper(sc, animationIndex, strokeScale);
        colour = uvGen ? uvGen->EvalUVMap(wrapper, &sampler, TRUE) : AColor(0.0f, 0.0f, 0.0f, 0.0f);
        sc.PutCache(this, colour);
    }
    blendMode = cache.blendMode;
    colour.a *= cache.blendAmount;
}

AColor Lnt4Stroke::SampleStrokeMap(ShadeContext& sc, float u, float v) {
    if (auto* wrapper = dynamic_cast<StrokeShadeContext*>(&sc))
        return EvalStrokeAtUV(sc, u, v, wrapper->animationIndex, wrapper->strokeScale);
    return EvalStrokeAtUV(sc, u, v, 0, 1.0f);
}

AColor Lnt4Stroke::EvalStrokeAtUV(ShadeContext& sc, float u, float v, int animationIndex,
                                  float strokeScale) {
    const StrokeSettings& s = cache;
    RenderGlobalContext* g = sc.globContext;
    const bool inEditor = sc.InMtlEditor() != FALSE;
    Point2 p(u - 0.5f, v - 0.5f);
    if (s.origin == 1 && !inEditor && g)
        if (RenderInstance* instance = g->GetRenderInstance(sc.NodeID())) {
            const Point2 pivot = g->MapToScreen(instance->objToCam.GetTrans());
            p = Point2(u - pivot.x / static_cast<float>(g->devWidth),
                       v - pivot.y / static_cast<float>(g->devHeight));
        }
    UVGen* uvGen = GetTheUVGen();
    if (g && uvGen && uvGen->GetSlotType() == MAPSLOT_ENVIRON && g->devHeight != 0)
        p.x =
            p.x * static_cast<float>(g->devWidth) * g->devAspect / static_cast<float>(g->devHeight);
    p.y = -p.y;
    ApplyShapeDependence(p, sc);
    Lnt4Lib::Random16 offset(
        GetStrokeTables().a[static_cast<std::uint32_t>(animationIndex) & (StrokeTableSize - 1)]);
    p.x += (offset.NextFloat() - 0.5f) * -2.0f * s.randomU;
    p.y += (offset.NextFloat() - 0.5f) * -2.0f * s.randomV;
    p = Point2(s.cosAngle * p.x - s.sinAngle * p.y, s.sinAngle * p.x + s.cosAngle * p.y);
    if (s.origin == 1 && !inEditor) ApplyZReduction(p, sc);
    p = p * PatternScale;
    p.y = p.y + p.x * 0.0001f * p.x * s.curvature;
    p = p * strokeScale;
    return EvalStrokePattern(sc.CurTime(), p, animationIndex, sc);
}

void Lnt4Stroke::ApplyShapeDependence(Point2& p, ShadeContext& sc) {
    const StrokeSettings& s = cache;
    RenderGlobalContext* g = sc.globContext;
    if (s.shape == 0.0f || !g || sc.NodeID() == -1) return;
    // Without a render instance for the node the shape is not known: the step is skipped.
    RenderInstance* instance = g->GetRenderInstance(sc.NodeID());
    if (!instance) return;
    const Point3 o = sc.VectorFrom(sc.PObj(), REF_OBJECT);
    float radius = std::sqrt(instance->radsq);
    if (g->projType != PROJ_PARALLEL) radius *= sc.P().z;
    const float k = s.shape * 0.01f * o.z / (static_cast<float>(g->devHeight) * radius);
    p.x -= o.x * k * g->xscale;
    p.y -= o.y * k * g->yscale;
}

void Lnt4Stroke::ApplyZReduction(Point2& p, ShadeContext& sc) {
    RenderGlobalContext* g = sc.globContext;
    RenderInstance* instance = g ? g->GetRenderInstance(sc.NodeID()) : nullptr;
    if (!instance) return;
    const float depth = -instance->objToCam.GetTrans().z;
    const float start = cache.zReductionStart;
    const float end = cache.zReductionEnd;
    if (depth > start && start < end)
        p = p * ((std::min(end, depth) + 0.00001f) / (start + 0.00001f));
    else if (depth < start && end < start)
        p = p * ((start + 0.00001f) / (std::max(end, depth) + 0.00001f));
}

AColor Lnt4Stroke::EvalStrokePattern(TimeValue t, Point2 p, int animationIndex, ShadeContext& sc) {
    const StrokeSettings& s = cache;
    Color base = s.color;
    if (s.mapEnable)
        if (Texmap* colorMap = GetSubTexmap(0)) {
            const AColor m = colorMap->EvalColor(sc);
            const float k = s.mapOpacity * 0.01f;
            base = base * (1.0f - m.a * k) + Color(m.r, m.g, m.b) * k;
        }
    StrokeCurves curves;
    curves.t = t;
    if (ICurveCtl* size = GetCurveControl(SizeCurveRef)) curves.size = size->GetControlCurve(0);
    if (ICurveCtl* alpha = GetCurveControl(AlphaCurveRef)) curves.alpha = alpha->GetControlCurve(0);
    return StrokePatternAt(s, curves, p, animationIndex, base);
}

int Lnt4Stroke::GetStrokeBlendMode(TimeValue t) {
    IParamBlock2* b = GetParamBlock(StrokesBlockRef);
    return b ? b->GetInt(stroke_blendMode, t) : 0;
}

void Lnt4Stroke::SetStrokeBlendMode(int mode, TimeValue t) {
    if (IParamBlock2* b = GetParamBlock(StrokesBlockRef)) b->SetValue(stroke_blendMode, t, mode);
}

Color Lnt4Stroke::GetStrokeColor(TimeValue t) {
    IParamBlock2* b = GetParamBlock(StrokesBlockRef);
    return b ? b->GetColor(stroke_color, t) : Color(0.0f, 0.0f, 0.0f);
}

Point3 Lnt4Stroke::GetStrokeColorRange(TimeValue t) {
    IParamBlock2* b = GetParamBlock(ColorRangeBlockRef);
    if (!b) return Point3(0.0f, 0.0f, 0.0f);
    return Point3(b->GetFloat(stroke_colorRangeR, t), b->GetFloat(stroke_colorRangeG, t),
                  b->GetFloat(stroke_colorRangeB, t)) *
           0.01f;
}

int Lnt4Stroke::GetStrokeColorRangeType(TimeValue t) {
    IParamBlock2* b = GetParamBlock(ColorRangeBlockRef);
    return b ? b->GetInt(stroke_colorRangeType, t) : 0;
}

void Lnt4Stroke::SetColorRangeType(int type, TimeValue t) {
    if (IParamBlock2* b = GetParamBlock(ColorRangeBlockRef))
        b->SetValue(stroke_colorRangeType, t, type);
}

int Lnt4Stroke::GetStrokeOrigin(TimeValue t) {
    IParamBlock2* b = GetParamBlock(CoordExtensionsBlockRef);
    return b ? b->GetInt(stroke_origin, t) : 0;
}

Lnt4Stroke* AsStroke(Animatable* target) {
    return IsOfClass(target, GetLnt4StrokeDesc()) ? dynamic_cast<Lnt4Stroke*>(target) : nullptr;
}

std::span<ParamBlockDesc2* const> GetLnt4StrokeBlockDescs() {
    return strokeBlockDescs;
}

IniHandler* GetStrokeIniHandler() {
    static IniHandler handler(GetConfigsDir(), StrokeIniFile);
    return &handler;
}

MemIniHandler* GetStrokeMapPresetList() {
    static MemIniHandler list = ReadMemIniFile(GetPresetsDir(), StrokePresetFile);
    return &list;
}

void ReloadStrokeUVGenDialog() {
    if (uvGenDialog) uvGenDialog->ReloadDialog();
}

void LoadStrokeIniDefaults() {
    IniHandler ini(GetConfigsDir(), StrokeIniFile);
    LoadParamDefaultsFromIni(ini, StrokeColorRangeSection, strokeColorRangeDesc);
    LoadParamDefaultsFromIni(ini, StrokeDampSizeSection, strokeSizeReductionDesc);
    LoadParamDefaultsFromIni(ini, StrokeDampAlphaSection, strokeAlphaReductionDesc);
}
