#pragma once
// The stand-in's one core interface. Plug-ins see it as Interface (and its numbered
// extensions) through GetCOREInterface*(), and as IObjParam in edit sessions and pick modes;
// both sides are this object, so every member below overrides the two at once. The members
// are defined beside the host state they read (render_state.cpp, pick_mode.cpp, ...).

#include "host/core/interface.h"

namespace host {

class CoreInterface final : public Interface13, public IObjParam {
public:
    // The process's one core interface.
    static CoreInterface& Instance();

    BOOL GetQuietMode(BOOL checkServerMode = TRUE) override;
    HWND GetMAXHWnd() const override;

    TimeValue GetTime() override;
    void SetTime(TimeValue t, BOOL redraw = TRUE) override;
    void RegisterTimeChangeCallback(TimeChangeCallback* tc) override;
    void UnRegisterTimeChangeCallback(TimeChangeCallback* tc) override;
    void RedrawViews(TimeValue t, DWORD vpFlags = REDRAW_NORMAL,
                     ReferenceTarget* change = nullptr) override;

    MacroRecorder* GetMacroRecorder() override;

    Color GetAmbient(TimeValue t, Interval& valid) override;
    void SetAmbient(TimeValue t, Point3 col) override;

    void DisableAccelerators() override;
    void EnableAccelerators() override;
    BOOL GetAcceleratorState() override;

    void RegisterDlgWnd(HWND hDlg) override;
    int UnRegisterDlgWnd(HWND hDlg) override;

    BOOL DoHitByNameDialog(HitByNameDlgCallback* hbncb = nullptr) override;
    MtlBase* DoMaterialBrowseDlg(HWND hParent, DWORD flags, BOOL& newMat, BOOL& cancel) override;

    void SetPickMode(PickModeCallback* mode) override;
    void ClearPickMode() override;
    PickModeCallback* GetCurPickMode() override;
    INode* PickNode(HWND hWnd, IPoint2 pt, PickNodeCallback* filt = nullptr) override;

    void SetCommandPanelTaskMode(int mode) override;
    int GetCommandPanelTaskMode() override;
    void SetCurEditObject(ReferenceTarget* obj, INode* hint = nullptr) override;
    ReferenceTarget* GetCurEditObject() override;

    IActionManager* GetActionManager() override;
    IMenuManager* GetMenuManager() override;
    DllDir& GetDllDir() override;

    void AssignNewName(Mtl* m) override;
    void AssignNewName(Texmap* m) override;
    BOOL GetCancel() override;

    INode* GetRootNode() override;
    void DeleteNode(INode* node, BOOL redraw = TRUE, BOOL overrideSlaves = FALSE) override;
    void RegisterDeleteUser(EventUser* user) override;
    void UnRegisterDeleteUser(EventUser* user) override;
    INode* GetINodeByName(const MCHAR* name) override;
    int GetSelNodeCount() override;
    INode* GetSelNode(int i) override;
    void GetModContexts(ModContextList& list, INodeTab& nodes) override;

    int NumEffects() override;
    Effect* GetEffect(int i) override;
    void AddEffect(Effect* eff) override;
    void DeleteEffect(int i) override;
    int GetRendTimeType() override;
    float GetRendImageAspect() override;
    BOOL CheckForRenderAbort() override;
    void AbortRender() override;

    LogSys* Log() override;

    bool AddModifier(INode& node, Modifier& modifier, int modStackIndex = 0) override;
    bool DeleteModifier(INode& node, Modifier& modifier) override;
    IDerivedObject* FindModifier(INode& node, Modifier& modifier, int& modStackIndex,
                                 int& derivIndex) override;
    INode* FindNodeFromBaseObject(ReferenceTarget* obj) override;

private:
    CoreInterface() = default;
};

}  // namespace host
