#include "line/lnt4_line_xref_dlg_proc.h"

#include <cwchar>

#include <iparamb2.h>
#include <windows.h>

#include "frame/control_extensions.h"
#include "frame/module_seams.h"
#include "line/lnt4_helper_line_merge.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_xref.h"

namespace {

constexpr int XrefListId = 1029;
constexpr int PriorityLabelId = 1051;

}  // namespace

INT_PTR Lnt4LineXrefDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND hWnd, UINT msg,
                                     WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (msg != WM_INITDIALOG) return FALSE;
    window = hWnd;
    wchar_t format[256] = {};
    GetDlgItemTextW(hWnd, PriorityLabelId, format, 256);
    labelFormat = format;
    UpdatePriorityLabel();
    xrefList = std::make_shared<ListboxExtension>(hWnd, GetDlgItem(hWnd, XrefListId),
                                                  [this](HWND) { RefreshXrefList(); });
    RefreshXrefList();
    return TRUE;
}

void Lnt4LineXrefDlgProc::SetThing(ReferenceTarget* m) {
    auto* next = dynamic_cast<Lnt4LineXref*>(m);
    if (next == effect) return;
    effect = next;
    RefreshXrefList();
    UpdatePriorityLabel();
}

void Lnt4LineXrefDlgProc::StartRefill() {
    if (xrefList) xrefList->StartTimer(1);
}

void Lnt4LineXrefDlgProc::UpdatePriorityLabel() {
    if (!window) return;
    int priority = 0;
    if (Lnt4HelperLineMerge* helper = effect ? GetXrefHelper(effect) : nullptr)
        if (IParamBlock2* block = helper->GetParamBlock(0))
            priority = block->GetInt(linemerge_xrefPriority);
    // The format comes from the dialog template: only its one %d is filled.
    std::wstring text = labelFormat;
    const std::size_t at = text.find(L"%d");
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(priority));
    SetDlgItemTextW(window, PriorityLabelId, text.c_str());
}

void Lnt4LineXrefDlgProc::RefreshXrefList() {
    if (!window) return;
    HWND list = GetDlgItem(window, XrefListId);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const Tab<Lnt4Line*> lines = GetXrefLines(effect);
    for (int i = 0; i < lines.Count(); ++i) {
        if (!lines[i]) continue;
        const std::wstring name = MergeEffectName(lines[i]);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}
