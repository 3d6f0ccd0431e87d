#include "material/lnt4_stroke_dlg_procs.h"

#include <hold.h>
#include <imtl.h>
#include <iparamb2.h>
#include <windows.h>

#include "frame/blend_color.h"
#include "frame/current_time.h"
#include "frame/curve_ini.h"
#include "frame/language.h"
#include "frame/macro_recorder_off.h"
#include "frame/mem_ini_handler.h"
#include "frame/param_ini.h"
#include "frame/uvgen_ini.h"
#include "material/lnt4_stroke.h"
#include "material/stored_names.h"

namespace {

IParamBlock2* StrokeBlock(Lnt4Stroke* map, int ref) {
    return map ? map->GetParamBlock(ref) : nullptr;
}

ICurve* StrokeCurve(Lnt4Stroke* map, int ref) {
    ICurveCtl* control = map ? map->GetCurveControl(ref) : nullptr;
    return control ? control->GetControlCurve(0) : nullptr;
}

}  // namespace

INT_PTR Lnt4StrokeExcdDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*paramMap*/, HWND hWnd,
                                       UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            dialog = hWnd;
            Refresh();
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id != ScreenCenterId && id != ObjectCenterId) return FALSE;
            const int origin = id == ObjectCenterId ? 1 : 0;
            IParamBlock2* block = StrokeBlock(map, Lnt4StrokeRefsDef::CoordExtensionsBlockRef);
            if (!block || origin == map->GetStrokeOrigin(0)) return FALSE;
            theHold.Begin();
            block->SetValue(stroke_origin, 0, origin);
            theHold.Accept(ParamChangeLabel().c_str());
            return FALSE;
        }
        default:
            return FALSE;
    }
}

void Lnt4StrokeExcdDlgProc::SetThing(ReferenceTarget* m) {
    map = AsStroke(m);
    Refresh();
}

void Lnt4StrokeExcdDlgProc::Refresh() {
    IParamBlock2* block = StrokeBlock(map, Lnt4StrokeRefsDef::CoordExtensionsBlockRef);
    if (!block || !dialog) return;
    const int origin = map->GetStrokeOrigin(0);
    CheckDlgButton(dialog, ObjectCenterId, origin != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, ScreenCenterId, origin == 0 ? BST_CHECKED : BST_UNCHECKED);
    UVGen* uvGen = map->GetTheUVGen();
    const bool environment = uvGen && uvGen->GetSlotType() == MAPSLOT_ENVIRON;
    EnableWindow(GetDlgItem(dialog, ScreenCenterId), environment ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, ObjectCenterId), environment ? TRUE : FALSE);
    IParamMap2* paramMap = block->GetMap(0);
    if (!paramMap) return;
    const BOOL zReduction = environment && origin == 1 ? TRUE : FALSE;
    paramMap->Enable(stroke_zReductionStart, zReduction);
    paramMap->Enable(stroke_zReductionEnd, zReduction);
}

