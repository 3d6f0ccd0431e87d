/*
 * Builds and runs a modal multi-select list of materials. Materials are gathered into two linked
 * tables before DoModal: items holds each distinct material once with its selection, and nodes
 * holds every place it occurs under the root node 0, with Candidate and Shown flags. Each refill
 * applies the callback's filter to the nodes, sorts either the flat order or every node's
 * children, and rebuilds the list rows, which map back to items or nodes through rows. The
 * Lnt4MtlSelectDlgCB family keeps its window state in one process-wide record, which is written
 * when a picker's window is destroyed.
 */
#include "frame/select_material_dialog.h"

#include <algorithm>

#include <imtl.h>
#include <inode.h>
#include <maxapi.h>
#include <windows.h>
#include <winutil.h>

#include "frame/language.h"
#include "frame/module_entry.h"

namespace {

// Classes the Lnt4MtlSelectDlgCB policy tests for: the two toon classes hide their sub-materials
// and pass filter bit 0, and the other three are never shown.
constexpr Class_ID ToonMtlClassId(0x20160205, 0x081454de);
constexpr Class_ID ForeignToonClassId(0x20101757, 0x081454de);
constexpr Class_ID LineFunctionsMtlClassId(0x20152057, 0x08140140);
constexpr Class_ID ForeignLineFunctionsClassId(0x20101757, 0x08140140);
constexpr Class_ID AdvancedSettingsMtlClassId(0x6f223fda, 0x2f974568);

// Bits of Anchor::sides, combined with |.
constexpr int AnchorLeft = 1;
constexpr int AnchorTop = 2;
constexpr int AnchorRight = 4;
constexpr int AnchorBottom = 8;
constexpr std::size_t MaxRowText = 255;  // characters, the indentation included

// What the family remembers between pickers, for the life of the process.
struct RememberedState {
    SelectMaterialDialogState state;
    // Stays false until the first StoreState, so the first picker of the process is centred.
    bool rectValid = false;
};
// Shared by every Lnt4MtlSelectDlgCB picker and cleared only by ResetMtlSelectDlgState.
RememberedState remembered;

std::wstring ClassNameOf(Mtl* mtl) {
    MSTR name;
    mtl->GetClassName(name);
    return name.data();
}

LONG Width(const RECT& r) {
    return r.right - r.left;
}

LONG Height(const RECT& r) {
    return r.bottom - r.top;
}

}  // namespace

// nodes starts with the root node at index 0, which has no item; top-level materials hang under
// it.
SelectMaterialDialog::SelectMaterialDialog(SelectMaterialDialogCallback* callback)
    : callback(callback), nodes(1) {}

// Keeps one item per material pointer and one node per material under each parent. Adding a
// material again under the same parent reuses its node and ORs in the candidate flag, so a node
// that was once a candidate stays one. For example, a material on two scene nodes gets one node
// under the root, flagged as a candidate if either call was.
int SelectMaterialDialog::AddUnder(int parentNode, Mtl* mtl, bool candidate) {
    int item = FindItem(mtl);
    if (item < 0) {
        items.push_back({mtl, false});
        flatOrder.push_back(static_cast<int>(items.size()) - 1);
        item = static_cast<int>(items.size()) - 1;
    }
    const int flags = candidate ? int(Candidate) : 0;
    for (int child : nodes[parentNode].children) {
        if (nodes[child].item == item) {
            nodes[child].flags |= flags;
            return child;
        }
    }
    const int node = static_cast<int>(nodes.size());
    nodes.push_back({item, parentNode, flags, {}});
    nodes[parentNode].children.push_back(node);
    return node;
}

void SelectMaterialDialog::AddMaterial(Mtl* mtl) {
    if (mtl) AddUnder(0, mtl, true);
}

