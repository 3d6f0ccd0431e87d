#include "line/lnt4_line_dlg_proc.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <custcont.h>
#include <imtl.h>
#include <inode.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <notify.h>
#include <object.h>
#include <plugapi.h>
#include <ref.h>
#include <windows.h>
#include <winutil.h>

#include "frame/control_extensions.h"
#include "frame/language.h"
#include "frame/lnt4_class_desc.h"
#include "frame/lnt4_user_defined.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "frame/notification_registration.h"
#include "frame/select_material_dialog.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"

namespace {

constexpr int UpArrowBitmap = 117;
constexpr int DownArrowBitmap = 115;
constexpr int UpdateMaterialsBitmap = 170;

constexpr int ReplaceByNameBoxId = 1028;
constexpr int RemoveUnusedBoxId = 1029;
constexpr int SelectedLineOnlyId = 1104;
constexpr int AllLinesId = 1105;

// Shared by every main rollout until the host exits.
int rememberedHeight = 0;
Lnt4Lib::Half rememberedHalf = Lnt4Lib::Half::Visible;
struct UpdateMaterialsChoice {
    bool replaceByName = false;
    bool removeUnused = false;
    bool allLines = false;
    bool allowAll = false;  // more than one line effect in the scene
};
UpdateMaterialsChoice rememberedChoice;

std::wstring Text(int id) {
    const wchar_t* text = GetString(id);
    return text ? text : L"";
}

HWND Item(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

// The child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT topLeft{r.left, r.top};
    POINT bottomRight{r.right, r.bottom};
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void MoveChild(HWND child, const RECT& r) {
    MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

int WindowHeight(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

std::wstring RowText(HWND list, int row) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, row, 0);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(std::max<LRESULT>(0, length)) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

bool ListsNode(const Tab<INode*>& nodes, INode* node) {
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

// The select-by-name dialog's side: adding offers what may draw lines and is not listed
// yet; deleting offers exactly the listed nodes.
class PickObjectsCallback : public HitByNameDlgCallback {
public:
    PickObjectsCallback(bool adding, Tab<INode*> listed)
        : adding(adding),
          listed(std::move(listed)),
          title(Text(adding ? 11190 : 11192)),
          button(Text(adding ? 11191 : 11193)) {}
    const wchar_t* dialogTitle() override { return title.c_str(); }
    const wchar_t* buttonText() override { return button.c_str(); }
    int filter(INode* node) override {
        if (!adding) return ListsNode(listed, node) ? TRUE : FALSE;
        // A group is offered through its head.
        if (node->IsGroupMember()) return FALSE;
        if (!node->IsGroupHead()) {
            Object* object = node->GetObjectRef();
            Object* base = object ? object->FindBaseObject() : nullptr;
            if (!base || (base->SuperClassID() != SHAPE_CLASS_ID &&
                          !base->CanConvertToType(patchObjectClassID)))
                return FALSE;
        }
        return ListsNode(listed, node) ? FALSE : TRUE;
    }
    BOOL useProc() override { return TRUE; }
    void proc(INodeTab& nodeTab) override { chosen = nodeTab; }

    Tab<INode*> chosen;

private:
    bool adding;
    Tab<INode*> listed;
    std::wstring title;
    std::wstring button;
};

INT_PTR CALLBACK UpdateMaterialsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* choice = reinterpret_cast<UpdateMaterialsChoice*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            choice = reinterpret_cast<UpdateMaterialsChoice*>(lParam);
            if (!choice->allowAll) choice->allLines = false;
            CheckDlgButton(dialog, ReplaceByNameBoxId, choice->replaceByName ? BST_CHECKED : 0);
            CheckDlgButton(dialog, RemoveUnusedBoxId, choice->removeUnused ? BST_CHECKED : 0);
            CheckRadioButton(dialog, SelectedLineOnlyId, AllLinesId,
                             choice->allLines ? AllLinesId : SelectedLineOnlyId);
            EnableWindow(Item(dialog, AllLinesId), choice->allowAll ? TRUE : FALSE);
            CenterWindow(dialog, GetParent(dialog));
            return TRUE;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id != IDOK && id != IDCANCEL) break;
            choice->replaceByName = IsDlgButtonChecked(dialog, ReplaceByNameBoxId) != 0;
            choice->removeUnused = IsDlgButtonChecked(dialog, RemoveUnusedBoxId) != 0;
            choice->allLines = IsDlgButtonChecked(dialog, AllLinesId) != 0;
            if (id == IDCANCEL) {
                EndDialog(dialog, -1);
                return TRUE;
            }
            EndDialog(dialog, (choice->replaceByName ? 1 : 0) + (choice->removeUnused ? 2 : 0) +
                                  (choice->allLines ? 4 : 0));
            return TRUE;
        }
        default:
            break;
    }
    return FALSE;
}

}  // namespace

