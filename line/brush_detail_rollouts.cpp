#include "line/brush_detail_rollouts.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include <hold.h>
#include <imtl.h>
#include <iparamb2.h>
#include <macrorec.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/cap_data_holder.h"
#include "frame/control_extensions.h"
#include "frame/curve_ini.h"
#include "frame/language.h"
#include "frame/macro_recorder_off.h"
#include "frame/mem_ini_handler.h"
#include "frame/param_ini.h"
#include "frame/save_failure.h"
#include "line/brush_preset_lists.h"
#include "line/brush_preview.h"
#include "line/lnt4_brush_detail.h"
#include "line/stored_names.h"

namespace {

using Refs = Lnt4BrushDetailRefsDef;

constexpr int BasicCopyKind = 1;
constexpr int StrokeCopyKind = 2;
constexpr int NoiseCopyKind = 3;
constexpr int SizeCopyKind = 4;
constexpr int AlphaCopyKind = 5;
// Brush type names in value order: Normal, Multiple, Simple.
constexpr int TypeNameIds[] = {11690, 11691, 11692};
constexpr int SimpleType = 2;

// One undo step "Param Change" around the edit.
template <typename Edit>
void AsParamChange(Edit&& edit) {
    theHold.Begin();
    edit();
    theHold.Accept(ParamChangeLabel().c_str());
}

IParamBlock2* DetailBlockOf(Lnt4BrushDetail* detail, int block) {
    return detail ? detail->GetParamBlock(block) : nullptr;
}

IParamMap2* MapOf(Lnt4BrushDetail* detail, int block) {
    IParamBlock2* pb = DetailBlockOf(detail, block);
    return pb ? pb->GetMap(0) : nullptr;
}

bool IsMapButtonParam(IParamMap2* map, ParamID id) {
    ParamBlockDesc2* desc = map ? map->GetDesc() : nullptr;
    const ParamDef* def = desc ? desc->GetParamDef(id) : nullptr;
    return def && def->ctrl_count > 0 && def->ctrl_type == TYPE_TEXMAPBUTTON;
}

// The map browser for maps only, with "None"; sets the detail's sub-map unless cancelled.
// The floating editor's modeless maps leave their map buttons to the rollouts.
void BrowseSubMap(Lnt4BrushDetail* detail, HWND dialog, int subMap) {
    if (!detail) return;
    BOOL isNew = FALSE;
    BOOL cancel = FALSE;
    MtlBase* picked = GetCOREInterface()->DoMaterialBrowseDlg(
        dialog, BROWSE_MAPSONLY | BROWSE_INCNONE, isNew, cancel);
    if (cancel) return;
    auto* map0 = dynamic_cast<Texmap*>(picked);
    if (picked && !map0) return;
    AsParamChange([&] { detail->SetSubTexmap(subMap, map0); });
}

// Enables a parameter's controls in the map, and a map button the map does not bind.
void EnableParam(IParamMap2* map, HWND dialog, ParamID id, bool on, int buttonId = 0) {
    if (map) map->Enable(id, on ? TRUE : FALSE);
    if (buttonId != 0 && dialog && !IsMapButtonParam(map, id))
        EnableWindow(GetDlgItem(dialog, buttonId), on ? TRUE : FALSE);
}

template <std::size_t N>
void ShowRadioGroup(HWND dialog, const std::array<int, N>& ids, int value) {
    if (!dialog) return;
    for (std::size_t k = 0; k < N; ++k)
        CheckDlgButton(dialog, ids[k], static_cast<int>(k) == value ? BST_CHECKED : BST_UNCHECKED);
}

template <std::size_t N>
int PositionInGroup(const std::array<int, N>& ids, int controlId) {
    const auto at = std::find(ids.begin(), ids.end(), controlId);
    return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
}

}  // namespace

// ---- what the preset rollouts share

Lnt4BrushDetailPresetDlgProc::Lnt4BrushDetailPresetDlgProc(Lnt4BrushDetail* detail,
                                                           MemIniHandler* presetList,
                                                           const BlockCopy& copy)
    : PresetDlgProc(presetList), detail(detail), copy(copy) {}

void Lnt4BrushDetailPresetDlgProc::OnCopy(TimeValue, IParamMap2*, UINT) {
    if (!detail) return;
    GetCaPDataHolder().Set(copy.kind, detail->GetReference(copy.blockRef),
                           copy.mapRef >= 0 ? detail->GetReference(copy.mapRef) : nullptr);
}