// Recurses through the sub-material tree. An excluded answer skips the sub-material and everything
// below it, while a not-selectable one is still added, without the Candidate flag, so its own
// sub-materials can be reached.
void SelectMaterialDialog::AddSubMaterials(int node, Mtl* mtl) {
    for (int i = 0; i < mtl->NumSubMtls(); ++i) {
        Mtl* sub = mtl->GetSubMtl(i);
        if (!sub) continue;
        const int answer = callback ? callback->QualifySubMaterial(mtl, sub, i) : MtlCandidate;
        if (answer == MtlExcluded) continue;
        const int child = AddUnder(node, sub, answer == MtlCandidate);
        AddSubMaterials(child, sub);
    }
}

// Visits the node's material and then its children depth-first, so AddUnder's deduplication merges
// materials that several nodes share.
void SelectMaterialDialog::AddNodeTree(INode* node) {
    if (Mtl* mtl = node->GetMtl()) {
        const int answer = callback ? callback->QualifyNodeMaterial(node, mtl) : int(MtlCandidate);
        if (answer != MtlExcluded) AddSubMaterials(AddUnder(0, mtl, answer == MtlCandidate), mtl);
    }
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        AddNodeTree(node->GetChildNode(i));
}

void SelectMaterialDialog::AddSceneMaterials() {
    if (INode* root = GetCOREInterface()->GetRootNode()) AddNodeTree(root);
}

// A linear search by pointer identity.
int SelectMaterialDialog::FindItem(Mtl* mtl) const {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].mtl == mtl) return static_cast<int>(i);
    return -1;
}

INT_PTR SelectMaterialDialog::DoModal() {
    // The template is not mapped to the plug-in's language: the host's own language picks
    // between its English and Japanese variants.
    const INT_PTR answer = DialogBoxParamW(ModuleInstanceHandle, MAKEINTRESOURCEW(DialogId),
                                           GetCOREInterface()->GetMAXHWnd(), StaticProc,
                                           reinterpret_cast<LPARAM>(this));
    // Any answer other than IDOK, including a failure to create the dialog, counts as Cancel.
    return answer == IDOK ? 1 : 2;
}

INT_PTR CALLBACK SelectMaterialDialog::StaticProc(HWND dialog, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    // DialogBoxParamW passes this as lParam only with WM_INITDIALOG, so it is stored in DWLP_USER
    // for later messages. Messages that arrive earlier find no pointer and get FALSE.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* self = reinterpret_cast<SelectMaterialDialog*>(lParam);
        self->window = dialog;
        self->OnInit();
        return TRUE;
    }
    auto* self = reinterpret_cast<SelectMaterialDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self ? self->Proc(message, wParam, lParam) : FALSE;
}

