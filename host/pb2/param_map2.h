#pragma once
// Parameter maps: a dialog whose controls are bound to the parameters of a block. The map
// makes the dialog from a template, sets each bound control up from the parameter's
// declaration (ParamDef::ui) and shows the value at the map's time; a user's change of a
// control (spinner drag or typed value, swatch pick, check box click, text entered) writes the
// parameter back through the block, so the accessor runs and one undo step "Parameter Change"
// is made, except that a modeless map leaves the clicks of its map and material buttons to its
// user procedure (it shows what they hold). A file button runs the host's file dialog
// (host/ui/file_dialog.h) with the parameter's caption and file types and sets the chosen path
// without a step of its own: the path is for the owner's accessor to act on. A change of the block
// (from code, undo, another map) refreshes the controls of every map on it at once.
//
// The map's user procedure (ParamMap2UserDlgProc) sees every dialog message after the map
// has handled its bound controls, so on WM_INITDIALOG the controls already show the block
// and on a spinner change the block already holds the new value.
//
// Kinds of map, all destroyed by their own Destroy...ParamMap2:
//   command panel / material editor / render dialog: a page of the host's command-panel,
//       material-editor or render-effects rollup window (CreateCPParamMap2, CreateMParamMap2,
//       CreateRParamMap2);
//   modeless: a dialog of its own under any parent window (CreateModelessParamMap2);
//   child: a child dialog inside another window, with no rollup page
//       (CreateChildCPParamMap2, CreateChildMParamMap2, CreateChildRParamMap2);
//   modal: runs until the dialog ends and answers its end value (CreateModalParamMap2); in
//       the stand-in the dialog answers from the test's script (host::ScriptModalDialog).
//
// A map owns its user procedure: the procedure's DeleteThis runs when the map is destroyed
// or the procedure is replaced. A window destroyed under the map (its rollup page removed,
// its parent closed) leaves the map without a window until the map is destroyed; a block
// deleted under the map leaves it without a block.

#include <vector>

#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/pb2/param_types.h"
#include "host/ui/rollup_window.h"
#include "host/win/dialog.h"

class IParamBlock2;
class IParamMap2;
class Interface;
class ParamBlockDesc2;
class ReferenceTarget;

// The plug-in's part of a map's dialog procedure.
class ParamMap2UserDlgProc {
public:
    virtual ~ParamMap2UserDlgProc() = default;
    // Answer TRUE when the message was handled (as a dialog procedure does).
    virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                            LPARAM lParam) = 0;
    virtual void DeleteThis() = 0;
    // The object being edited, set by the plug-in's own code.
    virtual void SetThing(ReferenceTarget* /*m*/) {}
    // After the map refreshed its controls (UpdateUI, a new block, a new time).
    virtual void Update(TimeValue /*t*/) {}
    virtual void Update(TimeValue t, Interval& /*valid*/, IParamMap2* /*map*/) { Update(t); }
    // The map was switched to another block.
    virtual void SetParamBlock(IParamBlock2* /*pb*/) {}
};

class IParamMap2 {
public:
    virtual ~IParamMap2() = default;

    // Null once the dialog is gone.
    virtual HWND GetHWnd() = 0;
    virtual MapID GetMapID() = 0;
    // Null once the block is deleted.
    virtual IParamBlock2* GetParamBlock() = 0;
    virtual ParamBlockDesc2* GetDesc() = 0;
    // Switches the map to another block: the controls show it at once and the user
    // procedure's SetParamBlock runs. The block's descriptor must be the map's or one that
    // declares the same parameters (ids, types, controls) in the same order, such as the
    // twins of one declaration under two names; its ranges then apply. Any other block, or
    // null, is refused (nothing changes).
    virtual void SetParamBlock(IParamBlock2* pb) = 0;

    virtual ParamMap2UserDlgProc* GetUserDlgProc() = 0;
    // The previous procedure, when another, is deleted (DeleteThis).
    virtual void SetUserDlgProc(ParamMap2UserDlgProc* proc = nullptr) = 0;

    // Shows the block at time t (controls, then the user procedure's Update).
    virtual void SetTime(TimeValue t) = 0;
    virtual void UpdateUI(TimeValue t) = 0;

    // Refreshes the controls of every parameter, or of one parameter (tabIndex: the entry of
    // a table whose entries have controls of their own, -1 all of them), from the block.
    // Invalidating the whole map also posts one update of the user procedure, as a block
    // change does, since the procedure draws controls of its own.
    virtual void Invalidate() = 0;
    virtual void Invalidate(ParamID id, int tabIndex = 0) = 0;
    // Enables, shows or hides a parameter's controls: edit and spinner together; of a table
    // with a check box per entry, entry tabIndex's (-1: every entry's).
    virtual void Enable(ParamID id, BOOL onOff, int tabIndex = 0) = 0;
    virtual void Show(ParamID id, BOOL showHide, int tabIndex = 0) = 0;
    // New limits of a parameter's spinner; the spinner's value is clamped into them.
    virtual void SetRange(ParamID id, float low, float high, int tabIndex = 0) = 0;
    // Hides or shows the map's whole dialog.
    virtual void ShowWindow(BOOL show) = 0;
};

// The material editor's side of a material's or map's rollouts.
class IMtlParams {
public:
    virtual ~IMtlParams() = default;
    // Tells the editor the edited material changed (sample slot refresh).
    virtual void MtlChanged() = 0;
    // The material editor's window (owner of its dialogs) and its rollup window.
    virtual HWND MtlEditorWindow() = 0;
    virtual IRollupWindow* GetMtlEditorRollup() = 0;
    // A page of the editor's rollup; answers the page dialog, or null.
    virtual HWND AddRollupPage(HINSTANCE hInst, LPCWSTR dlgTemplate, DLGPROC dlgProc, LPCWSTR title,
                               LPARAM param = 0, DWORD flags = 0,
                               int category = ROLLUP_CAT_STANDARD) = 0;
    virtual void DeleteRollupPage(HWND page) = 0;
    virtual TimeValue GetTime() = 0;
};

