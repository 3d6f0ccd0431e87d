/*
 * Runs the rollout of one gradation zone of the toon material. Lnt4ZoneDlgProc fetches the
 * controls when the dialog is created and then drives them from the zone: a blend-mode combo, a
 * colour-map button, and five stroke rows that scroll over the zone's stroke list. Edits to the
 * zone are wrapped in one undo step each. The Set Number and Delete buttons open modal dialogs
 * whose procedures report back through a small state struct. The free functions at the end create
 * the rollout, point an open rollout at another zone, set the position spinners' limits from the
 * neighbours, and find the procedure behind a zone's rollout.
 */
#include "material/lnt4_zone_dlg_proc.h"

#include <algorithm>
#include <string>

#include <bitarray.h>
#include <custcont.h>
#include <hold.h>
#include <imtl.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <windows.h>

#include "frame/blend_color.h"
#include "frame/control_extensions.h"
#include "frame/instance_or_copy.h"
#include "frame/language.h"
#include "frame/module_entry.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_dlg_proc.h"
#include "material/lnt4_zone.h"

namespace {

constexpr int ParamChangeId = 19990;
constexpr int PasteTitleId = 10485;
// This is WM_USER + 1; DlgProc answers it by rebuilding the stroke rows.
constexpr UINT RefreshRowsMessage = 1025;
// Each of the three tables has RowCount entries, and index k belongs to row k counted from the top
// of the visible rows.
constexpr int CheckIds[Lnt4ZoneDlgProc::RowCount] = {1018, 1020, 1022, 1024, 1026};
constexpr int LabelIds[Lnt4ZoneDlgProc::RowCount] = {1029, 1031, 1036, 1037, 1038};
constexpr int ButtonIds[Lnt4ZoneDlgProc::RowCount] = {1017, 1019, 1021, 1023, 1025};
enum : int {
    BlendCombo = 1010,
    ColorMapButton = 1007,
    CountText = 1009,
    SetNumberButton = 1033,
    AddButton = 1034,
    DeleteButton = 1035,
    CopyButton = 1032,
    PasteButton = 1077,
    ScrollBarId = 1016,
    TimerControl = 1027,
    ColorSwatchId = 1003,
    SetNumberDialog = 9129,
    DeleteDialog = 9130,
};

// A function-local static, so every zone rollout hands the same record to AskInstanceOrCopy on
// each paste.
InstanceOrCopyRecord& PasteChoice() {
    static InstanceOrCopyRecord record;  // Instance until the module unloads
    return record;
}

// GetString may give null here, and this becomes an empty string instead, so no std::wstring is
// built from a null pointer.
std::wstring StringCopy(int id) {
    const wchar_t* s = GetString(id);
    return s ? s : L"";
}

// An empty slot shows as "None" on the map buttons.
std::wstring MapName(Texmap* map) {
    return map ? std::wstring(map->GetFullName()) : std::wstring(L"None");
}

// Runs an edit as one undo step "Param Change".
template <typename Edit>
void WithUndo(Edit edit) {
    theHold.Begin();
    edit();
    theHold.Accept(StringCopy(ParamChangeId).c_str());
}

// On entry, count is the current stroke count that seeds the spinner; the result travels back
// through EndDialog, not through this struct.
struct SetNumberState {
    int count;
};

// The state pointer from GWLP_USERDATA is stored only in WM_INITDIALOG and is read only there. The
// dialog ends with a count from 0 to MaxStrokes, or -1 on cancel.
INT_PTR CALLBACK SetNumberProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<SetNumberState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
            state = reinterpret_cast<SetNumberState*>(lParam);
            ISpinnerControl* spin = GetISpinner(GetDlgItem(dialog, 1015));
            spin->LinkToEdit(GetDlgItem(dialog, 1040), EDITTYPE_INT);
            spin->SetLimits(0, Lnt4Zone::MaxStrokes, FALSE);
            spin->SetValue(state->count, FALSE);
            ReleaseISpinner(spin);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // The typed number counts even when the edit was not left first.
                ISpinnerControl* spin = GetISpinner(GetDlgItem(dialog, 1015));
                BOOL typed = FALSE;
                // If the text does not parse as a number, typed stays FALSE and the spinner's
                // value is used. A typed 250 ends the dialog with 100, and -3 ends it with 0.
                const int text = static_cast<int>(GetDlgItemInt(dialog, 1040, &typed, TRUE));
                const int value =
                    typed ? std::clamp(text, 0, Lnt4Zone::MaxStrokes) : spin->GetIVal();
                ReleaseISpinner(spin);
                EndDialog(dialog, value);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, -1);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