INT_PTR SelectMaterialDialog::Proc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_SIZE:
            ApplyAnchors();
            return TRUE;
        case WM_GETMINMAXINFO:
            // The window cannot be dragged smaller than its size at set-up.
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{minSize.cx, minSize.cy};
            return TRUE;
        case WM_CLOSE:
            EndDialog(window, IDCANCEL);
            return TRUE;
        // Runs on both OK and Cancel, so display, sort, filters and the screen rect are remembered
        // whichever way the picker closes.
        case WM_DESTROY:
            if (callback) {
                SelectMaterialDialogState state{flat, sortMode, filterBits, RECT()};
                GetWindowRect(window, &state.rect);
                callback->StoreState(state);
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void SelectMaterialDialog::OnInit() {
    list = GetDlgItem(window, ListId);
    // Anchors are recorded before the saved rect is applied, so the start positions and minSize
    // describe the template's own layout. ApplyAnchors then moves the controls to fit the restored
    // size.
    SetUpAnchors();
    HWND main = GetCOREInterface()->GetMAXHWnd();
    RECT saved;
    if (callback && callback->GetSavedRect(saved))
        SetWindowPos(window, nullptr, saved.left, saved.top, Width(saved), Height(saved),
                     SWP_NOZORDER | SWP_NOREDRAW);
    else
        CenterWindow(window, main);
    ApplyAnchors();
    if (callback) {
        SetWindowTextW(window, callback->GetTitle().c_str());
        SetDlgItemTextW(window, IDOK, callback->GetOkText().c_str());
    }
    SendMessageW(window, WM_SETICON, ICON_SMALL,
                 static_cast<LPARAM>(GetClassLongPtrW(main, GCLP_HICONSM)));
    SendMessageW(window, WM_SETICON, ICON_BIG,
                 static_cast<LPARAM>(GetClassLongPtrW(main, GCLP_HICON)));
    sortMode = callback ? callback->GetInitialSortMode() : 0;
    flat = callback ? callback->GetInitialFlat() : 1;
    // Counts outside 0 to 5 are clamped, and boxes past the count are hidden.
    const int filterCount = std::clamp(callback ? callback->GetFilterCount() : 0, 0, MaxFilters);
    for (int i = 0; i < MaxFilters; ++i) {
        HWND box = GetDlgItem(window, FirstFilterId + i);
        if (i < filterCount) SetWindowTextW(box, callback->GetFilterLabel(i).c_str());
        ShowWindow(box, i < filterCount ? SW_SHOW : SW_HIDE);
    }
    // Only the five filter bits are kept; for example, 0xFF becomes 31.
    filterBits = (callback ? callback->GetInitialFilterBits() : 31) & 31;
    // The Shown flags must be set before Refill builds the rows from them.
    ApplyFilters();
    Refill();
}

void SelectMaterialDialog::SetUpAnchors() {
    struct Rule {
        int id;
        int sides;
    };
    constexpr int TopRight = AnchorTop | AnchorRight;
    constexpr Rule Rules[] = {
        {ListId, AnchorLeft | AnchorTop | AnchorRight | AnchorBottom},
        {DisplaySubtreeId, AnchorLeft | AnchorBottom},
        {SortGroupId, TopRight},
        {AlphabeticalId, TopRight},
        {ByTypeId, TopRight},
        {SelectGroupId, TopRight},
        {AllId, TopRight},
        {NoneId, TopRight},
        {InvertId, TopRight},
        {FirstFilterId, TopRight},
        {FirstFilterId + 1, TopRight},
        {FirstFilterId + 2, TopRight},
        {FirstFilterId + 3, TopRight},
        {FirstFilterId + 4, TopRight},
        {IDOK, AnchorRight | AnchorBottom},
        {IDCANCEL, AnchorRight | AnchorBottom},
    };
    RECT client;
    GetClientRect(window, &client);
    // ApplyAnchors measures growth from this client size.
    startClient = SIZE{Width(client), Height(client)};
    RECT frame;
    GetWindowRect(window, &frame);
    minSize = SIZE{Width(frame), Height(frame)};
    anchors.clear();
    for (const Rule& rule : Rules) {
        HWND control = GetDlgItem(window, rule.id);
        // A control missing from the template is left out of the anchors.
        if (!control) continue;
        RECT r;
        GetWindowRect(control, &r);
        POINT topLeft{r.left, r.top};
        // Only the top-left corner is converted to client coordinates, and the width and height
        // carry over unchanged.
        ScreenToClient(window, &topLeft);
        anchors.push_back(
            {control, rule.sides,
             RECT{topLeft.x, topLeft.y, topLeft.x + Width(r), topLeft.y + Height(r)}});
    }
}

// Right anchoring with left anchoring stretches a control by the width growth; without left
// anchoring it moves. Bottom and top work the same way. For example, if the client grows 40 pixels
// wider, a top-right button at x 300 to 380 moves to 340 to 420, while the list, anchored on all
// sides, stretches from 10 to 290 into 10 to 330.
void SelectMaterialDialog::ApplyAnchors() {
    RECT client;
    if (anchors.empty() || !GetClientRect(window, &client)) return;
    const LONG dx = Width(client) - startClient.cx;
    const LONG dy = Height(client) - startClient.cy;
    for (const Anchor& a : anchors) {
        RECT r = a.start;
        if (a.sides & AnchorRight) r.right += dx;
        if (!(a.sides & AnchorLeft)) r.left += dx;
        if (!(a.sides & AnchorLeft) && !(a.sides & AnchorRight)) r.right += dx;
        if (a.sides & AnchorBottom) r.bottom += dy;
        if (!(a.sides & AnchorTop)) r.top += dy;
        if (!(a.sides & AnchorTop) && !(a.sides & AnchorBottom)) r.bottom += dy;
        MoveWindow(a.control, r.left, r.top, Width(r), Height(r), FALSE);
    }
}

void SelectMaterialDialog::OnCommand(int id, int code) {
    if (id == ListId) {
        if (code == LBN_SELCHANGE) ReadSelection();
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
        case IDOK:
            // The result follows flatOrder, the current sort, and is handed to Apply before the
            // dialog ends.
            result.SetCount(0);
            for (int item : flatOrder)
                if (items[item].selected) result.Append(1, &items[item].mtl);
            if (callback) callback->Apply(result);
            EndDialog(window, IDOK);
            return;
        case IDCANCEL:
            EndDialog(window, IDCANCEL);
            return;
        case AlphabeticalId:
        case ByTypeId: {
            const int chosen = id == ByTypeId ? 1 : 0;
            if (chosen == sortMode) return;
            sortMode = chosen;
            Refill();
            return;
        }
        case DisplaySubtreeId: {
            // A checked box means tree display, so flat becomes 0.
            const int chosen = IsDlgButtonChecked(window, DisplaySubtreeId) ? 0 : 1;
            if (chosen == flat) return;
            flat = chosen;
            Refill();
            return;
        }
        case AllId:
        case NoneId:
            // Index -1 applies the selection to every row.
            SendMessageW(list, LB_SETSEL, id == AllId ? TRUE : FALSE, -1);
            ReadSelection();
            return;
        case InvertId:
            for (int row = 0; row < static_cast<int>(rows.size()); ++row)
                SendMessageW(list, LB_SETSEL,
                             SendMessageW(list, LB_GETSEL, row, 0) > 0 ? FALSE : TRUE, row);
            ReadSelection();
            return;
        default:
            break;
    }
    if (id >= FirstFilterId && id < FirstFilterId + MaxFilters) {
        const int bit = 1 << (id - FirstFilterId);
        // Refill and then ReadSelection run, so an item that the filter now hides loses its
        // selection.
        filterBits = IsDlgButtonChecked(window, id) ? filterBits | bit : filterBits & ~bit;
        ApplyFilters();
        Refill();
        ReadSelection();
    }
}

Mtl* SelectMaterialDialog::ParentMtl(int node) const {
    const int parent = nodes[node].parent;
    // A parent index of 0 is the root, which gives the null parent that FilterTest expects at the
    // top.
    return parent > 0 ? items[nodes[parent].item].mtl : nullptr;
}

// Starts at 1 to skip the root. The test runs per node, so a material can be shown under one
// parent and hidden under another.
void SelectMaterialDialog::ApplyFilters() {
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        Node& node = nodes[i];
        const bool shown = (node.flags & Candidate) &&
                           (!callback || callback->FilterTest(ParentMtl(static_cast<int>(i)),
                                                              items[node.item].mtl, filterBits));
        node.flags = shown ? node.flags | Shown : node.flags & ~Shown;
    }
}

