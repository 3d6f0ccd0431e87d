#include "line/lnt4_brush_detail.h"

#include <memory>
#include <optional>

#include <custcont.h>
#include <hold.h>
#include <icurvctl.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>
#include <windows.h>

#include "frame/clone_references.h"
#include "frame/current_time.h"
#include "frame/curve_ini.h"
#include "frame/folders.h"
#include "frame/language.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "frame/notification_registration.h"
#include "frame/open_rollout.h"
#include "frame/param_def_rows.h"
#include "frame/param_ini.h"
#include "frame/reduction_curve_control.h"
#include "frame/scene_walk.h"
#include "frame/slot_kinds.h"
#include "frame/sub_object_editor.h"
#include "line/brush_detail_rollouts.h"
#include "line/brush_preview.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_curve_interface_for_max.h"
#include "line/map_validity.h"
#include "line/max_texmap_interface.h"
#include "line/stored_names.h"

namespace {

using DetailRefs = Lnt4BrushDetailRefsDef;

// Compact declarations of the tables' rows. Every spinner here is a float spinner unless
// it is an integer one.
#define DETAIL_INT_PARAM(id, name, def, low, high, edit, spinner, label)                       \
    id, name, TYPE_INT, P_ANIMATABLE, label, p_default, static_cast<int>(def), p_range,        \
        static_cast<int>(low), static_cast<int>(high), p_ui, TYPE_SPINNER, EDITTYPE_INT, edit, \
        spinner, 0.1f, p_end

#define DETAIL_MAP_PARAM(id, name, ownerRef, subNo, control, label)                        \
    id, name, TYPE_TEXMAP, P_OWNERS_REF, label, p_ui, TYPE_TEXMAPBUTTON, control, p_refno, \
        ownerRef, p_subtexno, subNo, p_end

#define DETAIL_BLOCK(id, name, dialogId, titleId) \
    id, name, 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, id, dialogId, titleId, 0, 0, nullptr

// clang-format off
ParamBlockDesc2 basicDesc(
    DETAIL_BLOCK(brushdetail_basic_block, L"basic", 9106, 11602),
    LNT4_FLOAT_PARAM(brushdetail_mapOpacity, L"mapOpacity", 100.0f, 0.0, 100.0, 1091, 1092, 0.1f,
        1610),
    LNT4_CHECK_PARAM(brushdetail_mapEnable, L"mapEnable", true, 1093, 1611),
    DETAIL_MAP_PARAM(brushdetail_map, L"map", DetailRefs::TipMapRef, 0, 1094, 1612),
    LNT4_CHOICE_PARAM(brushdetail_type, L"type", 2, 0, 3, 1613),
    LNT4_FLOAT_PARAM(brushdetail_stretch, L"stretch", 0.0f, -100.0, 100.0, 1115, 1116, 0.1f, 1614),
    LNT4_FLOAT_PARAM(brushdetail_stretchRnd, L"stretchRnd", 0.0f, 0.0, 100.0, 1097, 1098, 0.1f,
        1615),
    LNT4_FLOAT_PARAM(brushdetail_angle, L"angle", 0.0f, -3600.0, 3600.0, 1117, 1118, 0.1f, 1616),
    LNT4_FLOAT_PARAM(brushdetail_angleRnd, L"angleRnd", 0.0f, 0.0, 360.0, 1101, 1102, 0.1f, 1617),
    LNT4_FLOAT_PARAM(brushdetail_groove, L"groove", 0.0f, 0.0, 100.0, 1103, 1104, 0.1f, 1618),
    DETAIL_INT_PARAM(brushdetail_grooveNum, L"grooveNum", 5, 3, 20, 1105, 1106, 1619),
    LNT4_FLOAT_PARAM(brushdetail_size, L"size", 16.0f, 0.1, 100.0, 1113, 1114, 0.01f, 1620),
    LNT4_FLOAT_PARAM(brushdetail_sizeRnd, L"sizeRnd", 80.0f, 0.0, 100.0, 1109, 1110, 0.1f, 1621),
    LNT4_FLOAT_PARAM(brushdetail_anti, L"anti", 50.0f, 0.0, 1000.0, 1111, 1112, 0.1f, 1622),
    LNT4_FLOAT_PARAM(brushdetail_hSpace, L"hSpace", 10.0f, 0.0, 100.0, 1126, 1127, 0.1f, 1623),
    LNT4_FLOAT_PARAM(brushdetail_hSpaceRnd, L"hSpaceRnd", 100.0f, 0.0, 100.0, 1130, 1131, 0.1f,
        1624),
    LNT4_FLOAT_PARAM(brushdetail_vSpace, L"vSpace", 10.0f, 0.0, 100.0, 1128, 1129, 0.1f, 1625),
    LNT4_FLOAT_PARAM(brushdetail_vSpaceRnd, L"vSpaceRnd", 100.0f, 0.0, 100.0, 1119, 1120, 0.1f,
        1626),
    LNT4_FLOAT_PARAM(brushdetail_reductionStart, L"reductionStart", 100.0f, 0.0, 100.0, 1121, 1122,
        0.1f, 1627),
    LNT4_FLOAT_PARAM(brushdetail_reductionEnd, L"reductionEnd", 100.0f, 0.0, 100.0, 1123, 1124,
        0.1f, 1628),
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 strokeDesc(
    DETAIL_BLOCK(brushdetail_stroke_block, L"stroke", 9119, 11603),
    LNT4_CHOICE_PARAM(brushdetail_strokeType, L"strokeType", 0, 0, 3, 1640),
    LNT4_CHOICE_PARAM(brushdetail_strokeStyle, L"strokeStyle", 0, 0, 2, 1641),
    LNT4_FLOAT_PARAM(brushdetail_strokeLength, L"strokeLength", 5.0f, 1.0, 10000.0, 1030, 1031,
        0.1f, 1642),
    LNT4_FLOAT_PARAM(brushdetail_strokeLengthRnd, L"strokeLengthRnd", 0.0f, 0.0, 100.0, 1032, 1033,
        0.1f, 1643),
    LNT4_FLOAT_PARAM(brushdetail_strokeSizeRnd, L"strokeSizeRnd", 0.0f, 0.0, 100.0, 1034, 1035,
        0.1f, 1644),
    LNT4_FLOAT_PARAM(brushdetail_strokeSpace, L"strokeSpace", 5.0f, 1.0, 1000.0, 1088, 1089, 0.1f,
        1645),
    LNT4_FLOAT_PARAM(brushdetail_strokeSpaceRnd, L"strokeSpaceRnd", 0.0f, 0.0, 100.0, 1090, 1091,
        0.1f, 1646),
    LNT4_FLOAT_PARAM(brushdetail_strokeExtend, L"strokeExtend", 0.0f, 0.0, 1000.0, 1046, 1047, 0.1f,
        1647),
    LNT4_FLOAT_PARAM(brushdetail_strokeeExtendRnd, L"strokeeExtendRnd", 0.0f, 0.0, 100.0, 1048,
        1049, 0.1f, 1648),
    DETAIL_INT_PARAM(brushdetail_strokeCopy, L"strokeCopy", 1, 1, 10, 1050, 1051, 1649),
    DETAIL_INT_PARAM(brushdetail_strokeCopyRnd, L"strokeCopyRnd", 0, 0, 10, 1052, 1053, 1650),
    LNT4_FLOAT_PARAM(brushdetail_strokeNormalOffset, L"strokeNormalOffset", 0.0f, -1000.0, 1000.0,
        1054, 1055, 0.1f, 1651),
    LNT4_FLOAT_PARAM(brushdetail_strokeNormalOffsetRnd, L"strokeNormalOffsetRnd", 0.0f, 0.0, 1000.0,
        1056, 1057, 0.1f, 1652),
    LNT4_FLOAT_PARAM(brushdetail_strokeOffsetX, L"strokeOffsetX", 0.0f, -1000.0, 1000.0, 1058, 1059,
        0.1f, 1653),
    LNT4_FLOAT_PARAM(brushdetail_strokeOffsetXRnd, L"strokeOffsetXRnd", 0.0f, 0.0, 1000.0, 1060,
        1061, 0.1f, 1654),
    LNT4_FLOAT_PARAM(brushdetail_strokeOffsetY, L"strokeOffsetY", 0.0f, -1000.0, 1000.0, 1062, 1063,
        0.1f, 1655),
    LNT4_FLOAT_PARAM(brushdetail_strokeOffsetYRnd, L"strokeOffsetYRnd", 0.0f, 0.0, 1000.0, 1064,
        1065, 0.1f, 1656),
    LNT4_FLOAT_PARAM(brushdetail_strokeSplitAngle, L"strokeSplitAngle", 90.0f, 0.0, 180.0, 1100,
        1101, 0.1f, 1657),
    LNT4_FLOAT_PARAM(brushdetail_strokeMinLength, L"strokeMinLength", 0.0f, 0.0, 100.0, 1103, 1102,
        0.1f, 1658),
    LNT4_FLOAT_PARAM(brushdetail_linkLength, L"linkLength", 2.0f, 0.0, 100.0, 1105, 1104, 0.1f,
        1659),
    LNT4_FLOAT_PARAM(brushdetail_strokeDirectionAngle, L"strokeDirectionAngle", -30.0f, -180.0,
        180.0, 1107, 1106, 0.5f, 1660),
    LNT4_CHOICE_PARAM(brushdetail_strokeLoopDirection, L"strokeLoopDirection", 1, 0, 1, 1661),
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 noiseDesc(
    DETAIL_BLOCK(brushdetail_noise_block, L"noise", 9118, 11604),
    LNT4_CHECK_PARAM(brushdetail_noiseEnable, L"noiseEnable", false, 1102, 1670),
    DETAIL_MAP_PARAM(brushdetail_noiseMap, L"noiseMap", DetailRefs::NoiseMapRef, 1, 1100, 1671),
    LNT4_FLOAT_PARAM(brushdetail_noiseMapOpacity, L"noiseMapOpacity", 5.0f, 0.0, 100.0, 1084, 1085,
        0.1f, 1672),
    LNT4_CHECK_PARAM(brushdetail_noiseMapEnable, L"noiseMapEnable", true, 1086, 1673),
    LNT4_FLOAT_PARAM(brushdetail_noiseAmount, L"noiseAmount", 5.0f, 0.0, 1000.0, 1032, 1033, 0.1f,
        1674),
    LNT4_FLOAT_PARAM(brushdetail_noiseAmountRandom, L"noiseAmountRandom", 0.0f, 0.0, 100.0, 1034,
        1035, 0.1f, 1675),
    LNT4_FLOAT_PARAM(brushdetail_noiseCycle, L"noiseCycle", 100.0f, 5.0, 1000.0, 1092, 1093, 0.1f,
        1676),
    LNT4_FLOAT_PARAM(brushdetail_noiseCycleRandom, L"noiseCycleRandom", 0.0f, 0.0, 100.0, 1094,
        1095, 0.1f, 1677),
    LNT4_FLOAT_PARAM(brushdetail_noisePhase, L"noisePhase", 0.0f, -9999.9, 9999.9, 1096, 1097, 0.1f,
        1678),
    LNT4_FLOAT_PARAM(brushdetail_noisePhaseRandom, L"noisePhaseRandom", 0.0f, 0.0, 100.0, 1098,
        1099, 0.1f, 1679),
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 sizeReductionDesc(
    DETAIL_BLOCK(brushdetail_sizeReduction_block, L"sizeReduction", 9117, 11605),
    LNT4_CHECK_PARAM(brushdetail_sizeReductionEnable, L"sizeReductionEnable", false, 1002, 1680),
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 alphaReductionDesc(
    DETAIL_BLOCK(brushdetail_alphaReduction_block, L"alphaReduction", 9116, 11606),
    LNT4_CHECK_PARAM(brushdetail_alphaReductionEnable, L"alphaReductionEnable", false, 1002, 1681),
    p_end);
// clang-format on

// clang-format off
ParamBlockDesc2 colorRangeDesc(
    DETAIL_BLOCK(brushdetail_colorRange_block, L"colorRange", 9115, 11607),
    LNT4_CHOICE_PARAM(brushdetail_colorRangeType, L"colorRangeType", 0, 0, 1, 1682),
    LNT4_FLOAT_PARAM(brushdetail_colorRangeR, L"colorRangeR", 0.0f, 0.0, 100.0, 1050, 1051, 0.1f,
        1683),
    LNT4_FLOAT_PARAM(brushdetail_colorRangeG, L"colorRangeG", 0.0f, 0.0, 100.0, 1052, 1053, 0.1f,
        1684),
    LNT4_FLOAT_PARAM(brushdetail_colorRangeB, L"colorRangeB", 0.0f, 0.0, 100.0, 1054, 1055, 0.1f,
        1685),
    p_end);
// clang-format on

ParamBlockDesc2* const detailBlockDescs[] = {
    &basicDesc, &strokeDesc, &noiseDesc, &sizeReductionDesc, &alphaReductionDesc, &colorRangeDesc};

// The block sections of "lintra4_brush.ini", in block order.
const wchar_t* const BlockSections[DetailRefs::BlockCount] = {
    BrushDetailBasicSection,          BrushDetailStrokeSection,
    BrushDetailNoiseSection,          BrushDetailSizeReductionSection,
    BrushDetailAlphaReductionSection, BrushDetailColorRangeSection};

// Sub-map slot names: the map buttons' labels.
constexpr int DetailSubMapNameIds[DetailRefs::SubMapCount] = {1612, 1671};

float Percent(IParamBlock2* block, ParamID id, TimeValue t) {
    return block->GetFloat(id, t) * 0.01f;
}

// The fixed page's procedure: its button shows the editor's root, the context kept in the
// page window's user data.
INT_PTR CALLBACK BasicPageProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message == WM_COMMAND && LOWORD(wParam) == Lnt4BrushDetail::SeeBasicButtonId &&
        HIWORD(wParam) == BN_CLICKED) {
        auto* root =
            reinterpret_cast<BrushModelessDlgUser*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (root) ShowSubObjectEditor(root, root);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

CDescLnt4BrushDetail::CDescLnt4BrushDetail()
    : Lnt4ClassDesc({.internalName = L"Lintra4_BrushDetail",
                     .classId = Class_ID(0x1efd57dd, 0x46032733),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 11600}) {}

void* CDescLnt4BrushDetail::Create(BOOL loading) {
    return CreateObject<Lnt4BrushDetail>(loading);
}

Lnt4BrushDetail::Lnt4BrushDetail(int loading) {
    GetLnt4BrushDetailDesc()->MakeAutoParamBlocks(this);
    if (loading) {
        ResetBlocks();
        curvesAfterLoad.Await({SizeCurveRef, AlphaCurveRef});
    } else {
        ResetBody();
    }
}

Lnt4BrushDetail::~Lnt4BrushDetail() {
    DeleteAllRefs();
}

void Lnt4BrushDetail::DeleteThis() {
    ReleaseSubObjectEditorContent(this);
    delete this;
}

Class_ID Lnt4BrushDetail::ClassID() {
    return GetLnt4BrushDetailDesc()->ClassID();
}

void Lnt4BrushDetail::GetClassName(MSTR& s) {
    s = StringOrEmpty(TitleStringId).c_str();
}

RefTargetHandle Lnt4BrushDetail::GetReference(int i) {
    return i >= 0 && i < RefCount ? refs[static_cast<std::size_t>(i)] : nullptr;
}

void Lnt4BrushDetail::SetReference(int i, RefTargetHandle offered) {
    if (i < 0 || i >= RefCount) return;
    // Each slot keeps only its own kind, so the casts of the getters hold.
    RefTargetHandle target = i < SizeCurveRef ? KeepIfKind<IParamBlock2>(offered)
                             : i < TipMapRef  ? KeepIfKind<ICurveCtl>(offered)
                                              : KeepIfKind<Texmap>(offered);
    refs[static_cast<std::size_t>(i)] = target;
    const bool distortionOpen = GetOpenRollout(NoiseBlockRef) != nullptr;
    switch (i) {
        case BasicBlockRef:
            // The stroke rollout's enabled controls depend on the brush type.
            if (target)
                if (auto* stroke =
                        dynamic_cast<Lnt4BrushDetailStrokeDlgProc*>(GetOpenRollout(StrokeBlockRef)))
                    stroke->Update(CurrentTime());
            break;
        case TipMapRef:
            if (IParamBlock2* basic = GetParamBlock(BasicBlockRef); basic && distortionOpen)
                if (IParamMap2* map = basic->GetMap(0)) map->Invalidate(brushdetail_map);
            RefreshBrushPreviews();
            RefreshStrokePreview();
            break;
        case NoiseMapRef:
            if (IParamBlock2* noise = GetParamBlock(NoiseBlockRef); noise && distortionOpen)
                if (IParamMap2* map = noise->GetMap(0)) map->Invalidate(brushdetail_noiseMap);
            break;
        default:
            break;
    }
    curvesAfterLoad.Settle(i);
}

IOResult Lnt4BrushDetail::Load(ILoad* iload) {
    const IOResult result = Texmap::Load(iload);
    curvesAfterLoad.Register(iload);
    return result;
}

RefResult Lnt4BrushDetail::NotifyRefChanged(const Interval& /*changeInt*/, RefTargetHandle hTarget,
                                            PartID& /*partID*/, RefMessage message,
                                            BOOL /*propagate*/) {
    if (message == REFMSG_CHANGE) {
        validity = NEVER;
        for (int k = 0; k < BlockCount; ++k) {
            IParamBlock2* block = GetParamBlock(k);
            if (block && hTarget == block) {
                OnBlockChanged(k, block->LastNotifyParamID());
                return REF_SUCCEED;
            }
        }
        if (hTarget && hTarget == GetReference(TipMapRef)) {
            RefreshBrushPreviews();
            RefreshStrokePreview();
        } else if (hTarget && (hTarget == GetReference(SizeCurveRef) ||
                               hTarget == GetReference(AlphaCurveRef))) {
            RefreshStrokePreview();
        }
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    return REF_SUCCEED;
}

void Lnt4BrushDetail::OnBlockChanged(int blockRef, ParamID p) {
    const TimeValue t = CurrentTime();
    auto* stroke = dynamic_cast<Lnt4BrushDetailStrokeDlgProc*>(GetOpenRollout(StrokeBlockRef));
    switch (blockRef) {
        case BasicBlockRef:
            // The brush rollout shows these two.
            if (p == brushdetail_stretch || p == brushdetail_angle)
                for (ReferenceMaker* dependent : DependentsOf(this))
                    if (Lnt4Brush* brush = AsBrush(dependent))
                        brush->ForEachOpenBrushRollout(BrushRolloutAction::InvalidateAll);
            if (p == brushdetail_type) {
                if (auto* basic =
                        dynamic_cast<Lnt4BrushDetailBasicDlgProc*>(GetOpenRollout(BasicBlockRef))) {
                    basic->SelectTypeCombo();
                    basic->UpdateTypeEnables(t);
                }
                if (stroke) stroke->UpdateStrokeEnables(t);
            }
            RefreshBrushPreviews();
            if (stroke) stroke->RestartPreviewTimer(PreviewDelayMs);
            break;
        case StrokeBlockRef:
            if (!stroke) break;
            if (p == brushdetail_strokeType) stroke->UpdateStrokeTypeRadios(t);
            if (p == brushdetail_strokeStyle) {
                stroke->UpdateStrokeStyleRadios(t);
                stroke->UpdateStrokeEnables(t);
            }
            if (p == brushdetail_strokeLoopDirection) stroke->UpdateLoopDirectionRadios(t);
            stroke->RestartPreviewTimer(PreviewDelayMs);
            break;
        case NoiseBlockRef:
            if (p == brushdetail_noiseEnable)
                if (auto* noise =
                        dynamic_cast<Lnt4BrushDetailNoiseDlgProc*>(GetOpenRollout(NoiseBlockRef)))
                    noise->UpdateDistortionEnables(t);
            RefreshStrokePreview();
            break;
        case SizeReductionBlockRef:
        case AlphaReductionBlockRef:
            if (ParamMap2UserDlgProc* reduction = GetOpenRollout(blockRef)) reduction->Update(t);
            RefreshStrokePreview();
            break;
        case ColorRangeBlockRef:
            if (ParamMap2UserDlgProc* colorRange = GetOpenRollout(blockRef)) colorRange->Update(t);
            break;
        default:
            break;
    }
}

ReferenceTarget* Lnt4BrushDetail::Clone(RemapDir& remap) {
    auto* clone = new Lnt4BrushDetail();  // the remap's caller takes ownership
    static_cast<MtlBase&>(*clone) = *this;
    {
        SuspendAll suspendUndo(TRUE, TRUE);
        CloneReferencesInto(*this, *clone, remap, RefCount);
        for (int k = 0; k < BlockCount; ++k)
            if (IParamBlock2* block = clone->GetParamBlock(k)) block->SetOwner(clone);
        // A cloned curve control still names this detail as the maker of its resources.
        for (int ref : {SizeCurveRef, AlphaCurveRef})
            if (ICurveCtl* control = clone->GetCurveControl(ref))
                control->RegisterResourceMaker(clone);
    }
    BaseClone(this, clone, remap);
    return clone;
}

MSTR Lnt4BrushDetail::SubAnimName(int i) {
    if (i >= 0 && i < BlockCount) {
        IParamBlock2* block = GetParamBlock(i);
        const int nameId = block ? block->GetDesc()->local_name : 0;
        return MSTR((nameId ? StringOrEmpty(nameId) : std::wstring()).c_str());
    }
    if (i == SizeCurveRef || i == AlphaCurveRef) return L"cctl";
    if (i == TipMapRef || i == NoiseMapRef) return GetSubTexmapSlotName(i - TipMapRef);
    return {};
}

IParamBlock2* Lnt4BrushDetail::GetParamBlock(int i) {
    return i >= 0 && i < BlockCount ? dynamic_cast<IParamBlock2*>(GetReference(i)) : nullptr;
}

IParamBlock2* Lnt4BrushDetail::GetParamBlockByID(short id) {
    for (int i = 0; i < BlockCount; ++i)
        if (IParamBlock2* block = GetParamBlock(i); block && block->ID() == id) return block;
    return nullptr;
}

void Lnt4BrushDetail::Update(TimeValue t, Interval& valid) {
    UpdateMapValidity(validity, t, valid, {GetReference(TipMapRef), GetReference(NoiseMapRef)});
}

Interval Lnt4BrushDetail::Validity(TimeValue t) {
    return ValidityByUpdate(*this, t);
}

void Lnt4BrushDetail::Reset() {
    GetLnt4BrushDetailDesc()->Reset(this, TRUE, TRUE);
    ResetBody();
}

void Lnt4BrushDetail::ResetBody() {
    ResetBlocks();
    for (int ref : {SizeCurveRef, AlphaCurveRef})
        DefaultCurveControl(ref);
}

void Lnt4BrushDetail::ResetBlocks() {
    validity = NEVER;
    for (int k = 0; k < BlockCount; ++k)
        if (IParamBlock2* block = GetParamBlock(k)) block->ResetAll(TRUE, TRUE);
}

void Lnt4BrushDetail::DefaultCurveControl(int ref) {
    SetUpReductionCurveControl(*this, ref);
    LoadDefaultCurve(ref);
}

void Lnt4BrushDetail::LoadDefaultCurve(int ref) {
    ICurve* curve = GetReductionCurve(ref);
    if (!curve) return;
    const wchar_t* section =
        ref == SizeCurveRef ? BrushDetailSizeCurveSection : BrushDetailAlphaCurveSection;
    if (!LoadCurveFromIni(*GetBrushIniHandler(), section, curve, L"")) {
        // A hump: factor 0 at both ends of a stroke and 1 in the middle.
        curve->SetNumPts(3);
        CurvePoint start = curve->GetPoint(0, 0);
        start.p = Point2(0.0f, 0.0f);
        start.flags |= CURVEP_LOCKED_X;
        CurvePoint end = curve->GetPoint(0, 2);
        end.p = Point2(1.0f, 0.0f);
        end.flags |= CURVEP_LOCKED_X;
        CurvePoint middle = curve->GetPoint(0, 1);
        middle.p = Point2(0.5f, 1.0f);
        middle.flags |= CURVEP_BEZIER;
        middle.in = Point2(-0.25f, 0.0f);
        middle.out = Point2(0.25f, 0.0f);
        curve->SetPoint(0, 0, &start, FALSE, TRUE);
        curve->SetPoint(0, 2, &end, TRUE, TRUE);
        curve->SetPoint(0, 1, &middle, TRUE, TRUE);
    }
    // Also after a load: the table size must not depend on what the curve was before.
    curve->SetLookupTableSize(ReductionCurveLookupTableSize);
}

Texmap* Lnt4BrushDetail::GetSubTexmap(int i) {
    return i >= 0 && i < SubMapCount ? dynamic_cast<Texmap*>(GetReference(TipMapRef + i)) : nullptr;
}

void Lnt4BrushDetail::SetSubTexmap(int i, Texmap* m) {
    if (i < 0 || i >= SubMapCount) return;
    ReplaceReference(TipMapRef + i, m);
    validity = NEVER;
}

MSTR Lnt4BrushDetail::GetSubTexmapSlotName(int i) {
    return i >= 0 && i < SubMapCount ? MSTR(StringOrEmpty(DetailSubMapNameIds[i]).c_str()) : MSTR();
}

void Lnt4BrushDetail::BeginModelessEdit(HWND rollupWindow, BrushModelessDlgUser* root) {
    IRollupWindow* rollup = GetIRollup(rollupWindow);
    if (!rollup) return;
    const int index = rollup->AppendRollup(
        ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogID(BasicPageDialogId)), BasicPageProc,
        GetString(LocalizedStringID(BasicPageTitleId)), 0, 0, ROLLUP_CAT_STANDARD);
    if (HWND page = rollup->GetPanelDlg(index))
        SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(root));
    ReleaseIRollup(rollup);
}

void Lnt4BrushDetail::CreateModelessPages(std::span<SubObjectEditorPage> pages) {
    // The maps own their procedures and delete them with themselves.
    ParamMap2UserDlgProc* procs[BlockCount] = {
        new Lnt4BrushDetailBasicDlgProc(this),     new Lnt4BrushDetailStrokeDlgProc(this),
        new Lnt4BrushDetailNoiseDlgProc(this),     new Lnt4BrushDetailDampSizeDlgProc(this),
        new Lnt4BrushDetailDampAlphaDlgProc(this), new Lnt4BrushDetailColorModDlgProc(this)};
    const TimeValue t = CurrentTime();
    for (int k = 0; k < BlockCount; ++k) {
        IParamBlock2* block = GetParamBlock(k);
        const bool hasPage = static_cast<std::size_t>(k) < pages.size();
        IParamMap2* map = nullptr;
        if (block && hasPage) {
            const ParamBlockDesc2* desc = block->GetDesc();
            map = CreateModelessParamMap2(0, block, t, ModuleInstanceHandle,
                                          MAKEINTRESOURCEW(static_cast<WORD>(desc->dlg_template)),
                                          pages[static_cast<std::size_t>(k)].window, procs[k]);
            pages[static_cast<std::size_t>(k)].title = StringOrEmpty(desc->title);
        }
        if (hasPage) pages[static_cast<std::size_t>(k)].map = map;
        if (!map) procs[k]->DeleteThis();
    }
}

std::wstring Lnt4BrushDetail::GetModelessName() {
    return GetName().data();
}

void Lnt4BrushDetail::SetModelessName(const std::wstring& name) {
    SetName(name.c_str());
    RefreshSubObjectEditorTitles(this);
    // The brush rollouts show the detail's name on their slot button.
    for (ReferenceMaker* dependent : DependentsOf(this))
        if (Lnt4Brush* brush = AsBrush(dependent))
            brush->ForEachOpenBrushRollout(BrushRolloutAction::RefreshLabels);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

Lnt4Lib::BrushType BrushTypeOfDetailType(int type) {
    switch (type) {
        case 0:
            return Lnt4Lib::BrushType::Tip;
        case 1:
            return Lnt4Lib::BrushType::MultipleTip;
        default:
            return Lnt4Lib::BrushType::Solid;
    }
}

Lnt4Lib::StrokeType StrokeTypeOfDetail(int strokeType) {
    switch (strokeType) {
        case 1:
            return Lnt4Lib::StrokeType::Rake;
        case 2:
            return Lnt4Lib::StrokeType::Random;
        default:
            return Lnt4Lib::StrokeType::Normal;
    }
}

void Lnt4BrushDetail::ToBrushSettings(Lnt4Lib::BrushSettings& record, TimeValue t) {
    Interval scratch = FOREVER;
    Update(t, scratch);
    if (IParamBlock2* basic = GetParamBlock(BasicBlockRef)) {
        record.brushType = BrushTypeOfDetailType(basic->GetInt(brushdetail_type, t));
        record.mapOpacity = basic->GetInt(brushdetail_mapEnable, t)
                                ? Percent(basic, brushdetail_mapOpacity, t)
                                : 0.0f;
        record.map = record.mapOpacity > 0.0f
                         ? MakeTexmapInterface(dynamic_cast<Texmap*>(GetReference(TipMapRef)))
                         : nullptr;
        record.angle = basic->GetFloat(brushdetail_angle, t);
        record.angleRnd = basic->GetFloat(brushdetail_angleRnd, t);
        record.stretch = Percent(basic, brushdetail_stretch, t);
        record.stretchRnd = Percent(basic, brushdetail_stretchRnd, t);
        record.groove = Percent(basic, brushdetail_groove, t);
        record.grooveNum = basic->GetInt(brushdetail_grooveNum, t);
        record.detailSize = Percent(basic, brushdetail_size, t);
        record.detailSizeRnd = Percent(basic, brushdetail_sizeRnd, t);
        record.anti = Percent(basic, brushdetail_anti, t);
        record.hSpace = Percent(basic, brushdetail_hSpace, t);
        record.hSpaceRnd = Percent(basic, brushdetail_hSpaceRnd, t);
        record.vSpace = Percent(basic, brushdetail_vSpace, t);
        record.vSpaceRnd = Percent(basic, brushdetail_vSpaceRnd, t);
        record.reductionStart = Percent(basic, brushdetail_reductionStart, t);
        record.reductionEnd = Percent(basic, brushdetail_reductionEnd, t);
    }
    if (IParamBlock2* stroke = GetParamBlock(StrokeBlockRef)) {
        record.strokeType = StrokeTypeOfDetail(stroke->GetInt(brushdetail_strokeType, t));
        record.strokeStyle = stroke->GetInt(brushdetail_strokeStyle, t) != 0
                                 ? Lnt4Lib::StrokeStyle::Dashed
                                 : Lnt4Lib::StrokeStyle::Solid;
        record.strokeSizeRnd = Percent(stroke, brushdetail_strokeSizeRnd, t);
        record.strokeLength = stroke->GetFloat(brushdetail_strokeLength, t);
        record.strokeLengthRnd = Percent(stroke, brushdetail_strokeLengthRnd, t);
        record.strokeSpace = stroke->GetFloat(brushdetail_strokeSpace, t);
        record.strokeSpaceRnd = Percent(stroke, brushdetail_strokeSpaceRnd, t);
        record.strokeCopy = stroke->GetInt(brushdetail_strokeCopy, t);
        record.strokeCopyRnd = stroke->GetInt(brushdetail_strokeCopyRnd, t);
        record.strokeExtend = stroke->GetFloat(brushdetail_strokeExtend, t);
        record.strokeExtendRnd = Percent(stroke, brushdetail_strokeeExtendRnd, t);
        record.strokeOffsetX = stroke->GetFloat(brushdetail_strokeOffsetX, t);
        record.strokeOffsetY = stroke->GetFloat(brushdetail_strokeOffsetY, t);
        record.strokeOffsetXRnd = stroke->GetFloat(brushdetail_strokeOffsetXRnd, t);
        record.strokeOffsetYRnd = stroke->GetFloat(brushdetail_strokeOffsetYRnd, t);
        record.strokeNormalOffset = stroke->GetFloat(brushdetail_strokeNormalOffset, t);
        record.strokeNormalOffsetRnd = stroke->GetFloat(brushdetail_strokeNormalOffsetRnd, t);
        record.strokeDirectionAngle = stroke->GetFloat(brushdetail_strokeDirectionAngle, t);
        record.strokeLoopDirectionOff = stroke->GetInt(brushdetail_strokeLoopDirection, t) == 0;
        record.strokeMinLength = stroke->GetFloat(brushdetail_strokeMinLength, t);
    }
    if (IParamBlock2* noise = GetParamBlock(NoiseBlockRef)) {
        if (noise->GetInt(brushdetail_noiseEnable, t)) {
            record.noiseAmount = noise->GetFloat(brushdetail_noiseAmount, t);
            record.noiseCycle = noise->GetFloat(brushdetail_noiseCycle, t);
            record.noisePhase = noise->GetFloat(brushdetail_noisePhase, t);
            record.noiseAmountRandom = Percent(noise, brushdetail_noiseAmountRandom, t);
            record.noiseCycleRandom = Percent(noise, brushdetail_noiseCycleRandom, t);
            record.noisePhaseRandom = Percent(noise, brushdetail_noisePhaseRandom, t);
            // In pixels: the engine adds the map's mono value times this to the offset.
            record.noiseMapOpacity = noise->GetInt(brushdetail_noiseMapEnable, t)
                                         ? noise->GetFloat(brushdetail_noiseMapOpacity, t)
                                         : 0.0f;
            record.noiseMap =
                record.noiseMapOpacity > 0.0f
                    ? MakeTexmapInterface(dynamic_cast<Texmap*>(GetReference(NoiseMapRef)))
                    : nullptr;
        } else {
            record.noiseAmount = 0.0f;
            record.noiseMap.reset();
        }
    }
    if (IParamBlock2* colorRange = GetParamBlock(ColorRangeBlockRef)) {
        record.colorRangeHsv = colorRange->GetInt(brushdetail_colorRangeType, t) != 0;
        record.colorRangeR = Percent(colorRange, brushdetail_colorRangeR, t);
        record.colorRangeG = Percent(colorRange, brushdetail_colorRangeG, t);
        record.colorRangeB = Percent(colorRange, brushdetail_colorRangeB, t);
    }
    struct CurveSlot {
        int blockRef;
        ParamID enable;
        int curveRef;
        std::shared_ptr<Lnt4Lib::CurveInterface>& out;
    };
    const CurveSlot curves[] = {
        {SizeReductionBlockRef, brushdetail_sizeReductionEnable, SizeCurveRef,
         record.sizeReductionCurve},
        {AlphaReductionBlockRef, brushdetail_alphaReductionEnable, AlphaCurveRef,
         record.alphaReductionCurve},
    };
    for (const CurveSlot& slot : curves) {
        IParamBlock2* block = GetParamBlock(slot.blockRef);
        ICurve* curve = GetReductionCurve(slot.curveRef);
        if (block && block->GetInt(slot.enable, t) && curve)
            slot.out = MakeCurveInterface(curve, t);
        else
            slot.out.reset();
    }
}

void Lnt4BrushDetail::ToBrushLinkSettings(Lnt4Lib::BrushLinkSettings& record, TimeValue t) {
    Interval scratch = FOREVER;
    Update(t, scratch);
    if (IParamBlock2* stroke = GetParamBlock(StrokeBlockRef)) {
        record.strokeSplitAngle = stroke->GetFloat(brushdetail_strokeSplitAngle, t);
        record.linkLength = stroke->GetFloat(brushdetail_linkLength, t);
    }
}

ParamMap2UserDlgProc* Lnt4BrushDetail::GetOpenRollout(int k) {
    IParamBlock2* block = GetParamBlock(k);
    switch (k) {
        case BasicBlockRef:
            return OpenRolloutOf<Lnt4BrushDetailBasicDlgProc>(block);
        case StrokeBlockRef:
            return OpenRolloutOf<Lnt4BrushDetailStrokeDlgProc>(block);
        case NoiseBlockRef:
            return OpenRolloutOf<Lnt4BrushDetailNoiseDlgProc>(block);
        case SizeReductionBlockRef:
            return OpenRolloutOf<Lnt4BrushDetailDampSizeDlgProc>(block);
        case AlphaReductionBlockRef:
            return OpenRolloutOf<Lnt4BrushDetailDampAlphaDlgProc>(block);
        case ColorRangeBlockRef:
            return OpenRolloutOf<Lnt4BrushDetailColorModDlgProc>(block);
        default:
            return nullptr;
    }
}

Color& Lnt4BrushDetail::GetDependentBrushColor(Color& color, TimeValue t) {
    for (ReferenceMaker* dependent : DependentsOf(this))
        if (Lnt4Brush* brush = AsBrush(dependent)) {
            color = brush->GetColor(t);
            break;
        }
    return color;
}

void Lnt4BrushDetail::RefreshColorRangeRollout() {
    if (ParamMap2UserDlgProc* colorRange = GetOpenRollout(ColorRangeBlockRef))
        colorRange->Update(CurrentTime());
}

void Lnt4BrushDetail::RefreshBrushPreviews() {
    if (auto* basic = dynamic_cast<Lnt4BrushDetailBasicDlgProc*>(GetOpenRollout(BasicBlockRef)))
        basic->RestartPreviewTimer(PreviewDelayMs);
    for (ReferenceMaker* dependent : DependentsOf(this))
        if (Lnt4Brush* brush = AsBrush(dependent))
            brush->ForEachOpenBrushRollout(BrushRolloutAction::RefreshPreview);
}

void Lnt4BrushDetail::RefreshStrokePreview() {
    if (auto* stroke = dynamic_cast<Lnt4BrushDetailStrokeDlgProc*>(GetOpenRollout(StrokeBlockRef)))
        stroke->RestartPreviewTimer(PreviewDelayMs);
}

namespace {

int BlockInt(Lnt4BrushDetail& detail, int blockRef, ParamID id, TimeValue t) {
    IParamBlock2* block = detail.GetParamBlock(blockRef);
    return block ? block->GetInt(id, t) : 0;
}

void SetBlockInt(Lnt4BrushDetail& detail, int blockRef, ParamID id, int value, TimeValue t) {
    if (IParamBlock2* block = detail.GetParamBlock(blockRef)) block->SetValue(id, t, value);
}

}  // namespace

int Lnt4BrushDetail::GetType(TimeValue t) {
    return BlockInt(*this, BasicBlockRef, brushdetail_type, t);
}
void Lnt4BrushDetail::SetType(int value, TimeValue t) {
    SetBlockInt(*this, BasicBlockRef, brushdetail_type, value, t);
}
int Lnt4BrushDetail::GetStrokeType(TimeValue t) {
    return BlockInt(*this, StrokeBlockRef, brushdetail_strokeType, t);
}
void Lnt4BrushDetail::SetStrokeType(int value, TimeValue t) {
    SetBlockInt(*this, StrokeBlockRef, brushdetail_strokeType, value, t);
}
int Lnt4BrushDetail::GetStrokeStyle(TimeValue t) {
    return BlockInt(*this, StrokeBlockRef, brushdetail_strokeStyle, t);
}
void Lnt4BrushDetail::SetStrokeStyle(int value, TimeValue t) {
    SetBlockInt(*this, StrokeBlockRef, brushdetail_strokeStyle, value, t);
}
int Lnt4BrushDetail::GetStrokeLoopDirection(TimeValue t) {
    return BlockInt(*this, StrokeBlockRef, brushdetail_strokeLoopDirection, t);
}
void Lnt4BrushDetail::SetStrokeLoopDirection(int value, TimeValue t) {
    SetBlockInt(*this, StrokeBlockRef, brushdetail_strokeLoopDirection, value, t);
}
int Lnt4BrushDetail::GetColorRangeType(TimeValue t) {
    return BlockInt(*this, ColorRangeBlockRef, brushdetail_colorRangeType, t);
}
void Lnt4BrushDetail::SetColorRangeType(int value, TimeValue t) {
    SetBlockInt(*this, ColorRangeBlockRef, brushdetail_colorRangeType, value, t);
}

ICurveCtl* Lnt4BrushDetail::GetCurveControl(int ref) {
    return ref == SizeCurveRef || ref == AlphaCurveRef ? dynamic_cast<ICurveCtl*>(GetReference(ref))
                                                       : nullptr;
}

ICurve* Lnt4BrushDetail::GetReductionCurve(int ref) {
    ICurveCtl* control = GetCurveControl(ref);
    return control ? control->GetControlCurve(0) : nullptr;
}

Lnt4BrushDetail* AsBrushDetail(Animatable* target) {
    return IsOfClass(target, GetLnt4BrushDetailDesc()) ? dynamic_cast<Lnt4BrushDetail*>(target)
                                                       : nullptr;
}

BOOL BrushDetailIniHandler::WriteString(const wchar_t* section, const wchar_t* key,
                                        const wchar_t* value) {
    remembered.clear();
    return IniHandler::WriteString(section, key, value);
}

BOOL BrushDetailIniHandler::ReadString(const wchar_t* section, const wchar_t* key, wchar_t* buffer,
                                       int bufferSize) {
    // Null names ask for lists of names, which are never remembered.
    if (openScopes == 0 || section == nullptr || key == nullptr || buffer == nullptr ||
        bufferSize <= 0)
        return IniHandler::ReadString(section, key, buffer, bufferSize);
    auto [entry, added] = remembered.try_emplace({section, key, bufferSize});
    if (added) {
        IniHandler::ReadString(section, key, buffer, bufferSize);
        entry->second = buffer;
    }
    // The remembered text was cut to this buffer size when it was read.
    entry->second.copy(buffer, entry->second.size());
    buffer[entry->second.size()] = 0;
    return buffer[0] != 0;
}

BrushIniReadScope::BrushIniReadScope(BrushDetailIniHandler& handler) : handler(handler) {
    ++handler.openScopes;
}

BrushIniReadScope::~BrushIniReadScope() {
    if (--handler.openScopes == 0) handler.remembered.clear();
}

namespace {

// The module's handler, and the read scope a file's load keeps open on it. The scope is
// declared after the handler, so it goes first at unload, when a load may still hold it
// open.
struct BrushIni {
    BrushDetailIniHandler handler{GetConfigsDir(), BrushIniFile};
    // Every brush and brush detail a scene file holds is made before the file's own values
    // arrive, and each detail reads the default curves on the way: while a file opens or
    // merges, the defaults file is read once per key, not once per brush detail.
    std::optional<BrushIniReadScope> fileLoad;
};

BrushIni& TheBrushIni() {
    static BrushIni ini;
    return ini;
}

void OnFileLoadEnds(void* /*param*/, NotifyInfo* /*info*/) {
    TheBrushIni().fileLoad.reset();
}

void OnFileLoadStarts(void* /*param*/, NotifyInfo* /*info*/) {
    // A load that sent no end of its own is ended here, so no read outlives its load.
    BrushIni& ini = TheBrushIni();
    ini.fileLoad.reset();
    ini.fileLoad.emplace(ini.handler);
}

const NotificationRegistration fileLoadRegistrations[] = {
    {OnFileLoadStarts, NOTIFY_FILE_PRE_OPEN},  {OnFileLoadEnds, NOTIFY_FILE_POST_OPEN},
    {OnFileLoadEnds, NOTIFY_FILE_OPEN_FAILED}, {OnFileLoadStarts, NOTIFY_FILE_PRE_MERGE},
    {OnFileLoadEnds, NOTIFY_FILE_POST_MERGE},  {OnFileLoadEnds, NOTIFY_SYSTEM_PRE_NEW},
    {OnFileLoadEnds, NOTIFY_SYSTEM_PRE_RESET},
};

}  // namespace

BrushDetailIniHandler* GetBrushIniHandler() {
    return &TheBrushIni().handler;
}

std::span<ParamBlockDesc2* const> GetLnt4BrushDetailBlockDescs() {
    return detailBlockDescs;
}

void LoadBrushDetailIniDefaults() {
    BrushDetailIniHandler ini(GetConfigsDir(), BrushIniFile);
    for (int k = 0; k < Lnt4BrushDetailRefsDef::BlockCount; ++k)
        LoadParamDefaultsFromIni(ini, BlockSections[k], *detailBlockDescs[k]);
}
