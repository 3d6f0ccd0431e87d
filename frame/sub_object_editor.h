#pragma once
// Floating editors: one modeless window per root object (a brush, a brush detail, a
// reduction), which shows the root's rollouts or those of one of its sub-objects. An object
// is shown in at most one editor at a time.

#include <vector>

#include <ref.h>
#include <windows.h>

#include "frame/brush_modeless_dlg_user.h"

class IParamMap2;
class ReferenceMaker;
class SubObjectEditor;

// Shows `content` in the editor of `root`, making the editor when there is none. Any other
// editor showing the content goes back to its own root.
void ShowSubObjectEditor(BrushModelessDlgUser* root, BrushModelessDlgUser* content);

// Every editor showing the object refreshes its name field and title; every editor whose
// root it is refreshes its title.
void RefreshSubObjectEditorTitles(BrushModelessDlgUser* object);
// Destroys every editor window of the root.
void DestroySubObjectEditors(BrushModelessDlgUser* root);
// Every editor showing the object as a sub-object goes back to its own root at once, so
// that none keeps pages of an object that is about to be deleted.
void ReleaseSubObjectEditorContent(BrushModelessDlgUser* content);
// Destroys the editors of every reference of the object that is a brush settings map.
void CloseBrushEditorsOfReferences(ReferenceMaker* object);

// Destroys the root's editors unless some line effect of the scene still reaches the root.
void CloseOrphanedSubObjectEditors(BrushModelessDlgUser* root);
void CloseOrphanedEditorsOfLine(ReferenceTarget* lineEffect);
// For every brush settings or reduction settings map the line set references.
void CloseOrphanedEditorsOfLineset(ReferenceTarget* lineset);

// The first editor of the root in order of creation, or null.
SubObjectEditor* FindSubObjectEditor(BrushModelessDlgUser* root);
// The parameter maps of the pages of every editor showing the object: editors in order of
// creation, pages in page order, pages without a map left out.
std::vector<IParamMap2*> SubObjectEditorMapsShowing(BrushModelessDlgUser* content);
// The editor whose window is `window` or its nearest ancestor that is one, or null.
SubObjectEditor* FindSubObjectEditorOfWindow(HWND window);

// True when the maker is the object or reaches it through any chain of references.
bool ReferencesDeep(ReferenceTarget* object, ReferenceMaker* maker);

// One floating editor window; the editor list owns it and it goes with its window.
class SubObjectEditor {
public:
    SubObjectEditor(const SubObjectEditor&) = delete;
    SubObjectEditor& operator=(const SubObjectEditor&) = delete;

    BrushModelessDlgUser* Root() const { return root; }
    BrushModelessDlgUser* Content() const { return content; }
    HWND Window() const { return window; }

    static constexpr int DialogId = 9110;
    static constexpr int RollupId = 1103;
    static constexpr int NameFieldId = 1122;
    static constexpr UINT RefillMessage = WM_USER + 1;
    static constexpr int PageDialogId = 9011;
    static constexpr int SideMargin = 5;
    static constexpr int TopMargin = 35;

private:
    friend class SubObjectEditorAccess;
    SubObjectEditor(BrushModelessDlgUser* root, BrushModelessDlgUser* content);

    BrushModelessDlgUser* root;
    BrushModelessDlgUser* content;
    HWND window = nullptr;
    int width = 0;
    std::vector<SubObjectEditorPage> pages;
};
