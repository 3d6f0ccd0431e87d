#include "frame/select_material_dialog.h"

#include <algorithm>

#include "frame/language.h"
#include "frame/module_entry.h"
#include "host/core/interface.h"
#include "host/scene/inode.h"
#include "host/shade/mtl.h"
#include "host/ui/ui_helpers.h"
#include "host/win/win_api.h"

namespace {

constexpr Class_ID ToonMtlClassId(0x20160205, 0x081454de);
constexpr Class_ID ForeignToonClassId(0x20101757, 0x081454de);
constexpr Class_ID LineFunctionsMtlClassId(0x20152057, 0x08140140);
constexpr Class_ID ForeignLineFunctionsClassId(0x20101757, 0x08140140);
constexpr Class_ID AdvancedSettingsMtlClassId(0x6f223fda, 0x2f974568);

// What the family remembers between pickers, for the life of the process.
int rememberedFilterBits = 0;

}  // namespace

SelectMaterialDialog::SelectMaterialDialog(SelectMaterialDialogCallback* callback)
    : callback(callback) {}

void SelectMaterialDialog::Add(Mtl* parent, Mtl* mtl, bool candidate) {
    int item = FindItem(mtl);
    if (item < 0) {
        items.push_back({mtl, 0});
        item = static_cast<int>(items.size()) - 1;
    }
    for (Occurrence& o : occurrences) {
        if (o.parent == parent && o.item == item) {
            if (candidate) o.flags |= Candidate;
            return;
        }
    }
    occurrences.push_back({parent, item, candidate ? int(Candidate) : 0});
}

void SelectMaterialDialog::AddMaterial(Mtl* mtl) {
    if (mtl) Add(nullptr, mtl, true);
}

void SelectMaterialDialog::AddWithSubMaterials(Mtl* parent, Mtl* mtl, bool candidate) {
    Add(parent, mtl, candidate);
    for (int i = 0; i < mtl->NumSubMtls(); ++i) {
        Mtl* sub = mtl->GetSubMtl(i);
        if (!sub) continue;
        const int answer = callback ? callback->QualifySubMaterial(mtl, sub, i) : MtlCandidate;
        if (answer != MtlExcluded) AddWithSubMaterials(mtl, sub, answer == MtlCandidate);
    }
}

void SelectMaterialDialog::AddSceneMaterials() {
    std::vector<INode*> stack;
    if (INode* root = GetCOREInterface()->GetRootNode()) stack.push_back(root);
    while (!stack.empty()) {
        INode* node = stack.back();
        stack.pop_back();
        if (Mtl* mtl = node->GetMtl()) {
            const int answer =
                callback ? callback->QualifyNodeMaterial(node, mtl) : int(MtlCandidate);
            if (answer != MtlExcluded) AddWithSubMaterials(nullptr, mtl, answer == MtlCandidate);
        }
        // Children go on in reverse so that each node comes before its children, in order.
        for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
            stack.push_back(node->GetChildNode(i));
    }
}

int SelectMaterialDialog::FindItem(Mtl* mtl) const {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].mtl == mtl) return static_cast<int>(i);
    return -1;
}

INT_PTR SelectMaterialDialog::DoModal() {
    const INT_PTR answer = DialogBoxParamW(ModuleInstanceHandle, MAKEINTRESOURCEW(DialogId),
                                           GetCOREInterface()->GetMAXHWnd(), StaticProc,
                                           reinterpret_cast<LPARAM>(this));
    return answer == IDOK ? 1 : 2;
}

INT_PTR CALLBACK SelectMaterialDialog::StaticProc(HWND dialog, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* self = reinterpret_cast<SelectMaterialDialog*>(lParam);
        self->window = dialog;
        self->OnInit();
        return TRUE;
    }
    auto* self = reinterpret_cast<SelectMaterialDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self ? self->Proc(message, wParam) : FALSE;
}

void SelectMaterialDialog::OnInit() {
    list = GetDlgItem(window, ListId);
    CenterWindow(window, GetParent(window));
    if (callback) {
        SetWindowTextW(window, callback->GetTitle().c_str());
        SetDlgItemTextW(window, IDOK, callback->GetOkText().c_str());
    }
    const int filterCount = std::clamp(callback ? callback->GetFilterCount() : 0, 0, MaxFilters);
    for (int i = 0; i < MaxFilters; ++i) {
        HWND box = GetDlgItem(window, FirstFilterId + i);
        if (i < filterCount) SetWindowTextW(box, callback->GetFilterLabel(i).c_str());
        ShowWindow(box, i < filterCount ? SW_SHOW : SW_HIDE);
    }
    filterBits = callback ? callback->GetInitialFilterBits() & 31 : 31;
    ApplyFilters();
    Refill();
}