// The procedure fills selection only on OK. Bit i stands for list line i, which is stroke i,
// because the lines are added in stroke order.
struct DeleteState {
    Lnt4Zone* zone;
    BitArray selection;
};

INT_PTR CALLBACK DeleteStrokesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<DeleteState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    HWND list = GetDlgItem(dialog, 1049);
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
            state = reinterpret_cast<DeleteState*>(lParam);
            const int count = state->zone->GetStrokeCount();
            for (int i = 0; i < count; ++i) {
                Texmap* map = state->zone->GetStroke(i);
                // Lines are numbered count - i, so the top of the stack carries the highest
                // number. With three strokes the list reads 3, 2, 1, the same labels the rollout
                // rows show.
                const std::wstring line =
                    std::to_wstring(count - i) + L" : " +
                    (map ? std::wstring(map->GetFullName()) : std::wstring(L"None"));
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            }
            return TRUE;
        }
        case WM_COMMAND: {
            const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
            switch (LOWORD(wParam)) {
                case 1143:
                case 1144:
                    // Command 1143 selects every line and 1144 clears them all, since LB_SETSEL
                    // takes the flag in wParam and the line index in lParam.
                    for (int i = 0; i < count; ++i)
                        SendMessageW(list, LB_SETSEL, LOWORD(wParam) == 1143, i);
                    return TRUE;
                case 1145:
                    for (int i = 0; i < count; ++i)
                        SendMessageW(list, LB_SETSEL, SendMessageW(list, LB_GETSEL, i, 0) <= 0, i);
                    return TRUE;
                case IDOK:
                    // The size is set before any bit, so the bit array spans exactly the lines
                    // listed.
                    state->selection.SetSize(count);
                    for (int i = 0; i < count; ++i)
                        if (SendMessageW(list, LB_GETSEL, i, 0) > 0) state->selection.Set(i);
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, -1);
                    return TRUE;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
    return FALSE;
}

}  // namespace

Lnt4ZoneDlgProc::Lnt4ZoneDlgProc(Lnt4Zone* zone, Lnt4MtlDlgProc* materialDlgProc,
                                 HWND materialEditorWindow, IMtlParams* materialParams)
    : zone(zone),
      materialDlgProc(materialDlgProc),
      materialEditorWindow(materialEditorWindow),
      materialParams(materialParams) {}

// ReleaseControls nulls what it releases, so running it again here after WM_DESTROY releases
// nothing twice.
Lnt4ZoneDlgProc::~Lnt4ZoneDlgProc() {
    ReleaseControls();
}

void Lnt4ZoneDlgProc::ReleaseControls() {
    // The timer goes first, because its callback rebuilds the rows through the buttons released
    // below.
    refreshTimer.reset();
    for (Row& row : rows) {
        if (row.button) ReleaseICustButton(row.button);
        row = Row{};
    }
    if (colorMapButton) ReleaseICustButton(colorMapButton);
    colorMapButton = nullptr;
}

INT_PTR Lnt4ZoneDlgProc::DlgProc(TimeValue /*t*/, IParamMap2* /*map*/, HWND hWnd, UINT msg,
                                 WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            Initialize(hWnd);
            return TRUE;
        case WM_DESTROY:
            ReleaseControls();
            // With window null, SetThing and the Update functions skip the controls until the next
            // WM_INITDIALOG.
            window = nullptr;
            return FALSE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_VSCROLL:
            // The thumb position travels in the high word and is read as a signed short.
            ScrollStrokeRows(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
            return TRUE;
        case RefreshRowsMessage:
            UpdateStrokeRows();
            return TRUE;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            // The messages go on to RollupMouseMessage but are reported as not handled.
            RollupMouseMessage(hWnd, msg, wParam, lParam);
            return FALSE;
        default:
            return FALSE;
    }
}