Lnt4LineDlgProc::Lnt4LineDlgProc(Lnt4Line* line, IRendParams* ip) : line(line), ip(ip) {}

Lnt4LineDlgProc::~Lnt4LineDlgProc() {
    OnClose();
    if (line && line->GetDialogProc() == this) line->SetDialogProc(nullptr);
}

INT_PTR Lnt4LineDlgProc::DlgProc(TimeValue t, IParamMap2* m, HWND hWnd, UINT msg, WPARAM wParam,
                                 LPARAM /*lParam*/) {
    switch (msg) {
        case WM_INITDIALOG:
            OnInit(m, hWnd);
            return TRUE;
        case WM_DESTROY:
            OnClose();
            return FALSE;
        case WM_COMMAND:
            OnCommand(t, LOWORD(wParam), HIWORD(wParam));
            return FALSE;
        default:
            return FALSE;
    }
}

void Lnt4LineDlgProc::OnInit(IParamMap2* m, HWND hWnd) {
    map = m;
    dialog = hWnd;
    shownHalf = rememberedHalf;
    linesetList = std::make_shared<ListboxExtension>(hWnd, Item(hWnd, LinesetListId),
                                                     [this](HWND) { FillLinesetList(); });
    objectList = std::make_shared<ListboxExtension>(hWnd, Item(hWnd, ObjectListId),
                                                    [this](HWND) { FillObjectList(); });
    materialList = std::make_shared<ListboxExtension>(hWnd, Item(hWnd, MaterialListId),
                                                      [this](HWND) { FillMaterialList(); });
    separator = std::make_shared<SeperatorExtension>(
        Item(hWnd, SeparatorId), [this](HWND, int /*dx*/, int dy) { Resize(dy); });
    SetButtonImages();

    minHeight = WindowHeight(hWnd);
    Resize(rememberedHeight - minHeight);

    FillLinesetList();
    FillObjectList();
    FillMaterialList();
    Update(GetCOREInterface()->GetTime());

    RegisterNotification(OnObjectListChanged, this, NOTIFY_OBJECT_LIST_CHANGED);
    RegisterNotification(OnObjectListChanged, this, NOTIFY_OBJECT_LIST_REPLACED);
    colorChange =
        std::make_unique<NotificationRegistration>(OnColorChange, NOTIFY_COLOR_CHANGE, this);
}

void Lnt4LineDlgProc::OnClose() {
    if (!dialog) return;
    DestroyLinesetRollouts();
    shownLineset = nullptr;
    SendMessageW(Item(dialog, LinesetListId), LB_RESETCONTENT, 0, 0);
    UnRegisterNotification(OnObjectListChanged, this, NOTIFY_OBJECT_LIST_CHANGED);
    UnRegisterNotification(OnObjectListChanged, this, NOTIFY_OBJECT_LIST_REPLACED);
    colorChange.reset();
    ReleaseButtonIcons(upIcons);
    ReleaseButtonIcons(downIcons);
    ReleaseButtonIcons(updateIcons);
    // The tooltips belong to the render dialog's window, which outlives the rollout. The
    // extensions themselves stay until the procedure goes, as their controls may still
    // receive messages while the dialog is being destroyed.
    for (const auto& list : {linesetList, objectList, materialList})
        if (list) DestroyWindow(list->Tooltip());
    dialog = nullptr;
    map = nullptr;
}

void Lnt4LineDlgProc::SetButtonImages() {
    ReleaseButtonIcons(upIcons);
    ReleaseButtonIcons(downIcons);
    ReleaseButtonIcons(updateIcons);
    SetButtonIcons(upIcons, UpArrowBitmap, dialog, MoveUpId);
    SetButtonIcons(downIcons, DownArrowBitmap, dialog, MoveDownId);
    SetButtonIcons(updateIcons, UpdateMaterialsBitmap, dialog, UpdateMaterialsId);
}