void Lnt4BrushDetailPresetDlgProc::OnPaste(TimeValue, IParamMap2*, UINT) {
    CaPDataHolder& holder = GetCaPDataHolder();
    if (!detail || holder.HeldKind() != copy.kind) return;
    AsParamChange([&] {
        PasteWithParamBlockRebind(detail, copy.blockRef, holder.CloneReference(0));
        if (copy.mapRef >= 0) PasteWithoutRebind(detail, copy.mapRef, holder.CloneReference(1));
    });
}

void Lnt4BrushDetailPresetDlgProc::OnMakeDefault(TimeValue, IParamMap2*, UINT) {
    IniHandler* ini = GetBrushIniHandler();
    IParamBlock2* block = DetailBlockOf(detail, copy.blockRef);
    if (!ini || !block) return;
    const bool written = WriteOrReport(
        *ini, [&](IniHandler& target) { SaveParamBlockToIni(target, copy.iniSection, block); });
    if (written) LoadParamDefaultsFromIniOfBlock(*ini, copy.iniSection, block);
}

void Lnt4BrushDetailPresetDlgProc::SetThing(ReferenceTarget* m) {
    detail = AsBrushDetail(m);
}

bool Lnt4BrushDetailPresetDlgProc::HandleSharedMessage(TimeValue t, IParamMap2* map, HWND hWnd,
                                                       UINT msg, WPARAM wParam, LPARAM lParam,
                                                       INT_PTR& answer) {
    if (HandlePresetCommand(this, t, map, hWnd, msg, wParam, lParam)) {
        answer = TRUE;
        return true;
    }
    if (IsMouseToForward(msg)) {
        ForwardMouseToParent(hWnd, msg, wParam, lParam);
        answer = FALSE;
        return true;
    }
    if (msg == WM_INITDIALOG) dialog = hWnd;
    return false;
}

// ---- basic

Lnt4BrushDetailBasicDlgProc::Lnt4BrushDetailBasicDlgProc(Lnt4BrushDetail* detail)
    : Lnt4BrushDetailPresetDlgProc(
          detail, &GetBrushPresetList(),
          {BasicCopyKind, Refs::BasicBlockRef, Refs::TipMapRef, BrushDetailBasicSection}) {}

Lnt4BrushDetailBasicDlgProc::~Lnt4BrushDetailBasicDlgProc() = default;