// The combo is filled before it gets a selection, and the rows are built before the copy and paste
// buttons are enabled. The timer is created last; ScheduleStrokeRowsRefresh starts it, and when it
// fires it calls UpdateStrokeRows.
void Lnt4ZoneDlgProc::Initialize(HWND hWnd) {
    window = hWnd;
    for (int k = 0; k < RowCount; ++k) {
        rows[static_cast<std::size_t>(k)].check = GetDlgItem(hWnd, CheckIds[k]);
        rows[static_cast<std::size_t>(k)].label = GetDlgItem(hWnd, LabelIds[k]);
        rows[static_cast<std::size_t>(k)].button = GetICustButton(GetDlgItem(hWnd, ButtonIds[k]));
    }
    colorMapButton = GetICustButton(GetDlgItem(hWnd, ColorMapButton));
    FillBlendModeCombo(GetDlgItem(hWnd, BlendCombo));
    SelectBlendModeInCombo();
    UpdateZoneLimitsEnable();
    UpdateStrokeRows();
    UpdateCopyPasteButtons();
    refreshTimer = std::make_unique<DelayCallbackControlExtension>(
        GetDlgItem(hWnd, TimerControl), [this](HWND) { UpdateStrokeRows(); });
}

// Anything that is not a zone is ignored. The zone is switched even with the dialog closed, but
// the controls refresh only when it is open.
void Lnt4ZoneDlgProc::SetThing(ReferenceTarget* m) {
    auto* shown = dynamic_cast<Lnt4Zone*>(m);
    if (!shown) return;
    zone = shown;
    if (!window) return;
    UpdateZoneLimitsEnable();
    SelectBlendModeInCombo();
    UpdateStrokeRows();
    UpdateCopyPasteButtons();
}

void Lnt4ZoneDlgProc::SelectBlendModeInCombo() {
    // This relies on combo item index equalling the blend mode, the same mapping OnCommand uses
    // when it reads the selection back.
    if (window) SendDlgItemMessageW(window, BlendCombo, CB_SETCURSEL, zone->GetBlendMode(0), 0);
}

void Lnt4ZoneDlgProc::UpdateZoneLimitsEnable() {
    // Which neighbours exist is the material's to say; until its rollouts exist every
    // position is editable.
}

void Lnt4ZoneDlgProc::UpdateCopyPasteButtons() {
    if (!window) return;
    EnableWindow(GetDlgItem(window, CopyButton), zone->GetStrokeCount() > 0);
    EnableWindow(GetDlgItem(window, PasteButton), GetZoneStrokeClipboardCount() > 0);
}

// Rows past the last stroke keep their old text; UpdateStrokeRows hides them.
void Lnt4ZoneDlgProc::UpdateMapButtonTexts() {
    const int count = zone->GetStrokeCount();
    for (int k = 0; k < RowCount; ++k) {
        const int i = zone->GetStrokeScroll() + k;
        if (ICustButton* button = rows[static_cast<std::size_t>(k)].button; button && i < count)
            button->SetText(MapName(zone->GetStroke(i)).c_str());
    }
    if (colorMapButton) colorMapButton->SetText(MapName(zone->GetZoneSubTexmap(0)).c_str());
}

void Lnt4ZoneDlgProc::UpdateStrokeRows() {
    if (!window) return;
    const int count = zone->GetStrokeCount();
    SetDlgItemTextW(window, CountText, std::to_wstring(count).c_str());
    // Redraw stays off while the rows are shown or hidden, so the rollout repaints once.
    SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    for (int k = 0; k < RowCount; ++k) {
        const Row& row = rows[static_cast<std::size_t>(k)];
        const int i = zone->GetStrokeScroll() + k;
        const bool shown = i < count;
        ShowWindow(row.check, shown ? SW_SHOW : SW_HIDE);
        ShowWindow(GetDlgItem(window, ButtonIds[k]), shown ? SW_SHOW : SW_HIDE);
        // Row k shows stroke GetStrokeScroll() + k. Its label uses the same count - i numbering as
        // the Delete dialog.
        SetWindowTextW(row.label, shown ? (std::to_wstring(count - i) + L" :").c_str() : L"");
        if (shown) CheckDlgButton(window, CheckIds[k], zone->IsStrokeEnabled(i, 0) ? 1 : 0);
    }
    SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    EnableWindow(GetDlgItem(window, DeleteButton), count != 0);
    EnableWindow(GetDlgItem(window, AddButton), count < Lnt4Zone::MaxStrokes);
    HWND bar = GetDlgItem(window, ScrollBarId);
    // The page is RowCount + 1 with nMax = count, so the highest scroll position is count -
    // RowCount. With 8 strokes that is 3, and rows then show strokes 3 to 7. With five strokes or
    // fewer everything fits and the bar is disabled.
    if (count > RowCount) {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = count;
        info.nPage = RowCount + 1;
        info.nPos = zone->GetStrokeScroll();
        SetScrollInfo(bar, SB_CTL, &info, TRUE);
        EnableWindow(bar, TRUE);
    } else {
        EnableWindow(bar, FALSE);
    }
    // The parameter map is invalidated so its own controls reread the block.
    if (IParamMap2* map = zone->GetParamBlock(0) ? zone->GetParamBlock(0)->GetMap() : nullptr)
        map->Invalidate();
    UpdateMapButtonTexts();
    UpdateCopyPasteButtons();
}