void Lnt4LineDlgProc::OnObjectListChanged(void* param, NotifyInfo* /*info*/) {
    auto* self = static_cast<Lnt4LineDlgProc*>(param);
    if (!self->dialog) return;
    self->RefreshObjectList();
    self->Update(GetCOREInterface()->GetTime());
}

void Lnt4LineDlgProc::OnColorChange(void* param, NotifyInfo* /*info*/) {
    auto* self = static_cast<Lnt4LineDlgProc*>(param);
    if (self->dialog) self->SetButtonImages();
}

void Lnt4LineDlgProc::SetThing(ReferenceTarget* m) {
    auto* other = dynamic_cast<Lnt4Line*>(m);
    if (!other || other == line) return;
    if (line && line->GetDialogProc() == this) line->SetDialogProc(nullptr);
    line = other;
    line->SetDialogProc(this);
    FillLinesetList();
    line->SelectLineset(line->GetSelectedLineset());
}

void Lnt4LineDlgProc::Update(TimeValue t) {
    if (!dialog || !line) return;
    if (IParamBlock2* block = line->GetParamBlock(0); block && map) {
        const BOOL animate = block->GetInt(line_animationEnable, t) ? TRUE : FALSE;
        map->Enable(line_animationInterval, animate);
        map->Enable(line_animationMotionOnly, animate);
    }
    const int count = line->GetLinesetCount();
    Lnt4Lineset* current = AsLineset(line->GetLineset(line->GetSelectedLineset()));
    EnableWindow(Item(dialog, DeleteLinesetId), count > 0);
    EnableWindow(Item(dialog, MoveUpId), count > 1);
    EnableWindow(Item(dialog, MoveDownId), count > 1);
    EnableWindow(Item(dialog, AddObjectsId), current != nullptr);
    EnableWindow(Item(dialog, AddMaterialsId), current != nullptr);
    EnableWindow(Item(dialog, DeleteObjectsId), current && current->GetObjects().Count() > 0);
    EnableWindow(Item(dialog, DeleteMaterialsId), current && current->GetMaterials().Count() > 0);
    UpdateLineSizeRadios();
}

void Lnt4LineDlgProc::UpdateLineSizeRadios() {
    if (!dialog || !line) return;
    const int type = line->GetLineSizeType(0);
    CheckRadioButton(dialog, AbsoluteSizeId, RelativeSizeId,
                     type == LineSizeAbsolute ? AbsoluteSizeId : RelativeSizeId);
}

void Lnt4LineDlgProc::ShowHalf(Lnt4Lib::Half half) {
    shownHalf = half;
    rememberedHalf = shownHalf;
    UpdateLinesetRolloutHalf(linesetMaps);
}

void Lnt4LineDlgProc::RefreshLinesetList() {
    if (linesetList) linesetList->StartTimer(RefreshDelay);
}

void Lnt4LineDlgProc::RefreshObjectList() {
    if (objectList) objectList->StartTimer(RefreshDelay);
}

void Lnt4LineDlgProc::RefreshMaterialList() {
    if (materialList) materialList->StartTimer(RefreshDelay);
}

void Lnt4LineDlgProc::FillLinesetList(const BitArray* selection) {
    if (!dialog || !line) return;
    HWND list = Item(dialog, LinesetListId);
    Tab<ReferenceTarget*> linesets;
    line->GetLinesets(linesets);
    const int top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < linesets.Count(); ++i) {
        Lnt4Lineset* lineset = AsLineset(linesets[i]);
        const std::wstring name = lineset ? lineset->GetName() : std::wstring();
        if (i < rows) {
            if (RowText(list, i) == name) continue;
            const bool selected = SendMessageW(list, LB_GETSEL, i, 0) > 0;
            SendMessageW(list, LB_DELETESTRING, i, 0);
            SendMessageW(list, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(name.c_str()));
            SendMessageW(list, LB_SETSEL, selected ? TRUE : FALSE, i);
        } else {
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            ++rows;
        }
    }
    while (rows > linesets.Count())
        SendMessageW(list, LB_DELETESTRING, --rows, 0);
    const int current = line->GetSelectedLineset();
    if (selection) {
        for (int i = 0; i < rows; ++i)
            SendMessageW(list, LB_SETSEL, (*selection)[i] ? TRUE : FALSE, i);
    } else if (current >= 0 && current < rows) {
        SendMessageW(list, LB_SETSEL, TRUE, current);
    }
    if (current >= 0 && current < rows) SendMessageW(list, LB_SETCARETINDEX, current, 0);
    SendMessageW(list, LB_SETTOPINDEX, std::max(0, std::min(top, rows - 1)), 0);
}