INT_PTR Lnt4BrushDetailBasicDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                             WPARAM wParam, LPARAM lParam) {
    if (INT_PTR answer = FALSE; HandleSharedMessage(t, map, hWnd, msg, wParam, lParam, answer))
        return answer;
    switch (msg) {
        case WM_INITDIALOG: {
            HWND combo = GetDlgItem(hWnd, TypeComboId);
            SendMessageW(combo, CB_RESETCONTENT, 0, 0);
            for (int id : TypeNameIds) {
                const wchar_t* name = GetString(id);
                SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name ? name : L""));
            }
            SelectTypeCombo();
            UpdateTypeEnables(t);
            preview = std::make_shared<PictureControlExtension>(
                GetDlgItem(hWnd, PreviewId), [this](HDC dc, int width, int height) {
                    if (detail)
                        DrawBrushTipPreview(detail, dc, width, height,
                                            GetCOREInterface()->GetTime());
                });
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == TypeComboId && HIWORD(wParam) == CBN_SELCHANGE && detail) {
                const auto selected = static_cast<int>(
                    SendMessageW(GetDlgItem(hWnd, TypeComboId), CB_GETCURSEL, 0, 0));
                if (selected != CB_ERR && selected != detail->GetType(t))
                    AsParamChange([&] { detail->SetType(selected, t); });
                return TRUE;
            }
            if (id == MapButtonId && HIWORD(wParam) == BN_CLICKED) {
                BrowseSubMap(detail, hWnd, 0);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

void Lnt4BrushDetailBasicDlgProc::Update(TimeValue t) {
    SelectTypeCombo();
    UpdateTypeEnables(t);
    RestartPreviewTimer(PreviewDelayMs);
}

void Lnt4BrushDetailBasicDlgProc::SelectTypeCombo() {
    if (!dialog || !detail) return;
    const int type = detail->GetType(GetCOREInterface()->GetTime());
    // A type without an entry (3, from scripting) selects none.
    SendMessageW(GetDlgItem(dialog, TypeComboId), CB_SETCURSEL, static_cast<WPARAM>(type), 0);
}

void Lnt4BrushDetailBasicDlgProc::UpdateTypeEnables(TimeValue t) {
    if (!detail) return;
    IParamMap2* map = MapOf(detail, Refs::BasicBlockRef);
    const int type = detail->GetType(t);
    // Type 3 has no column; it draws as Simple, so it enables as Simple.
    const bool multiple = type == 1;
    const bool notSimple = type == 0 || type == 1;
    for (ParamID id : {brushdetail_size, brushdetail_sizeRnd, brushdetail_anti, brushdetail_hSpace,
                       brushdetail_hSpaceRnd, brushdetail_vSpace, brushdetail_vSpaceRnd})
        EnableParam(map, dialog, id, multiple);
    for (ParamID id : {brushdetail_groove, brushdetail_grooveNum, brushdetail_reductionStart,
                       brushdetail_reductionEnd, brushdetail_mapOpacity, brushdetail_mapEnable})
        EnableParam(map, dialog, id, notSimple);
    EnableParam(map, dialog, brushdetail_map, notSimple, MapButtonId);
}

void Lnt4BrushDetailBasicDlgProc::RestartPreviewTimer(int milliseconds) {
    if (preview) preview->StartTimer(milliseconds);
}

void Lnt4BrushDetailBasicDlgProc::LoadPreset(const wchar_t* name) {
    IParamBlock2* block = DetailBlockOf(detail, Refs::BasicBlockRef);
    if (!block || !presetList) return;
    MacroRecorderOff quiet;
    AsParamChange([&] { LoadParamBlockFromIni(*presetList, name, block); });
}

void Lnt4BrushDetailBasicDlgProc::SavePreset(const wchar_t* name) {
    IParamBlock2* block = DetailBlockOf(detail, Refs::BasicBlockRef);
    if (!block || !presetList) return;
    SaveParamBlockToIni(*presetList, name, block);
}

// ---- stroke

Lnt4BrushDetailStrokeDlgProc::Lnt4BrushDetailStrokeDlgProc(Lnt4BrushDetail* detail)
    : Lnt4BrushDetailPresetDlgProc(
          detail, &GetStrokePresetList(),
          {StrokeCopyKind, Refs::StrokeBlockRef, -1, BrushDetailStrokeSection}) {}

Lnt4BrushDetailStrokeDlgProc::~Lnt4BrushDetailStrokeDlgProc() = default;

INT_PTR Lnt4BrushDetailStrokeDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                              WPARAM wParam, LPARAM lParam) {
    if (INT_PTR answer = FALSE; HandleSharedMessage(t, map, hWnd, msg, wParam, lParam, answer))
        return answer;
    switch (msg) {
        case WM_INITDIALOG:
            UpdateStrokeEnables(t);
            UpdateStrokeTypeRadios(t);
            UpdateStrokeStyleRadios(t);
            UpdateLoopDirectionRadios(t);
            preview = std::make_shared<PictureControlExtension>(
                GetDlgItem(hWnd, PreviewId), [this](HDC dc, int width, int height) {
                    BuildStrokePreview(this, dc, width, height);
                });
            return TRUE;
        case WM_COMMAND: {
            if (!detail) return FALSE;
            const int id = LOWORD(wParam);
            struct Group {
                int position;
                int (Lnt4BrushDetail::*get)(TimeValue);
                void (Lnt4BrushDetail::*set)(int, TimeValue);
            };
            for (const Group& group :
                 {Group{PositionInGroup(StrokeTypeIds, id), &Lnt4BrushDetail::GetStrokeType,
                        &Lnt4BrushDetail::SetStrokeType},
                  Group{PositionInGroup(StrokeStyleIds, id), &Lnt4BrushDetail::GetStrokeStyle,
                        &Lnt4BrushDetail::SetStrokeStyle},
                  Group{PositionInGroup(LoopDirectionIds, id),
                        &Lnt4BrushDetail::GetStrokeLoopDirection,
                        &Lnt4BrushDetail::SetStrokeLoopDirection}}) {
                if (group.position < 0) continue;
                if ((detail->*group.get)(t) != group.position)
                    AsParamChange([&] { (detail->*group.set)(group.position, t); });
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

void Lnt4BrushDetailStrokeDlgProc::Update(TimeValue t) {
    UpdateStrokeEnables(t);
    UpdateStrokeTypeRadios(t);
    UpdateStrokeStyleRadios(t);
    UpdateLoopDirectionRadios(t);
    RestartPreviewTimer(PreviewDelayMs);
}

void Lnt4BrushDetailStrokeDlgProc::UpdateStrokeEnables(TimeValue t) {
    if (!detail) return;
    if (dialog) {
        const BOOL typesOn = detail->GetType(t) != SimpleType ? TRUE : FALSE;
        for (int id : StrokeTypeIds)
            EnableWindow(GetDlgItem(dialog, id), typesOn);
    }
    const bool dashed = detail->GetStrokeStyle(t) != 0;
    IParamMap2* map = MapOf(detail, Refs::StrokeBlockRef);
    for (ParamID id : {brushdetail_strokeLength, brushdetail_strokeLengthRnd,
                       brushdetail_strokeSpace, brushdetail_strokeSpaceRnd})
        EnableParam(map, dialog, id, dashed);
}

void Lnt4BrushDetailStrokeDlgProc::UpdateStrokeTypeRadios(TimeValue t) {
    if (detail) ShowRadioGroup(dialog, StrokeTypeIds, detail->GetStrokeType(t));
}

void Lnt4BrushDetailStrokeDlgProc::UpdateStrokeStyleRadios(TimeValue t) {
    if (detail) ShowRadioGroup(dialog, StrokeStyleIds, detail->GetStrokeStyle(t));
}

void Lnt4BrushDetailStrokeDlgProc::UpdateLoopDirectionRadios(TimeValue t) {
    if (detail) ShowRadioGroup(dialog, LoopDirectionIds, detail->GetStrokeLoopDirection(t));
}

void Lnt4BrushDetailStrokeDlgProc::RestartPreviewTimer(int milliseconds) {
    if (preview) preview->StartTimer(milliseconds);
}

void Lnt4BrushDetailStrokeDlgProc::LoadPreset(const wchar_t* name) {
    if (!detail || !presetList) return;
    {
        MacroRecorderOff quiet;
        AsParamChange([&] {
            for (int block = Refs::StrokeBlockRef; block <= Refs::ColorRangeBlockRef; ++block)
                if (IParamBlock2* pb = DetailBlockOf(detail, block))
                    LoadParamBlockFromIni(*presetList, name, pb);
            if (ICurve* size = detail->GetReductionCurve(Refs::SizeCurveRef))
                LoadCurveFromIni(*presetList, name, size, BrushSizeCurveKeyPrefix);
            if (ICurve* alpha = detail->GetReductionCurve(Refs::AlphaCurveRef))
                LoadCurveFromIni(*presetList, name, alpha, BrushAlphaCurveKeyPrefix);
        });
    }
    // The curve views show the new curves.
    for (int block : {Refs::SizeReductionBlockRef, Refs::AlphaReductionBlockRef})
        if (ParamMap2UserDlgProc* rollout = detail->GetOpenRollout(block))
            rollout->SetThing(detail);
}

void Lnt4BrushDetailStrokeDlgProc::SavePreset(const wchar_t* name) {
    if (!detail || !presetList) return;
    for (int block = Refs::StrokeBlockRef; block <= Refs::ColorRangeBlockRef; ++block)
        if (IParamBlock2* pb = DetailBlockOf(detail, block))
            SaveParamBlockToIni(*presetList, name, pb);
    if (ICurve* size = detail->GetReductionCurve(Refs::SizeCurveRef))
        SaveCurveToIni(*presetList, name, size, BrushSizeCurveKeyPrefix);
    if (ICurve* alpha = detail->GetReductionCurve(Refs::AlphaCurveRef))
        SaveCurveToIni(*presetList, name, alpha, BrushAlphaCurveKeyPrefix);
}

// ---- distortion

Lnt4BrushDetailNoiseDlgProc::Lnt4BrushDetailNoiseDlgProc(Lnt4BrushDetail* detail)
    : Lnt4BrushDetailPresetDlgProc(
          detail, nullptr,
          {NoiseCopyKind, Refs::NoiseBlockRef, Refs::NoiseMapRef, BrushDetailNoiseSection}) {}

INT_PTR Lnt4BrushDetailNoiseDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                             WPARAM wParam, LPARAM lParam) {
    if (INT_PTR answer = FALSE; HandleSharedMessage(t, map, hWnd, msg, wParam, lParam, answer))
        return answer;
    switch (msg) {
        case WM_INITDIALOG:
            UpdateDistortionEnables(t);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == MapButtonId && HIWORD(wParam) == BN_CLICKED) {
                BrowseSubMap(detail, hWnd, 1);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void Lnt4BrushDetailNoiseDlgProc::Update(TimeValue t) {
    UpdateDistortionEnables(t);
}

void Lnt4BrushDetailNoiseDlgProc::UpdateDistortionEnables(TimeValue t) {
    IParamBlock2* block = DetailBlockOf(detail, Refs::NoiseBlockRef);
    if (!block) return;
    const bool on = block->GetInt(brushdetail_noiseEnable, t) != 0;
    IParamMap2* map = block->GetMap(0);
    for (ParamID id :
         {brushdetail_noiseMapOpacity, brushdetail_noiseMapEnable, brushdetail_noiseAmount,
          brushdetail_noiseAmountRandom, brushdetail_noiseCycle, brushdetail_noiseCycleRandom,
          brushdetail_noisePhase, brushdetail_noisePhaseRandom})
        EnableParam(map, dialog, id, on);
    EnableParam(map, dialog, brushdetail_noiseMap, on, MapButtonId);
}

// ---- size and alpha reduction

Lnt4BrushDetailDampSizeDlgProc::Lnt4BrushDetailDampSizeDlgProc(Lnt4BrushDetail* detail)
    : detail(detail) {}

INT_PTR Lnt4BrushDetailDampSizeDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                                WPARAM wParam, LPARAM lParam) {
    if (const INT_PTR handled = CurveCapDlgProc::DlgProc(t, map, hWnd, msg, wParam, lParam))
        return handled;
    if (IsMouseToForward(msg)) ForwardMouseToParent(hWnd, msg, wParam, lParam);
    return FALSE;
}

void Lnt4BrushDetailDampSizeDlgProc::SetThing(ReferenceTarget* m) {
    SetCurveActive(false);
    detail = AsBrushDetail(m);
    LayoutCurveControl();
    Update(GetCOREInterface()->GetTime());
}

ReferenceTarget* Lnt4BrushDetailDampSizeDlgProc::EditedObject() const {
    return detail;
}

bool Lnt4BrushDetailDampSizeDlgProc::IsCurveEnabled(TimeValue t) {
    IParamBlock2* block = Block();
    return block && block->GetInt(brushdetail_sizeReductionEnable, t) != 0;
}
int Lnt4BrushDetailDampSizeDlgProc::GetCopyKind() {
    return SizeCopyKind;
}
std::vector<int> Lnt4BrushDetailDampSizeDlgProc::GetPasteKinds() {
    return {7, 6, 5};
}
int Lnt4BrushDetailDampSizeDlgProc::GetCurveRefIndex() {
    return Refs::SizeCurveRef;
}
const wchar_t* Lnt4BrushDetailDampSizeDlgProc::GetCurveIniKey() {
    return BrushDetailSizeCurveSection;
}
int Lnt4BrushDetailDampSizeDlgProc::GetBlockRefIndex() {
    return Refs::SizeReductionBlockRef;
}
const wchar_t* Lnt4BrushDetailDampSizeDlgProc::GetIniSection() {
    return BrushDetailSizeReductionSection;
}
IniHandler* Lnt4BrushDetailDampSizeDlgProc::GetIniHandler() {
    return GetBrushIniHandler();
}

Lnt4BrushDetailDampAlphaDlgProc::Lnt4BrushDetailDampAlphaDlgProc(Lnt4BrushDetail* detail)
    : Lnt4BrushDetailDampSizeDlgProc(detail) {}

bool Lnt4BrushDetailDampAlphaDlgProc::IsCurveEnabled(TimeValue t) {
    IParamBlock2* block = Block();
    return block && block->GetInt(brushdetail_alphaReductionEnable, t) != 0;
}
int Lnt4BrushDetailDampAlphaDlgProc::GetCopyKind() {
    return AlphaCopyKind;
}
std::vector<int> Lnt4BrushDetailDampAlphaDlgProc::GetPasteKinds() {
    return {7, 6, 4};
}
int Lnt4BrushDetailDampAlphaDlgProc::GetCurveRefIndex() {
    return Refs::AlphaCurveRef;
}
const wchar_t* Lnt4BrushDetailDampAlphaDlgProc::GetCurveIniKey() {
    return BrushDetailAlphaCurveSection;
}
int Lnt4BrushDetailDampAlphaDlgProc::GetBlockRefIndex() {
    return Refs::AlphaReductionBlockRef;
}
const wchar_t* Lnt4BrushDetailDampAlphaDlgProc::GetIniSection() {
    return BrushDetailAlphaReductionSection;
}

// ---- colour range

Lnt4BrushDetailColorModDlgProc::Lnt4BrushDetailColorModDlgProc(Lnt4BrushDetail* detail)
    : detail(detail) {}

INT_PTR Lnt4BrushDetailColorModDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg,
                                                WPARAM wParam, LPARAM lParam) {
    if (const INT_PTR handled = ColorModDlgProc::DlgProc(t, map, hWnd, msg, wParam, lParam))
        return handled;
    if (IsMouseToForward(msg)) ForwardMouseToParent(hWnd, msg, wParam, lParam);
    return FALSE;
}

void Lnt4BrushDetailColorModDlgProc::SetThing(ReferenceTarget* m) {
    detail = AsBrushDetail(m);
    Update(GetCOREInterface()->GetTime());
}

ReferenceTarget* Lnt4BrushDetailColorModDlgProc::EditedObject() const {
    return detail;
}

Color Lnt4BrushDetailColorModDlgProc::GetBaseColor(TimeValue t) {
    Color color(0.0f, 0.0f, 0.0f);
    if (detail) detail->GetDependentBrushColor(color, t);
    return color;
}

std::array<float, 3> Lnt4BrushDetailColorModDlgProc::GetRangeAmounts(TimeValue t) {
    IParamBlock2* block = GetColorRangeBlock();
    if (!block) return {};
    return {block->GetFloat(brushdetail_colorRangeR, t) * 0.01f,
            block->GetFloat(brushdetail_colorRangeG, t) * 0.01f,
            block->GetFloat(brushdetail_colorRangeB, t) * 0.01f};
}

int Lnt4BrushDetailColorModDlgProc::GetRangeType(TimeValue t) {
    return detail ? detail->GetColorRangeType(t) : 0;
}

void Lnt4BrushDetailColorModDlgProc::SetRangeType(int type, TimeValue t) {
    if (detail) detail->SetColorRangeType(type, t);
}

IParamBlock2* Lnt4BrushDetailColorModDlgProc::GetColorRangeBlock() {
    return DetailBlockOf(detail, Refs::ColorRangeBlockRef);
}

const wchar_t* Lnt4BrushDetailColorModDlgProc::GetIniSection() {
    return BrushDetailColorRangeSection;
}

IniHandler* Lnt4BrushDetailColorModDlgProc::GetIniHandler() {
    return GetBrushIniHandler();
}

// ---- previews

void DrawBrushTipPreview(Lnt4BrushDetail* detail, HDC dc, int width, int height, TimeValue t) {
    if (!detail) return;
    Lnt4Lib::BrushSettings brush;
    detail->ToBrushSettings(brush, t);
    PaintBrushTipPreview(brush, dc, width, height);
}

bool DrawStrokePreview(Lnt4BrushDetail* detail, HDC dc, int width, int height, TimeValue t,
                       PreviewRaster& raster) {
    if (!detail) return false;
    Lnt4Lib::BrushSettings brush;
    detail->ToBrushSettings(brush, t);
    Lnt4Lib::BrushLinkSettings links;
    detail->ToBrushLinkSettings(links, t);
    return PaintStrokePreview(brush, links, dc, width, height, raster);
}

void BuildStrokePreview(Lnt4BrushDetailStrokeDlgProc* rollout, HDC dc, int width, int height) {
    if (!rollout || !rollout->GetDetail()) return;
    std::shared_ptr<PreviewRaster>& raster = rollout->StrokeRaster();
    if (!FitPreviewRaster(raster, width, height)) return;
    DrawStrokePreview(rollout->GetDetail(), dc, width, height, GetCOREInterface()->GetTime(),
                      *raster);
}