// The new first row can fall outside the stroke range here, for example -1 after a line-up at the
// top. It goes to SetStrokeScroll as it is.
void Lnt4ZoneDlgProc::ScrollStrokeRows(int request, int thumbPosition) {
    int first = zone->GetStrokeScroll();
    switch (request) {
        case SB_LINEUP:
            --first;
            break;
        case SB_LINEDOWN:
            ++first;
            break;
        case SB_PAGEUP:
            first -= RowCount;
            break;
        case SB_PAGEDOWN:
            first += RowCount;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            first = thumbPosition;
            break;
        default:
            break;
    }
    zone->SetStrokeScroll(first);
}

void Lnt4ZoneDlgProc::ScheduleStrokeRowsRefresh(int milliseconds) {
    if (refreshTimer) refreshTimer->StartTimer(milliseconds);
}

void Lnt4ZoneDlgProc::OnCommand(int id, int code) {
    // Row check boxes are matched before the switch, so a click on any of them goes to OnRowCheck.
    for (int k = 0; k < RowCount; ++k)
        if (id == CheckIds[k]) return OnRowCheck(k);
    switch (id) {
        case BlendCombo:
            if (code == CBN_SELCHANGE) {
                const int mode =
                    static_cast<int>(SendDlgItemMessageW(window, BlendCombo, CB_GETCURSEL, 0, 0));
                // A negative index (no selection) is skipped, and an unchanged mode adds no undo
                // entry.
                if (mode >= 0 && mode != zone->GetBlendMode(0))
                    WithUndo([&] { zone->SetBlendMode(mode, 0); });
            }
            break;
        case SetNumberButton:
            OnSetNumber();
            break;
        case AddButton:
            // UpdateStrokeRows disables the Add button once the count reaches MaxStrokes.
            WithUndo([&] { zone->SetStrokeCount(zone->GetStrokeCount() + 1); });
            break;
        case DeleteButton:
            OnDeleteStrokes();
            break;
        case CopyButton:
            // Copying does not change the zone, so it takes no undo step; only the paste button's
            // state needs refreshing.
            CopyZoneStrokes(zone);
            UpdateCopyPasteButtons();
            break;
        case PasteButton:
            OnPaste();
            break;
        default:
            break;
    }
}

void Lnt4ZoneDlgProc::OnRowCheck(int row) {
    const int i = zone->GetStrokeScroll() + row;
    // A hidden row's check box has no stroke behind it, so it is ignored.
    if (i >= zone->GetStrokeCount()) return;
    const int checked = IsDlgButtonChecked(window, CheckIds[row]) ? 1 : 0;
    // A write happens only when the flag differs, so no empty undo step is recorded.
    if (checked != zone->IsStrokeEnabled(i, 0))
        WithUndo([&] { zone->SetStrokeEnabled(checked, i, 0); });
}

void Lnt4ZoneDlgProc::OnSetNumber() {
    SetNumberState state{zone->GetStrokeCount()};
    const INT_PTR n =
        DialogBoxParamW(ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogID(SetNumberDialog)),
                        window, SetNumberProc, reinterpret_cast<LPARAM>(&state));
    // The dialog gives -1 for cancel, and DialogBoxParamW gives -1 when it fails; both leave the
    // count alone.
    if (n >= 0) WithUndo([&] { zone->SetStrokeCount(static_cast<int>(n)); });
}