// The render dialog's side of a render effect's or render element's rollouts.
class IRendParams {
public:
    virtual ~IRendParams() = default;
    virtual TimeValue GetTime() = 0;
    // The dialog's window (owner of the rollouts' own dialogs) and its rollup window.
    virtual HWND GetDialogWindow() = 0;
    virtual IRollupWindow* GetIRollup() = 0;
    // A page of the dialog's rollup; answers the page dialog, or null.
    virtual HWND AddRollupPage(HINSTANCE hInst, LPCWSTR dlgTemplate, DLGPROC dlgProc, LPCWSTR title,
                               LPARAM param = 0, DWORD flags = 0,
                               int category = ROLLUP_CAT_STANDARD) = 0;
    virtual void DeleteRollupPage(HWND page) = 0;
};

// Command panel. `ip` may be null (the host's core interface is meant); hOldRollup, when a
// page of the panel, is replaced in place by the new map's page.
IParamMap2* CreateCPParamMap2(MapID mapId, IParamBlock2* pb, Interface* ip, HINSTANCE hInst,
                              const MCHAR* dlgTemplate, const MCHAR* title, DWORD flags,
                              ParamMap2UserDlgProc* proc = nullptr, HWND hOldRollup = nullptr,
                              int category = ROLLUP_CAT_STANDARD);
void DestroyCPParamMap2(IParamMap2* map);

// Material editor. `ip` may be null (the stand-in's material editor is meant).
IParamMap2* CreateMParamMap2(MapID mapId, IParamBlock2* pb, IMtlParams* ip, HINSTANCE hInst,
                             const MCHAR* dlgTemplate, const MCHAR* title, DWORD flags,
                             ParamMap2UserDlgProc* proc = nullptr, HWND hOldRollup = nullptr,
                             int category = ROLLUP_CAT_STANDARD);
void DestroyMParamMap2(IParamMap2* map);

// Render dialog. `ip` may be null (the stand-in's render effects dialog is meant).
IParamMap2* CreateRParamMap2(MapID mapId, IParamBlock2* pb, IRendParams* ip, HINSTANCE hInst,
                             const MCHAR* dlgTemplate, const MCHAR* title, DWORD flags,
                             ParamMap2UserDlgProc* proc = nullptr, HWND hOldRollup = nullptr,
                             int category = ROLLUP_CAT_STANDARD);
void DestroyRParamMap2(IParamMap2* map);

// A dialog of its own under hParent (a child window when the template says WS_CHILD).
IParamMap2* CreateModelessParamMap2(MapID mapId, IParamBlock2* pb, TimeValue t, HINSTANCE hInst,
                                    const MCHAR* dlgTemplate, HWND hParent,
                                    ParamMap2UserDlgProc* proc = nullptr);
void DestroyModelessParamMap2(IParamMap2* map);

// A child dialog inside hParent at (0, 0), shown; its owner places it.
IParamMap2* CreateChildCPParamMap2(MapID mapId, IParamBlock2* pb, Interface* ip, HINSTANCE hInst,
                                   HWND hParent, const MCHAR* dlgTemplate, const MCHAR* title,
                                   ParamMap2UserDlgProc* proc = nullptr);
void DestroyChildCPParamMap2(IParamMap2* map);
IParamMap2* CreateChildMParamMap2(MapID mapId, IParamBlock2* pb, IMtlParams* ip, HINSTANCE hInst,
                                  HWND hParent, const MCHAR* dlgTemplate, const MCHAR* title,
                                  ParamMap2UserDlgProc* proc = nullptr);
void DestroyChildMParamMap2(IParamMap2* map);
IParamMap2* CreateChildRParamMap2(MapID mapId, IParamBlock2* pb, IRendParams* ip, HINSTANCE hInst,
                                  HWND hParent, const MCHAR* dlgTemplate, const MCHAR* title,
                                  ParamMap2UserDlgProc* proc = nullptr);
void DestroyChildRParamMap2(IParamMap2* map);

// Runs a modal dialog bound to the block and answers its end value (IDOK, IDCANCEL, ...),
// or -1 when it cannot be made. The procedure is deleted (DeleteThis) when the dialog ends.
INT_PTR CreateModalParamMap2(MapID mapId, IParamBlock2* pb, TimeValue t, HINSTANCE hInst,
                             LPCWSTR dlgTemplate, HWND hParent,
                             ParamMap2UserDlgProc* proc = nullptr);

namespace host {

// The label of the undo step an edit through a map makes.
constexpr const wchar_t* ParamMapUndoLabel = L"Parameter Change";

// The live maps, in creation order.
std::vector<IParamMap2*> LiveParamMaps();
// The map whose dialog is `window`, or null.
IParamMap2* FindParamMap(HWND window);

// The command panel's rollup window (a host window, made on first use).
IRollupWindow* CommandPanelRollup();
// The stand-in's material editor; MtlChangedCount counts its MtlChanged calls.
IMtlParams* MaterialEditorParams();
int MtlChangedCount();
// The stand-in's render effects dialog, where an effect shows its rollouts.
IRendParams* RenderEffectsParams();

// Destroys every live map (windows and procedures) and resets the material-editor count.
void ResetParamMaps();

}  // namespace host