INT_PTR SelectMaterialDialog::Proc(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK) {
                result.SetCount(0);
                for (Item& item : items)
                    if (item.flags & Selected) result.Append(1, &item.mtl);
                if (callback) callback->Apply(result);
                EndDialog(window, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(window, IDCANCEL);
                return TRUE;
            }
            if (id == ListId && HIWORD(wParam) == LBN_SELCHANGE) {
                ReadSelection();
                return TRUE;
            }
            if (id >= FirstFilterId && id < FirstFilterId + MaxFilters &&
                HIWORD(wParam) == BN_CLICKED) {
                const int bit = 1 << (id - FirstFilterId);
                filterBits = IsDlgButtonChecked(window, id) ? filterBits | bit : filterBits & ~bit;
                ApplyFilters();
                Refill();
                ReadSelection();
                return TRUE;
            }
            break;
        }
        case WM_CLOSE:
            EndDialog(window, IDCANCEL);
            return TRUE;
        case WM_DESTROY:
            if (callback) callback->StoreState(filterBits);
            break;
        default:
            break;
    }
    return FALSE;
}

void SelectMaterialDialog::ApplyFilters() {
    for (Occurrence& o : occurrences) {
        const bool shown =
            (o.flags & Candidate) &&
            (!callback || callback->FilterTest(o.parent, items[o.item].mtl, filterBits));
        o.flags = shown ? o.flags | Shown : o.flags & ~Shown;
    }
}

bool SelectMaterialDialog::ItemShown(int item) const {
    return std::any_of(occurrences.begin(), occurrences.end(),
                       [&](const Occurrence& o) { return o.item == item && (o.flags & Shown); });
}

void SelectMaterialDialog::Refill() {
    for (int i = 0; i < MaxFilters; ++i)
        CheckDlgButton(window, FirstFilterId + i, (filterBits >> i) & 1 ? BST_CHECKED : 0);
    rows.clear();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (ItemShown(static_cast<int>(i))) rows.push_back(static_cast<int>(i));
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        return items[a].mtl->GetFullName() < items[b].mtl->GetFullName();
    });
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::wstring text = items[rows[row]].mtl->GetFullName();
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(list, LB_SETSEL, (items[rows[row]].flags & Selected) ? TRUE : FALSE,
                     static_cast<LPARAM>(row));
    }
}

void SelectMaterialDialog::ReadSelection() {
    for (Item& item : items)
        item.flags &= ~Selected;
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (SendMessageW(list, LB_GETSEL, row, 0) > 0) items[rows[row]].flags |= Selected;
}

int Lnt4MtlSelectDlgCB::GetInitialFlat() {
    return 1;
}

int Lnt4MtlSelectDlgCB::GetInitialSortMode() {
    return 0;
}

int Lnt4MtlSelectDlgCB::GetInitialFilterBits() {
    return rememberedFilterBits;
}

int Lnt4MtlSelectDlgCB::QualifySubMaterial(Mtl* parent, Mtl* sub, int /*index*/) {
    const Class_ID parentClass = parent ? parent->ClassID() : Class_ID();
    if (parentClass == ToonMtlClassId || parentClass == ForeignToonClassId) return MtlExcluded;
    return QualifyMaterial(sub);
}

int Lnt4MtlSelectDlgCB::QualifyNodeMaterial(INode* /*node*/, Mtl* mtl) {
    return QualifyMaterial(mtl);
}

std::wstring Lnt4MtlSelectDlgCB::GetFilterLabel(int i) {
    const wchar_t* text = i == 0 ? GetString(19900) : nullptr;
    return text ? text : L"";
}

bool Lnt4MtlSelectDlgCB::FilterTest(Mtl* /*parent*/, Mtl* mtl, int filterBits) {
    if (!mtl) return true;
    const Class_ID id = mtl->ClassID();
    if (id == LineFunctionsMtlClassId || id == ForeignLineFunctionsClassId ||
        id == AdvancedSettingsMtlClassId)
        return false;
    return (filterBits & 1) == 0 || id == ToonMtlClassId;
}

void Lnt4MtlSelectDlgCB::StoreState(int filterBits) {
    rememberedFilterBits = filterBits;
}

bool Lnt4MtlSelectDlgCB::InTarget(Mtl* mtl) const {
    return std::find(target.begin(), target.end(), mtl) != target.end();
}

std::wstring Lnt4MtlAddDlgCB::GetTitle() {
    const wchar_t* text = GetString(19901);
    return text ? text : L"";
}

int Lnt4MtlAddDlgCB::QualifyMaterial(Mtl* mtl) {
    return InTarget(mtl) ? MtlNotSelectable : MtlCandidate;
}

std::wstring Lnt4MtlDeleteDlgCB::GetTitle() {
    const wchar_t* text = GetString(19902);
    return text ? text : L"";
}

int Lnt4MtlDeleteDlgCB::QualifyMaterial(Mtl* mtl) {
    return InTarget(mtl) ? MtlCandidate : MtlNotSelectable;
}

void ResetMtlSelectDlgState() {
    rememberedFilterBits = 0;
}