void Lnt4LineDlgProc::FillObjectList() {
    if (!dialog || !line) return;
    HWND list = Item(dialog, ObjectListId);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    if (Lnt4Lineset* current = AsLineset(line->GetLineset(line->GetSelectedLineset())))
        for (INode* node : current->GetObjects())
            if (node)
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->GetName()));
    Update(GetCOREInterface()->GetTime());
}

void Lnt4LineDlgProc::FillMaterialList() {
    if (!dialog || !line) return;
    HWND list = Item(dialog, MaterialListId);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    if (Lnt4Lineset* current = AsLineset(line->GetLineset(line->GetSelectedLineset()))) {
        for (Mtl* mtl : current->GetMaterials()) {
            if (!mtl) continue;  // a table being rewritten has empty entries for a moment
            const std::wstring name = mtl->GetName().data();
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
    }
    Update(GetCOREInterface()->GetTime());
}

void Lnt4LineDlgProc::DestroyLinesetRollouts() {
    ::DestroyLinesetRollouts(linesetMaps);
    if (userDefinedMap) DestroyRParamMap2(userDefinedMap);
    userDefinedMap = nullptr;
}

void Lnt4LineDlgProc::ShowLinesetRollouts(Lnt4Lineset* lineset) {
    if (!dialog || lineset == shownLineset) return;
    DestroyLinesetRollouts();
    shownLineset = lineset;
    if (!lineset) return;
    linesetMaps = CreateLinesetRollouts(ip, lineset, this);
    Lnt4UserDefined* attribute = FindUserDefined(lineset);
    if (IParamBlock2* block = attribute ? attribute->GetParamBlock(0) : nullptr) {
        const std::wstring title = Text(14901);
        userDefinedMap = CreateRParamMap2(
            0, block, ip, ModuleInstanceHandle,
            MAKEINTRESOURCEW(LocalizedDialogOrdinal(UserDefinedDialogId)), title.c_str(), 0);
    }
}

void Lnt4LineDlgProc::RestoreListState(int current, const BitArray& selection) {
    if (!line) return;
    line->SelectLineset(current);
    FillLinesetList(&selection);
}

BitArray Lnt4LineDlgProc::ListSelection() {
    HWND list = Item(dialog, LinesetListId);
    const int rows = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    BitArray selection(rows);
    for (int i = 0; i < rows; ++i)
        if (SendMessageW(list, LB_GETSEL, i, 0) > 0) selection.Set(i);
    return selection;
}

void Lnt4LineDlgProc::OnCommand(TimeValue t, int id, int code) {
    if (!dialog || !line) return;
    switch (id) {
        case LinesetListId:
            if (code == LBN_SELCHANGE) {
                HWND list = Item(dialog, LinesetListId);
                const int caret = static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
                if (caret >= 0 && SendMessageW(list, LB_GETSEL, caret, 0) > 0)
                    line->SelectLineset(caret);
            }
            break;
        case AddLinesetId:
            AddLineset();
            break;
        case DeleteLinesetId:
            DeleteLinesets();
            break;
        case MoveUpId:
        case MoveDownId:
            MoveLinesets(id == MoveUpId);
            break;
        case UpdateMaterialsId:
            UpdateMaterials();
            break;
        case AddObjectsId:
        case DeleteObjectsId:
            PickObjects(id == AddObjectsId);
            break;
        case AddMaterialsId:
        case DeleteMaterialsId:
            PickMaterials(id == AddMaterialsId);
            break;
        case AbsoluteSizeId:
        case RelativeSizeId:
            if (code == BN_CLICKED)
                SetLineSize(t, id == AbsoluteSizeId ? LineSizeAbsolute : LineSizeRelative);
            break;
        default:
            break;
    }
}

void Lnt4LineDlgProc::AddLineset() {
    Tab<ReferenceTarget*> old;
    line->GetLinesets(old);
    auto* lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
    ReferenceTarget* entry = lineset;
    Tab<ReferenceTarget*> linesets;
    linesets.Append(1, &entry);
    for (ReferenceTarget* existing : old)
        linesets.Append(1, &existing);
    {
        SuspendAll suspend(TRUE, TRUE);
        lineset->SetNumberedName(linesets.Count());
    }
    BitArray selection(linesets.Count());
    selection.Set(0);
    ApplyLinesets(linesets, 0, selection);
}

void Lnt4LineDlgProc::DeleteLinesets() {
    Tab<ReferenceTarget*> old;
    line->GetLinesets(old);
    const BitArray selection = ListSelection();
    Tab<ReferenceTarget*> kept;
    for (int i = 0; i < old.Count(); ++i)
        if (!selection[i] && AsLineset(old[i])) kept.Append(1, &old[i]);
    if (kept.Count() == old.Count()) return;
    const int current = std::min(line->GetSelectedLineset(), kept.Count() - 1);
    BitArray newSelection(kept.Count());
    if (current >= 0) newSelection.Set(current);
    ApplyLinesets(kept, current, newSelection);
}

void Lnt4LineDlgProc::MoveLinesets(bool up) {
    Tab<ReferenceTarget*> linesets;
    line->GetLinesets(linesets);
    BitArray selection = ListSelection();
    const int count = linesets.Count();
    if (selection.GetSize() != count || count < 2) return;
    int current = line->GetSelectedLineset();
    bool moved = false;
    auto swap = [&](int a, int b) {
        std::swap(linesets[a], linesets[b]);
        const int bitA = selection[a];
        selection.Set(a, selection[b]);
        selection.Set(b, bitA);
        if (current == a)
            current = b;
        else if (current == b)
            current = a;
        moved = true;
    };
    if (up) {
        for (int i = 1; i < count; ++i)
            if (selection[i] && !selection[i - 1] && AsLineset(linesets[i - 1])) swap(i, i - 1);
    } else {
        for (int i = count - 2; i >= 0; --i)
            if (selection[i] && !selection[i + 1] && AsLineset(linesets[i + 1])) swap(i, i + 1);
    }
    if (moved) ApplyLinesets(linesets, current, selection);
}

void Lnt4LineDlgProc::ApplyLinesets(const Tab<ReferenceTarget*>& linesets, int current,
                                    const BitArray& selection) {
    DisableRefMsgs();
    theHold.Begin();
    theHold.Put(new LBLinesetRestoreForUndo(line, line->GetSelectedLineset(), ListSelection()));
    line->SetLinesets(linesets);
    theHold.Put(new LBLinesetRestoreForRedo(line, current, selection));
    theHold.Accept(Text(19991).c_str());
    RestoreListState(current, selection);
    EnableRefMsgs();
    line->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void Lnt4LineDlgProc::PickObjects(bool adding) {
    Lnt4Lineset* current = AsLineset(line->GetLineset(line->GetSelectedLineset()));
    if (!current) return;
    PickObjectsCallback callback(adding, current->GetObjects());
    if (!GetCOREInterface()->DoHitByNameDialog(&callback) || callback.chosen.Count() == 0) return;
    theHold.Begin();
    if (adding)
        current->AddObjects(callback.chosen);
    else
        current->RemoveObjects(callback.chosen);
    theHold.Accept(Text(19990).c_str());
    FillObjectList();
}

void Lnt4LineDlgProc::PickMaterials(bool adding) {
    Lnt4Lineset* current = AsLineset(line->GetLineset(line->GetSelectedLineset()));
    if (!current) return;
    Tab<Mtl*> target;
    if (adding) {
        Tab<ReferenceTarget*> linesets;
        line->GetLinesets(linesets);
        for (ReferenceTarget* entry : linesets)
            if (Lnt4Lineset* lineset = AsLineset(entry))
                for (Mtl* mtl : lineset->GetMaterials())
                    target.Append(1, &mtl);
    } else {
        target = current->GetMaterials();
    }
    Tab<Mtl*> chosen;
    if (!PickListMaterials(adding, target, chosen)) return;
    theHold.Begin();
    if (adding)
        current->AddMaterials(chosen);
    else
        current->RemoveMaterials(chosen);
    theHold.Accept(Text(19990).c_str());
    FillMaterialList();
}

void Lnt4LineDlgProc::SetLineSize(TimeValue t, int value) {
    if (value != line->GetLineSizeType(0)) {
        theHold.Begin();
        line->SetLineSizeType(t, value);
        theHold.Accept(Text(19990).c_str());
    }
    UpdateLineSizeRadios();
}

void Lnt4LineDlgProc::UpdateMaterials() {
    if (line->GetLinesetCount() < 1) return;
    Interface* core = GetCOREInterface();
    std::vector<Lnt4Line*> lines;
    for (int i = 0; i < core->NumEffects(); ++i)
        if (Effect* effect = core->GetEffect(i); IsOfClass(effect, GetLnt4LineDesc()))
            lines.push_back(static_cast<Lnt4Line*>(effect));
    rememberedChoice.allowAll = lines.size() > 1;
    const INT_PTR answer = DialogBoxParamW(
        ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogOrdinal(UpdateMaterialsDialogId)),
        core->GetMAXHWnd(), UpdateMaterialsDlgProc, reinterpret_cast<LPARAM>(&rememberedChoice));
    if (answer < 0) return;
    theHold.Begin();
    int changed = 0;
    for (Lnt4Line* effect : lines) {
        if ((answer & 4) == 0 && effect != line) continue;
        if (answer & 1) changed += effect->solveDuplicatedMtlsByName();
        if (answer & 2) changed += effect->removeUnusedMtls();
    }
    if (changed > 0)
        theHold.Accept(Text(19990).c_str());
    else
        theHold.Cancel();
    FillMaterialList();
}

void Lnt4LineDlgProc::Resize(int dy) {
    if (!dialog) return;
    const int present = WindowHeight(dialog);
    const int height = std::max(minHeight, present + dy);
    const int grow = height - present;
    if (grow == 0) return;
    IRollupWindow* rollup = ip ? ip->GetIRollup() : nullptr;
    const int page = rollup ? rollup->GetPanelIndex(dialog) : -1;
    if (page >= 0) {
        rollup->SetPageDlgHeight(page, height);
    } else {
        RECT r = ChildRect(GetParent(dialog), dialog);
        r.bottom = r.top + height;
        MoveChild(dialog, r);
    }
    rememberedHeight = height;

    const int addTop = ChildRect(dialog, Item(dialog, AddLinesetId)).top;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r = ChildRect(dialog, child);
        const int id = GetDlgCtrlID(child);
        if (id == LinesetListId || id == ObjectListId || id == MaterialListId) {
            r.bottom += grow;
        } else if (r.top >= addTop) {
            r.top += grow;
            r.bottom += grow;
        } else {
            continue;
        }
        MoveChild(child, r);
    }
    // The move buttons stay centred beside the line set list.
    const RECT list = ChildRect(dialog, Item(dialog, LinesetListId));
    RECT upRect = ChildRect(dialog, Item(dialog, MoveUpId));
    RECT downRect = ChildRect(dialog, Item(dialog, MoveDownId));
    const int shift = (list.top + list.bottom) / 2 - (upRect.top + downRect.bottom) / 2;
    for (RECT* r : {&upRect, &downRect}) {
        r->top += shift;
        r->bottom += shift;
    }
    MoveChild(Item(dialog, MoveUpId), upRect);
    MoveChild(Item(dialog, MoveDownId), downRect);
}

void ResetLineDlgProcState() {
    rememberedHeight = 0;
    rememberedHalf = Lnt4Lib::Half::Visible;
    rememberedChoice = {};
}

void LBLinesetRestore::ApplyState() {
    if (!line) return;
    if (Lnt4LineDlgProc* proc = line->GetDialogProc())
        proc->RestoreListState(current, selection);
    else
        line->SelectLineset(current);
}

void LBLinesetRestore::Restore(int /*isUndo*/) {
    ApplyState();
}

void LBLinesetRestore::Redo() {
    ApplyState();
}
