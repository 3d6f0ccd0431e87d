#include "line/brush_detail_rollouts.h"

#include "line/lnt4_brush_detail.h"

// TODO: the rollouts' behaviour comes with their own work; these bodies only let the brush
// detail map build its pages.

Lnt4BrushDetailBasicDlgProc::Lnt4BrushDetailBasicDlgProc(Lnt4BrushDetail* detail)
    : detail(detail) {}

INT_PTR Lnt4BrushDetailBasicDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND hWnd,
                                             UINT msg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (msg == WM_INITDIALOG) dialog = hWnd;
    return FALSE;
}

void Lnt4BrushDetailBasicDlgProc::SetThing(ReferenceTarget* /*m*/) {}

void Lnt4BrushDetailBasicDlgProc::Update(TimeValue /*t*/) {}

void Lnt4BrushDetailBasicDlgProc::SelectTypeCombo() {}

void Lnt4BrushDetailBasicDlgProc::UpdateTypeEnables(TimeValue /*t*/) {}

void Lnt4BrushDetailBasicDlgProc::RestartPreviewTimer(int /*milliseconds*/) {}

Lnt4BrushDetailStrokeDlgProc::Lnt4BrushDetailStrokeDlgProc(Lnt4BrushDetail* detail)
    : detail(detail) {}

INT_PTR Lnt4BrushDetailStrokeDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND hWnd,
                                              UINT msg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (msg == WM_INITDIALOG) dialog = hWnd;
    return FALSE;
}

void Lnt4BrushDetailStrokeDlgProc::SetThing(ReferenceTarget* /*m*/) {}

void Lnt4BrushDetailStrokeDlgProc::Update(TimeValue /*t*/) {}

void Lnt4BrushDetailStrokeDlgProc::UpdateStrokeEnables(TimeValue /*t*/) {}

void Lnt4BrushDetailStrokeDlgProc::UpdateStrokeTypeRadios(TimeValue /*t*/) {}

void Lnt4BrushDetailStrokeDlgProc::UpdateStrokeStyleRadios(TimeValue /*t*/) {}

void Lnt4BrushDetailStrokeDlgProc::UpdateLoopDirectionRadios(TimeValue /*t*/) {}

void Lnt4BrushDetailStrokeDlgProc::RestartPreviewTimer(int /*milliseconds*/) {}

Lnt4BrushDetailNoiseDlgProc::Lnt4BrushDetailNoiseDlgProc(Lnt4BrushDetail* detail)
    : detail(detail) {}

INT_PTR Lnt4BrushDetailNoiseDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND hWnd,
                                             UINT msg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (msg == WM_INITDIALOG) dialog = hWnd;
    return FALSE;
}

void Lnt4BrushDetailNoiseDlgProc::SetThing(ReferenceTarget* /*m*/) {}

void Lnt4BrushDetailNoiseDlgProc::Update(TimeValue /*t*/) {}

void Lnt4BrushDetailNoiseDlgProc::UpdateDistortionEnables(TimeValue /*t*/) {}

Lnt4BrushDetailDampSizeDlgProc::Lnt4BrushDetailDampSizeDlgProc(Lnt4BrushDetail* /*detail*/) {}

bool Lnt4BrushDetailDampSizeDlgProc::IsCurveEnabled(TimeValue /*t*/) {
    return false;
}

int Lnt4BrushDetailDampSizeDlgProc::GetCopyKind() {
    return 4;
}

std::vector<int> Lnt4BrushDetailDampSizeDlgProc::GetPasteKinds() {
    return {7, 6, 5};
}

int Lnt4BrushDetailDampSizeDlgProc::GetCurveRefIndex() {
    return Lnt4BrushDetail::SizeCurveRef;
}

const wchar_t* Lnt4BrushDetailDampSizeDlgProc::GetCurveIniKey() {
    return BrushDetailSizeCurveSection;
}

int Lnt4BrushDetailDampSizeDlgProc::GetBlockRefIndex() {
    return Lnt4BrushDetail::SizeReductionBlockRef;
}

const wchar_t* Lnt4BrushDetailDampSizeDlgProc::GetIniSection() {
    return BrushDetailSizeReductionSection;
}

IniHandler* Lnt4BrushDetailDampSizeDlgProc::GetIniHandler() {
    return GetBrushIniHandler();
}

Lnt4BrushDetailDampAlphaDlgProc::Lnt4BrushDetailDampAlphaDlgProc(Lnt4BrushDetail* detail)
    : Lnt4BrushDetailDampSizeDlgProc(detail) {}

bool Lnt4BrushDetailDampAlphaDlgProc::IsCurveEnabled(TimeValue /*t*/) {
    return false;
}

int Lnt4BrushDetailDampAlphaDlgProc::GetCopyKind() {
    return 5;
}

std::vector<int> Lnt4BrushDetailDampAlphaDlgProc::GetPasteKinds() {
    return {7, 6, 4};
}

int Lnt4BrushDetailDampAlphaDlgProc::GetCurveRefIndex() {
    return Lnt4BrushDetail::AlphaCurveRef;
}

const wchar_t* Lnt4BrushDetailDampAlphaDlgProc::GetCurveIniKey() {
    return BrushDetailAlphaCurveSection;
}

int Lnt4BrushDetailDampAlphaDlgProc::GetBlockRefIndex() {
    return Lnt4BrushDetail::AlphaReductionBlockRef;
}

const wchar_t* Lnt4BrushDetailDampAlphaDlgProc::GetIniSection() {
    return BrushDetailAlphaReductionSection;
}

Lnt4BrushDetailColorModDlgProc::Lnt4BrushDetailColorModDlgProc(Lnt4BrushDetail* /*detail*/) {}

Color Lnt4BrushDetailColorModDlgProc::GetBaseColor(TimeValue /*t*/) {
    return Color(0.0f, 0.0f, 0.0f);
}

std::array<float, 3> Lnt4BrushDetailColorModDlgProc::GetRangeAmounts(TimeValue /*t*/) {
    return {};
}

int Lnt4BrushDetailColorModDlgProc::GetRangeType(TimeValue /*t*/) {
    return 0;
}

void Lnt4BrushDetailColorModDlgProc::SetRangeType(int /*type*/, TimeValue /*t*/) {}

IParamBlock2* Lnt4BrushDetailColorModDlgProc::GetColorRangeBlock() {
    return nullptr;
}

const wchar_t* Lnt4BrushDetailColorModDlgProc::GetIniSection() {
    return BrushDetailColorRangeSection;
}

IniHandler* Lnt4BrushDetailColorModDlgProc::GetIniHandler() {
    return GetBrushIniHandler();
}