void SelectMaterialDialog::Sort() {
    // Names are read once per sort; the host builds a full name on every call.
    std::vector<std::wstring> fullNames(items.size());
    std::vector<std::wstring> classNames(sortMode == 1 ? items.size() : 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        fullNames[i] = items[i].mtl->GetFullName();
        if (sortMode == 1) classNames[i] = ClassNameOf(items[i].mtl);
    }
    // Ordered by UTF-16 code units, as the host's list views sort names.
    auto order = [](const std::wstring& x, const std::wstring& y) {
        return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                    static_cast<int>(y.size()), FALSE) -
               CSTR_EQUAL;
    };
    // The arguments are item indices. By-type sorting orders by class name first and breaks ties
    // by full name.
    auto less = [&](int a, int b) {
        if (sortMode == 1) {
            const int byClass = order(classNames[a], classNames[b]);
            if (byClass != 0) return byClass < 0;
        }
        return order(fullNames[a], fullNames[b]) < 0;
    };
    // Only the order that is about to be displayed is sorted, and every refill sorts again.
    if (flat) {
        std::sort(flatOrder.begin(), flatOrder.end(), less);
        return;
    }
    for (Node& node : nodes)
        std::sort(node.children.begin(), node.children.end(),
                  [&](int a, int b) { return less(nodes[a].item, nodes[b].item); });
}