void Lnt4ZoneDlgProc::OnDeleteStrokes() {
    // No dialog opens when there is nothing to delete. An undo step is made only for OK with at
    // least one line selected.
    if (zone->GetStrokeCount() == 0) return;
    DeleteState state{zone, BitArray()};
    const INT_PTR answer =
        DialogBoxParamW(ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogID(DeleteDialog)),
                        window, DeleteStrokesProc, reinterpret_cast<LPARAM>(&state));
    if (answer == IDOK && state.selection.NumberSet() > 0)
        WithUndo([&] { zone->DeleteStrokes(state.selection); });
}

void Lnt4ZoneDlgProc::OnPaste() {
    const int answer = AskInstanceOrCopy(PasteChoice(), window, StringCopy(PasteTitleId).c_str());
    // A negative answer cancels. An answer of 0 pastes the clipboard maps themselves, and any
    // other answer pastes clones.
    if (answer < 0) return;
    WithUndo([&] { PasteZoneStrokes(zone, answer == 0); });
}

Lnt4Mtl* Lnt4ZoneDlgProc::GetMaterial() const {
    return materialDlgProc ? materialDlgProc->GetMaterial() : nullptr;
}

IParamMap2* CreateZoneParamDlg(Lnt4Zone* zone, Lnt4MtlDlgProc* materialDlgProc,
                               HWND materialEditorWindow, IMtlParams* materialParams,
                               ParamDlg* /*materialParamDlg*/) {
    IParamBlock2* block = zone ? zone->GetParamBlock(0) : nullptr;
    // Without a zone or block, null comes back before any procedure is allocated.
    if (!block) return nullptr;
    auto* proc = new Lnt4ZoneDlgProc(zone, materialDlgProc, materialEditorWindow, materialParams);
    const std::wstring title = StringCopy(Lnt4ZoneDlgProc::TitleStringId);
    IParamMap2* map =
        CreateMParamMap2(0, block, materialParams, ModuleInstanceHandle,
                         MAKEINTRESOURCEW(LocalizedDialogID(Lnt4ZoneDlgProc::DialogId)),
                         title.c_str(), 0, proc, nullptr, 4000);
    if (!map) proc->DeleteThis();  // not taken by a map
    return map;
}

void ShowZoneInRollout(Lnt4Zone* zone, IParamMap2* map) {
    // If the map already shows this zone's block, nothing changes.
    if (!zone || !map || map->GetParamBlock() == zone->GetParamBlock(0)) return;
    map->SetParamBlock(zone->GetParamBlock(0));
    if (ParamMap2UserDlgProc* proc = map->GetUserDlgProc()) proc->SetThing(zone);
    if (IColorSwatch* swatch = GetIColorSwatch(GetDlgItem(map->GetHWnd(), ColorSwatchId))) {
        Color colour;
        zone->GetColor(colour, GetCOREInterface()->GetTime());
        // Swatch channels come from 0..1 colours scaled by 255 and rounded. For example, 0.5 gives
        // 128 and 1.0 gives 255.
        swatch->SetColor(RGB(static_cast<int>(colour.r * 255.0f + 0.5f),
                             static_cast<int>(colour.g * 255.0f + 0.5f),
                             static_cast<int>(colour.b * 255.0f + 0.5f)),
                         FALSE);
        ReleaseIColorSwatch(swatch);
    }
}

void SetZoneSpinnerLimits(Lnt4Zone* zone, IParamMap2* map, Lnt4Zone* previousZone,
                          Lnt4Zone* nextZone) {
    if (!zone || !map) return;
    // posMin may range from the previous zone's posMin (or 0) up to this zone's posMax. posMax may
    // range from this posMin up to the next zone's posMax (or 100). With a previous posMin of 20,
    // this zone at 30..60 and a next posMax of 80, the limits are 20..60 and 30..80.
    map->SetRange(zone_posMin, previousZone ? previousZone->GetPosMin() : 0.0f, zone->GetPosMax());
    map->SetRange(zone_posMax, zone->GetPosMin(), nextZone ? nextZone->GetPosMax() : 100.0f);
    map->Invalidate(zone_posMin);
    map->Invalidate(zone_posMax);
}

// This is null when there is no zone or block, no open map, or when the map's procedure is of
// another type.
Lnt4ZoneDlgProc* GetZoneDlgProc(Lnt4Zone* zone) {
    IParamBlock2* block = zone ? zone->GetParamBlock(0) : nullptr;
    IParamMap2* map = block ? block->GetMap() : nullptr;
    return map ? dynamic_cast<Lnt4ZoneDlgProc*>(map->GetUserDlgProc()) : nullptr;
}
