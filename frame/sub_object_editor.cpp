/*
 * Keeps the plug-in's floating editors: a module-wide list owns one record per window, and each
 * record holds its root object, the object whose rollouts it shows, its window, its fixed width
 * and its pages. Showing or switching content posts a refill message, so Refill runs from the
 * dialog procedure once the window exists; Refill destroys the old pages and rollups, has the
 * content build new ones, then sizes each rollup to its map. Records leave the list only in
 * WM_DESTROY, so the close functions all go through DestroyWindow, after walking the scene's line
 * effects to decide whether a root is still reached.
 */
#include "frame/sub_object_editor.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <custcont.h>
#include <iparamb2.h>
#include <iparamm2.h>
#include <maxapi.h>
#include <plugapi.h>
#include <ref.h>
#include <render.h>
#include <windows.h>

#include "frame/language.h"
#include "frame/lineset_holder.h"
#include "frame/lnt4_class_desc.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"

// Builds and tears down editors; the editor list owns them.
class SubObjectEditorAccess {
public:
    // Lists the record before creating the window; returns null, with nothing left listed, when
    // the dialog cannot be made.
    static SubObjectEditor* Open(BrushModelessDlgUser* root, BrushModelessDlgUser* content);
    static void SetContent(SubObjectEditor& editor, BrushModelessDlgUser* content) {
        editor.content = content;
    }
    static void Refill(SubObjectEditor& editor);
    static void RefreshTitle(SubObjectEditor& editor);
    static void RefreshNameField(SubObjectEditor& editor);
    static void Layout(SubObjectEditor& editor);
    static void DestroyPages(SubObjectEditor& editor);
    static const std::vector<SubObjectEditorPage>& Pages(const SubObjectEditor& editor) {
        return editor.pages;
    }
    static INT_PTR CALLBACK DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

namespace {

// The longest name the name field hands over; longer text is cut.
constexpr int NameFieldChars = 255;

constexpr WORD EditorIconId = 111;

// Where the next editor opens: the last closed one's screen position. The start value is
// off every desktop, so the first editor opens where its template puts it.
POINT lastEditorPosition{-9999, -999};

// A function-local static, so the list is built on first use whatever the order of static
// initialisation.
std::vector<std::unique_ptr<SubObjectEditor>>& Editors() {
    static std::vector<std::unique_ptr<SubObjectEditor>> editors;
    return editors;
}

// Matches only an editor's own top-level window; FindSubObjectEditorOfWindow walks up to it from
// child windows.
SubObjectEditor* EditorOfWindow(HWND window) {
    for (const auto& editor : Editors())
        if (editor->Window() == window) return editor.get();
    return nullptr;
}

std::wstring NameOf(BrushModelessDlgUser* object) {
    return object ? object->GetModelessName() : std::wstring();
}

// Rollup pages the editor makes for the content's maps handle nothing themselves.
INT_PTR CALLBACK EmptyPageProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Checks against the desktop window's rectangle. The start value {-9999, -999} fails on y (-999 <
// -32); with width 300, x = -260 fails too, since -260 + 300 = 40 is under 49.
bool PositionKeepsWindowUsable(POINT position, int width) {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    return position.x + width >= 49 && position.y >= -32 && position.x < desktop.right - 48 &&
           position.y < desktop.bottom - 48;
}

bool IsLineEffectObject(ReferenceTarget* object) {
    return IsOfClass(object, GetLnt4LineDesc());
}

bool IsBrush(ReferenceTarget* object) {
    return IsOfClass(object, GetLnt4BrushDesc());
}

bool IsReduction(ReferenceTarget* object) {
    return IsOfClass(object, GetLnt4LineReductionDesc());
}

// The line effect's line sets; an entry may be empty.
std::vector<ReferenceTarget*> LinesetsOf(ReferenceTarget* lineEffect) {
    // Any object that is not a line set holder has no line sets.
    auto* holder = dynamic_cast<LinesetHolder*>(lineEffect);
    if (!holder) return {};
    Tab<ReferenceTarget*> entries;
    holder->GetLinesets(entries);
    return std::vector<ReferenceTarget*>(entries.begin(), entries.end());
}

// Only effects of the line class are kept, in the host's effect order.
std::vector<ReferenceTarget*> SceneLineEffects() {
    std::vector<ReferenceTarget*> lines;
    Interface* core = GetCOREInterface();
    for (int i = 0; i < core->NumEffects(); ++i)
        if (Effect* effect = core->GetEffect(i); IsLineEffectObject(effect))
            lines.push_back(effect);
    return lines;
}

// A root that is not a reference target is reached by nothing, so only an empty line set entry
// keeps its editors.
bool AnyLineEffectHolds(BrushModelessDlgUser* root) {
    auto* target = dynamic_cast<ReferenceTarget*>(root);
    for (ReferenceTarget* line : SceneLineEffects()) {
        if (ReferencesDeep(target, line)) return true;
        for (ReferenceTarget* lineset : LinesetsOf(line)) {
            // An empty entry may be a line set on the undo stack; keep the editors for it.
            if (!lineset || ReferencesDeep(target, lineset)) return true;
        }
    }
    return false;
}

// Depth-first walk; the visited list expands each maker once, so a cycle (A refers to B, B to A)
// ends with false instead of recursing forever. Null references are dead ends.
bool ReferencesDeepFrom(ReferenceTarget* object, ReferenceMaker* maker,
                        std::vector<ReferenceMaker*>& visited) {
    if (!maker) return false;
    if (maker == object) return true;
    if (std::find(visited.begin(), visited.end(), maker) != visited.end()) return false;
    visited.push_back(maker);
    for (int i = 0; i < maker->NumRefs(); ++i)
        if (ReferencesDeepFrom(object, maker->GetReference(i), visited)) return true;
    return false;
}

}  // namespace

SubObjectEditor::SubObjectEditor(BrushModelessDlgUser* root, BrushModelessDlgUser* content)
    : root(root), content(content) {}

SubObjectEditor* SubObjectEditorAccess::Open(BrushModelessDlgUser* root,
                                             BrushModelessDlgUser* content) {
    HWND mainWindow = GetCOREInterface()->GetMAXHWnd();
    auto owned = std::unique_ptr<SubObjectEditor>(new SubObjectEditor(root, content));
    SubObjectEditor* editor = owned.get();
    // The record is the window's user data from WM_INITDIALOG on, so it must be listed first.
    Editors().push_back(std::move(owned));
    HWND window = CreateDialogParamW(
        ModuleInstanceHandle, MAKEINTRESOURCEW(LocalizedDialogOrdinal(SubObjectEditor::DialogId)),
        mainWindow, DlgProc, reinterpret_cast<LPARAM>(editor));
    if (!window) {
        Editors().pop_back();
        return nullptr;
    }
    editor->window = window;
    // Registered with the host here and unregistered in WM_DESTROY.
    GetCOREInterface()->RegisterDlgWnd(window);
    RECT rect{};
    GetWindowRect(window, &rect);
    // Kept so that WM_SIZING lets the editor grow only in height.
    editor->width = rect.right - rect.left;
    // Reuses the last closed editor's position only when the window would stay reachable there.
    if (PositionKeepsWindowUsable(lastEditorPosition, editor->width))
        SetWindowPos(window, nullptr, lastEditorPosition.x, lastEditorPosition.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);
    // Loaded shared, so the module keeps the one copy and the window never frees it.
    SendMessageW(
        window, WM_SETICON, ICON_SMALL,
        reinterpret_cast<LPARAM>(LoadIconW(ModuleInstanceHandle, MAKEINTRESOURCEW(EditorIconId))));
    Layout(*editor);
    return editor;
}

// Fits the rollup control to the client area less the margins: a 300 by 500 client puts it at (5,
// 35), 290 wide and 500 - 35 - 5 = 460 high.
void SubObjectEditorAccess::Layout(SubObjectEditor& editor) {
    RECT client{};
    GetClientRect(editor.window, &client);
    MoveWindow(GetDlgItem(editor.window, SubObjectEditor::RollupId), SubObjectEditor::SideMargin,
               SubObjectEditor::TopMargin, client.right - 2 * SubObjectEditor::SideMargin,
               client.bottom - SubObjectEditor::TopMargin - SubObjectEditor::SideMargin, TRUE);
}

void SubObjectEditorAccess::DestroyPages(SubObjectEditor& editor) {
    // The maps were made by the content inside our pages; they go with the pages.
    for (SubObjectEditorPage& page : editor.pages)
        if (page.map) DestroyModelessParamMap2(page.map);
    editor.pages.clear();
}

// Page maps are destroyed before the rollups whose panels hold them; with no content the editor is
// left empty but still retitled.
void SubObjectEditorAccess::Refill(SubObjectEditor& editor) {
    HWND rollupWindow = GetDlgItem(editor.window, SubObjectEditor::RollupId);
    IRollupWindow* rollup = GetIRollup(rollupWindow);
    if (!rollup) return;
    DestroyPages(editor);
    rollup->DeleteRollup(0, rollup->GetNumPanels());
    if (editor.content) {
        // The content gets the rollup window and the root before it is asked how many pages it
        // has.
        editor.content->BeginModelessEdit(rollupWindow, editor.root);
        const int count = editor.content->GetModelessPageCount();
        for (int i = 0; i < count; ++i) {
            SubObjectEditorPage page;
            // Each panel starts empty and hidden from handling; its index and dialog window are
            // recorded so CreateModelessPages can build a map into it and fill in its title.
            page.rollupIndex = rollup->AppendRollup(ModuleInstanceHandle,
                                                    MAKEINTRESOURCEW(SubObjectEditor::PageDialogId),
                                                    EmptyPageProc, L"", 0, 0, ROLLUP_CAT_STANDARD);
            rollup->Show(page.rollupIndex);
            page.window = rollup->GetPanelDlg(page.rollupIndex);
            editor.pages.push_back(page);
        }
        editor.content->CreateModelessPages(editor.pages);
        for (const SubObjectEditorPage& page : editor.pages) {
            RECT mapClient{};
            // A page with no map or map window gets height zero.
            if (page.map && page.map->GetHWnd()) GetClientRect(page.map->GetHWnd(), &mapClient);
            rollup->SetPageDlgHeight(page.rollupIndex, mapClient.bottom - mapClient.top);
            rollup->Show(page.rollupIndex);
            rollup->SetPanelTitle(page.rollupIndex, page.title.c_str());
        }
    }
    ReleaseIRollup(rollup);
    RefreshTitle(editor);
    RefreshNameField(editor);
    // Undoes the disabling ShowSubObjectEditor applies to an editor whose content was taken away,
    // once its new pages exist.
    EnableWindow(editor.window, TRUE);
}

// Reads "root / content" when they differ; just the root's name when the content is the root or
// null.
void SubObjectEditorAccess::RefreshTitle(SubObjectEditor& editor) {
    std::wstring title = NameOf(editor.root);
    if (editor.content && editor.content != editor.root) title += L" / " + NameOf(editor.content);
    SetWindowTextW(editor.window, title.c_str());
}

void SubObjectEditorAccess::RefreshNameField(SubObjectEditor& editor) {
    ICustEdit* field = GetICustEdit(GetDlgItem(editor.window, SubObjectEditor::NameFieldId));
    if (!field) return;
    field->SetText(NameOf(editor.content).c_str());
    ReleaseICustEdit(field);
}

INT_PTR CALLBACK SubObjectEditorAccess::DlgProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    // Stores the record passed through CreateDialogParamW; messages before this one find no record
    // and go unhandled.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return TRUE;
    }
    auto* editor = reinterpret_cast<SubObjectEditor*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!editor) return FALSE;
    switch (message) {
        // Pins the right edge to the stored width, so dragging a side changes nothing
        // horizontally.
        case WM_SIZING: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            rect->right = rect->left + editor->width;
            return TRUE;
        }
        case WM_SIZE:
            Layout(*editor);
            return TRUE;
        case WM_CLOSE: {
            RECT rect{};
            GetWindowRect(window, &rect);
            // Remembered so the next editor to open reuses this place.
            lastEditorPosition = {rect.left, rect.top};
            DestroyWindow(window);
            return TRUE;
        }
        case WM_DESTROY: {
            // Cleared first so messages arriving during destruction find no record; the erase
            // below frees the record, so nothing may touch it afterwards.
            SetWindowLongPtrW(window, DWLP_USER, 0);
            GetCOREInterface()->UnRegisterDlgWnd(window);
            DestroyPages(*editor);
            auto& editors = Editors();
            editors.erase(std::remove_if(editors.begin(), editors.end(),
                                         [&](const auto& e) { return e.get() == editor; }),
                          editors.end());
            return TRUE;
        }
        case SubObjectEditor::RefillMessage:
            Refill(*editor);
            return TRUE;
        // Handles Enter only in the name field of an editor with content; text over 255 characters
        // is cut, and the name is set only when it changed.
        case WM_CUSTEDIT_ENTER: {
            if (static_cast<int>(wParam) != SubObjectEditor::NameFieldId || !editor->content)
                return FALSE;
            ICustEdit* field = GetICustEdit(reinterpret_cast<HWND>(lParam));
            if (!field) return FALSE;
            wchar_t text[NameFieldChars + 1] = {};
            field->GetText(text, NameFieldChars + 1);
            ReleaseICustEdit(field);
            if (editor->content->GetModelessName() != text) editor->content->SetModelessName(text);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// Null content is ignored. Other editors showing the content are switched back to their roots
// through this same function, which in turn frees their roots from any third editor showing them.
void ShowSubObjectEditor(BrushModelessDlgUser* root, BrushModelessDlgUser* content) {
    if (!content) return;
    // Copy: switching another editor back to its root may refill it, never remove it.
    std::vector<SubObjectEditor*> others;
    for (const auto& editor : Editors())
        if (editor->Root() != root && editor->Content() == content) others.push_back(editor.get());
    for (SubObjectEditor* other : others) {
        // Stays disabled until its posted refill runs.
        EnableWindow(other->Window(), FALSE);
        ShowSubObjectEditor(other->Root(), other->Root());
    }
    // An existing editor takes focus and refills only when its content changes.
    if (SubObjectEditor* editor = FindSubObjectEditor(root)) {
        SetFocus(editor->Window());
        if (editor->Content() != content) {
            SubObjectEditorAccess::SetContent(*editor, content);
            PostMessageW(editor->Window(), SubObjectEditor::RefillMessage, 0, 0);
        }
        return;
    }
    // The refill is posted, so it runs after Open has shown and laid out the window.
    if (SubObjectEditor* editor = SubObjectEditorAccess::Open(root, content))
        PostMessageW(editor->Window(), SubObjectEditor::RefillMessage, 0, 0);
}

void RefreshSubObjectEditorTitles(BrushModelessDlgUser* object) {
    for (const auto& editor : Editors()) {
        if (editor->Content() == object) SubObjectEditorAccess::RefreshNameField(*editor);
        if (editor->Content() == object || editor->Root() == object)
            SubObjectEditorAccess::RefreshTitle(*editor);
    }
}

void DestroySubObjectEditors(BrushModelessDlgUser* root) {
    // Windows are gathered first because each DestroyWindow erases a record from the list being
    // walked.
    std::vector<HWND> windows;
    for (const auto& editor : Editors())
        if (editor->Root() == root) windows.push_back(editor->Window());
    for (HWND window : windows)
        DestroyWindow(window);
}

void ReleaseSubObjectEditorContent(BrushModelessDlgUser* content) {
    for (const auto& editor : Editors()) {
        if (editor->Content() != content || editor->Root() == content) continue;
        SubObjectEditorAccess::SetContent(*editor, editor->Root());
        // Refilled at once rather than posted, so the pages are gone before the object is deleted;
        // editors whose root is the object are left alone.
        SubObjectEditorAccess::Refill(*editor);
    }
}

// Only references of the brush class that are also modeless dialog users have editors closed.
void CloseBrushEditorsOfReferences(ReferenceMaker* object) {
    if (!object) return;
    for (int i = 0; i < object->NumRefs(); ++i) {
        ReferenceTarget* ref = object->GetReference(i);
        if (IsBrush(ref))
            if (auto* root = dynamic_cast<BrushModelessDlgUser*>(ref))
                DestroySubObjectEditors(root);
    }
}

void CloseOrphanedSubObjectEditors(BrushModelessDlgUser* root) {
    // Skips the scene walk when the root has no editor.
    if (!FindSubObjectEditor(root)) return;
    if (AnyLineEffectHolds(root)) return;
    DestroySubObjectEditors(root);
}

void CloseOrphanedEditorsOfLine(ReferenceTarget* lineEffect) {
    // Empty line set entries are skipped.
    for (ReferenceTarget* lineset : LinesetsOf(lineEffect))
        if (lineset) CloseOrphanedEditorsOfLineset(lineset);
}

void CloseOrphanedEditorsOfLineset(ReferenceTarget* lineset) {
    if (!lineset) return;
    for (int i = 0; i < lineset->NumRefs(); ++i) {
        ReferenceTarget* ref = lineset->GetReference(i);
        // Brush and reduction settings maps are the roots checked here; other references are
        // ignored.
        if (IsBrush(ref) || IsReduction(ref))
            if (auto* root = dynamic_cast<BrushModelessDlgUser*>(ref))
                CloseOrphanedSubObjectEditors(root);
    }
}

SubObjectEditor* FindSubObjectEditor(BrushModelessDlgUser* root) {
    for (const auto& editor : Editors())
        if (editor->Root() == root) return editor.get();
    return nullptr;
}

// The same object can be content in several editors, so maps from all of them are gathered.
std::vector<IParamMap2*> SubObjectEditorMapsShowing(BrushModelessDlgUser* content) {
    std::vector<IParamMap2*> maps;
    for (const auto& editor : Editors())
        if (editor->Content() == content)
            for (const SubObjectEditorPage& page : SubObjectEditorAccess::Pages(*editor))
                if (page.map) maps.push_back(page.map);
    return maps;
}

SubObjectEditor* FindSubObjectEditorOfWindow(HWND window) {
    // Walks up parents, so a control inside a rollup page finds the editor that holds it.
    for (HWND w = window; w; w = GetParent(w))
        if (SubObjectEditor* editor = EditorOfWindow(w)) return editor;
    return nullptr;
}

bool ReferencesDeep(ReferenceTarget* object, ReferenceMaker* maker) {
    // Each call starts with an empty visited list, so separate queries never affect each other.
    std::vector<ReferenceMaker*> visited;
    return ReferencesDeepFrom(object, maker, visited);
}