// Brings the check boxes and radio buttons in line with the state, then rebuilds every row.
// Drawing is suspended while rows are added one at a time.
void SelectMaterialDialog::Refill() {
    for (int i = 0; i < MaxFilters; ++i)
        CheckDlgButton(window, FirstFilterId + i, (filterBits >> i) & 1 ? BST_CHECKED : 0);
    CheckRadioButton(window, AlphabeticalId, ByTypeId, sortMode == 1 ? ByTypeId : AlphabeticalId);
    Sort();
    CheckDlgButton(window, DisplaySubtreeId, flat ? 0 : BST_CHECKED);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    rows.clear();
    if (flat)
        FillFlatList();
    else
        FillTreeList(0, 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void SelectMaterialDialog::FillFlatList() {
    // An item is listed once if any of its nodes is shown.
    std::vector<bool> shown(items.size(), false);
    for (const Node& node : nodes)
        if (node.flags & Shown) shown[node.item] = true;
    for (int item : flatOrder) {
        if (!shown[item]) continue;
        const std::wstring text =
            std::wstring(items[item].mtl->GetFullName()).substr(0, MaxRowText);
        const LRESULT row =
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(list, LB_SETSEL, items[item].selected ? TRUE : FALSE, row);
        rows.push_back(item);
    }
}

void SelectMaterialDialog::FillTreeList(int node, int depth) {
    // The root is never a row. A hidden node adds no row, but its children are still visited at
    // their own depth.
    if (node > 0 && (nodes[node].flags & Shown)) {
        const Item& item = items[nodes[node].item];
        // Depth d is indented by 4 × (d − 1) spaces, so a top-level material gets none and a
        // sub-sub-material gets 8.
        const std::size_t indent = std::min<std::size_t>(4 * std::size_t(depth - 1), MaxRowText);
        const std::wstring text =
            (std::wstring(indent, L' ') + item.mtl->GetFullName().data()).substr(0, MaxRowText);
        const LRESULT row =
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(list, LB_SETSEL, item.selected ? TRUE : FALSE, row);
        rows.push_back(node);
    }
    for (int child : nodes[node].children)
        FillTreeList(child, depth + 1);
}

int SelectMaterialDialog::RowItem(int row) const {
    return flat ? rows[row] : nodes[rows[row]].item;
}

// In tree display one material can fill several rows, and its item counts as selected when any of
// them is selected. The remaining rows are then set to match. For example, if a material sits in
// rows 2 and 5 and the user selects row 2, row 5 becomes selected too. When nothing is selected
// there is nothing to bring into line.
void SelectMaterialDialog::ReadSelection() {
    for (Item& item : items)
        item.selected = false;
    const int rowCount = static_cast<int>(rows.size());
    bool any = false;
    for (int row = 0; row < rowCount; ++row) {
        if (SendMessageW(list, LB_GETSEL, row, 0) > 0) {
            items[RowItem(row)].selected = true;
            any = true;
        }
    }
    if (!any || flat) return;
    // Every row of a material shows the material's state; the caret's row keeps what the
    // user just gave it.
    const LRESULT caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int row = 0; row < rowCount; ++row)
        if (row != caret)
            SendMessageW(list, LB_SETSEL, items[RowItem(row)].selected ? TRUE : FALSE, row);
    // Restores the scroll position after the rows are reset.
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

int Lnt4MtlSelectDlgCB::GetInitialFlat() {
    return remembered.state.flat;
}

int Lnt4MtlSelectDlgCB::GetInitialSortMode() {
    return remembered.state.sortMode;
}

int Lnt4MtlSelectDlgCB::GetInitialFilterBits() {
    return remembered.state.filterBits;
}

bool Lnt4MtlSelectDlgCB::GetSavedRect(RECT& rect) {
    if (remembered.rectValid) rect = remembered.state.rect;
    return remembered.rectValid;
}

// A toon material's sub-materials are never offered, whatever the target holds.
int Lnt4MtlSelectDlgCB::QualifySubMaterial(Mtl* parent, Mtl* sub, int /*index*/) {
    const Class_ID parentClass = parent ? parent->ClassID() : Class_ID();
    if (parentClass == ToonMtlClassId || parentClass == ForeignToonClassId) return MtlExcluded;
    return QualifyMaterial(sub);
}

int Lnt4MtlSelectDlgCB::QualifyNodeMaterial(INode* /*node*/, Mtl* mtl) {
    return QualifyMaterial(mtl);
}

std::wstring Lnt4MtlSelectDlgCB::GetFilterLabel(int i) {
    // Only the first box has a label, the material-only filter.
    const wchar_t* text = i == 0 ? GetString(MaterialOnlyStringId) : nullptr;
    return text ? text : L"";
}

// A null material passes. The three classes are never shown, and with bit 0 set only toon
// materials pass. For example, a standard material passes with bits 0 and fails with bits 1.
bool Lnt4MtlSelectDlgCB::FilterTest(Mtl* /*parent*/, Mtl* mtl, int filterBits) {
    if (!mtl) return true;
    const Class_ID id = mtl->ClassID();
    if (id == LineFunctionsMtlClassId || id == ForeignLineFunctionsClassId ||
        id == AdvancedSettingsMtlClassId)
        return false;
    return (filterBits & 1) == 0 || id == ToonMtlClassId;
}

void Lnt4MtlSelectDlgCB::StoreState(const SelectMaterialDialogState& state) {
    remembered.state = state;
    remembered.rectValid = true;
}

// A linear search of the borrowed list, which must outlive the picker.
bool Lnt4MtlSelectDlgCB::InTarget(Mtl* mtl) const {
    return std::find(target.begin(), target.end(), mtl) != target.end();
}

std::wstring Lnt4MtlAddDlgCB::GetTitle() {
    const wchar_t* text = GetString(AddMaterialStringId);
    return text ? text : L"";
}

int Lnt4MtlAddDlgCB::QualifyMaterial(Mtl* mtl) {
    return InTarget(mtl) ? MtlNotSelectable : MtlCandidate;
}

std::wstring Lnt4MtlDeleteDlgCB::GetTitle() {
    const wchar_t* text = GetString(DeleteMaterialStringId);
    return text ? text : L"";
}

int Lnt4MtlDeleteDlgCB::QualifyMaterial(Mtl* mtl) {
    return InTarget(mtl) ? MtlCandidate : MtlNotSelectable;
}

bool PickListMaterials(bool adding, const Tab<Mtl*>& target, Tab<Mtl*>& chosen) {
    // Both policies are built and the picker uses one of them.
    Lnt4MtlAddDlgCB addPolicy(target);
    Lnt4MtlDeleteDlgCB deletePolicy(target);
    SelectMaterialDialog picker(adding ? static_cast<SelectMaterialDialogCallback*>(&addPolicy)
                                       : &deletePolicy);
    // Without the scene's materials an add picker would offer nothing.
    picker.AddSceneMaterials();
    // Target materials that no scene node reaches are added at the top, so they can still be
    // deleted.
    if (!adding)
        for (Mtl* mtl : target)
            if (mtl && picker.FindItem(mtl) < 0) picker.AddMaterial(mtl);
    // Cancel and an empty confirmation both leave chosen untouched.
    if (picker.DoModal() != 1 || picker.GetResult().Count() == 0) return false;
    chosen = picker.GetResult();
    return true;
}

void ResetMtlSelectDlgSortMode() {
    // Leaves display, filters and rect as they are.
    remembered.state.sortMode = 0;
}

void ResetMtlSelectDlgState() {
    remembered = RememberedState();
}
