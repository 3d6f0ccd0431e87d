#pragma once
// The host's own pick dialogs: select by name (a node list with the plug-in's filter and
// handler) and the material/map browser. Nobody is at the keyboard, so each answers from
// the test's script; one that runs without a script is recorded as a dialog-script failure
// and throws host::UnscriptedDialogError, as an unscripted modal dialog does.

#include <cstddef>
#include <optional>
#include <vector>

#include "host/base/tab.h"
#include "host/base/win_types.h"
#include "host/core/interface.h"

class INode;
class MtlBase;

// What a plug-in gives the select-by-name dialog.
class HitByNameDlgCallback {
public:
    virtual ~HitByNameDlgCallback() = default;
    virtual const wchar_t* dialogTitle() { return L""; }
    virtual const wchar_t* buttonText() { return L""; }
    virtual BOOL singleSelect() { return FALSE; }
    virtual BOOL useFilter() { return TRUE; }
    // Nonzero when the node may be offered.
    virtual int filter(INode* /*node*/) { return TRUE; }
    virtual BOOL useProc() { return FALSE; }
    // Gets the chosen nodes when useProc answers TRUE.
    virtual void proc(INodeTab& /*nodeTab*/) {}
    virtual BOOL doCustomHilite() { return FALSE; }
    virtual BOOL doHilite(INode* /*node*/) { return FALSE; }
    virtual BOOL showHiddenAndFrozen() { return FALSE; }
};

// Browser flags.
constexpr DWORD BROWSE_MATSONLY = 0x0001;
constexpr DWORD BROWSE_MAPSONLY = 0x0002;
constexpr DWORD BROWSE_INCNONE = 0x0004;
constexpr DWORD BROWSE_INSTANCEONLY = 0x0008;

namespace host {

// The select-by-name dialog: the user picks `chosen` (the dialog drops nodes the filter
// refuses and, for a single selection, all but the first), or cancels (std::nullopt).
void ScriptSelectByName(std::optional<std::vector<INode*>> chosen);
// The browser: the user picks `pick` (null: the "None" entry), or cancels (std::nullopt).
// `isNew` says whether the pick counts as a newly made object.
void ScriptMaterialBrowser(std::optional<MtlBase*> pick, bool isNew = true);
std::size_t UnconsumedHostDialogScripts();
void ClearHostDialogScripts();

// What the last browser was opened with.
DWORD LastBrowseFlags();

// Run by the core interface (Interface::DoHitByNameDialog, Interface::DoMaterialBrowseDlg).
BOOL RunSelectByName(HitByNameDlgCallback* callback);
MtlBase* RunMaterialBrowser(HWND parent, DWORD flags, BOOL& newMat, BOOL& cancel);

}  // namespace host