INT_PTR Lnt4StrokeBasicDlgProc::DlgProc(TimeValue t, IParamMap2* paramMap, HWND hWnd, UINT msg,
                                        WPARAM wParam, LPARAM lParam) {
    if (HandlePresetCommand(this, t, paramMap, hWnd, msg, wParam, lParam)) return TRUE;
    dialog = hWnd;
    switch (msg) {
        case WM_INITDIALOG:
            FillBlendModeCombo(GetDlgItem(hWnd, BlendComboId));
            SelectBlendMode();
            return TRUE;
        case WM_COMMAND: {
            if (LOWORD(wParam) != BlendComboId) return FALSE;
            if (HIWORD(wParam) != CBN_SELCHANGE || !map) return TRUE;
            const auto selected =
                static_cast<int>(SendMessageW(GetDlgItem(hWnd, BlendComboId), CB_GETCURSEL, 0, 0));
            if (selected == CB_ERR || selected == map->GetStrokeBlendMode(0)) return TRUE;
            theHold.Begin();
            map->SetStrokeBlendMode(selected, 0);
            theHold.Accept(ParamChangeLabel().c_str());
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void Lnt4StrokeBasicDlgProc::SetThing(ReferenceTarget* m) {
    map = AsStroke(m);
    SelectBlendMode();
}

void Lnt4StrokeBasicDlgProc::SelectBlendMode() {
    if (!map || !dialog) return;
    SendMessageW(GetDlgItem(dialog, BlendComboId), CB_SETCURSEL,
                 static_cast<WPARAM>(map->GetStrokeBlendMode(0)), 0);
}

void Lnt4StrokeBasicDlgProc::LoadPreset(const wchar_t* name) {
    if (!map || !presetList || !name) return;
    auto* stdGen = dynamic_cast<StdUVGen*>(map->GetTheUVGen());
    if (stdGen && !stdGen->IsStdUVGen()) stdGen = nullptr;
    {
        MacroRecorderOff quiet;
        theHold.Begin();
        for (int k = 0; k < Lnt4StrokeRefsDef::BlockCount; ++k)
            if (IParamBlock2* block = map->GetParamBlockByID(static_cast<short>(k)))
                LoadParamBlockFromIni(*presetList, name, block);
        if (ICurve* size = StrokeCurve(map, Lnt4StrokeRefsDef::SizeCurveRef))
            LoadCurveFromIni(*presetList, name, size, StrokeSizeCurveKeyPrefix);
        if (ICurve* alpha = StrokeCurve(map, Lnt4StrokeRefsDef::AlphaCurveRef))
            LoadCurveFromIni(*presetList, name, alpha, StrokeAlphaCurveKeyPrefix);
        if (stdGen) LoadUVGenFromIni(*presetList, name, stdGen, StrokeUVGenKeyPrefix);
        theHold.Accept(ParamChangeLabel().c_str());
    }
    SelectBlendMode();
    ReloadStrokeUVGenDialog();
    // The curve views show the new curves.
    for (int k :
         {Lnt4StrokeRefsDef::SizeReductionBlockRef, Lnt4StrokeRefsDef::AlphaReductionBlockRef})
        if (ParamMap2UserDlgProc* rollout = map->GetOpenRollout(k)) rollout->SetThing(map);
}

void Lnt4StrokeBasicDlgProc::SavePreset(const wchar_t* name) {
    if (!map || !presetList || !name) return;
    for (int k = 0; k < Lnt4StrokeRefsDef::BlockCount; ++k)
        if (IParamBlock2* block = map->GetParamBlockByID(static_cast<short>(k)))
            SaveParamBlockToIni(*presetList, name, block);
    if (ICurve* size = StrokeCurve(map, Lnt4StrokeRefsDef::SizeCurveRef))
        SaveCurveToIni(*presetList, name, size, StrokeSizeCurveKeyPrefix);
    if (ICurve* alpha = StrokeCurve(map, Lnt4StrokeRefsDef::AlphaCurveRef))
        SaveCurveToIni(*presetList, name, alpha, StrokeAlphaCurveKeyPrefix);
    auto* stdGen = dynamic_cast<StdUVGen*>(map->GetTheUVGen());
    if (stdGen && stdGen->IsStdUVGen())
        SaveUVGenToIni(*presetList, name, stdGen, StrokeUVGenKeyPrefix);
}

void Lnt4StrokeDampSizeDlgProc::SetThing(ReferenceTarget* m) {
    SetCurveActive(false);
    map = AsStroke(m);
    LayoutCurveControl();
    Update(CurrentTime());
}

ReferenceTarget* Lnt4StrokeDampSizeDlgProc::EditedObject() const {
    return map;
}

bool Lnt4StrokeDampSizeDlgProc::IsCurveEnabled(TimeValue t) {
    IParamBlock2* block = StrokeBlock(map, GetBlockRefIndex());
    return block && block->GetInt(stroke_reductionEnable, t) != 0;
}
int Lnt4StrokeDampSizeDlgProc::GetCurveRefIndex() {
    return Lnt4StrokeRefsDef::SizeCurveRef;
}
const wchar_t* Lnt4StrokeDampSizeDlgProc::GetCurveIniKey() {
    return StrokeDampSizeCurveSection;
}
int Lnt4StrokeDampSizeDlgProc::GetBlockRefIndex() {
    return Lnt4StrokeRefsDef::SizeReductionBlockRef;
}
const wchar_t* Lnt4StrokeDampSizeDlgProc::GetIniSection() {
    return StrokeDampSizeSection;
}
IniHandler* Lnt4StrokeDampSizeDlgProc::GetIniHandler() {
    return GetStrokeIniHandler();
}

int Lnt4StrokeDampAlphaDlgProc::GetCurveRefIndex() {
    return Lnt4StrokeRefsDef::AlphaCurveRef;
}
const wchar_t* Lnt4StrokeDampAlphaDlgProc::GetCurveIniKey() {
    return StrokeDampAlphaCurveSection;
}
int Lnt4StrokeDampAlphaDlgProc::GetBlockRefIndex() {
    return Lnt4StrokeRefsDef::AlphaReductionBlockRef;
}
const wchar_t* Lnt4StrokeDampAlphaDlgProc::GetIniSection() {
    return StrokeDampAlphaSection;
}

void Lnt4StrokeColorModDlgProc::SetThing(ReferenceTarget* m) {
    map = AsStroke(m);
    ColorModDlgProc::SetThing(m);
}

ReferenceTarget* Lnt4StrokeColorModDlgProc::EditedObject() const {
    return map;
}

Color Lnt4StrokeColorModDlgProc::GetBaseColor(TimeValue t) {
    return map ? map->GetStrokeColor(t) : Color(0.0f, 0.0f, 0.0f);
}

std::array<float, 3> Lnt4StrokeColorModDlgProc::GetRangeAmounts(TimeValue t) {
    if (!map) return {};
    const Point3 range = map->GetStrokeColorRange(t);
    return {range.x, range.y, range.z};
}

int Lnt4StrokeColorModDlgProc::GetRangeType(TimeValue t) {
    return map ? map->GetStrokeColorRangeType(t) : 0;
}

void Lnt4StrokeColorModDlgProc::SetRangeType(int type, TimeValue t) {
    if (map) map->SetColorRangeType(type, t);
}

IParamBlock2* Lnt4StrokeColorModDlgProc::GetColorRangeBlock() {
    return StrokeBlock(map, Lnt4StrokeRefsDef::ColorRangeBlockRef);
}

const wchar_t* Lnt4StrokeColorModDlgProc::GetIniSection() {
    return StrokeColorRangeSection;
}

IniHandler* Lnt4StrokeColorModDlgProc::GetIniHandler() {
    return GetStrokeIniHandler();
}
