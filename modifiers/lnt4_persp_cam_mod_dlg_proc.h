#pragma once
// The perspective camera modifier's rollout (dialog 9141): the objects the camera deforms,
// with Add and Delete through the select-by-name dialog, and the switch-point list with Add,
// Delete and the two arrows. The spinners and the check box are the block's.

#include <memory>
#include <string>
#include <vector>

#include <iparamm2.h>
#include <maxapi.h>
#include <tab.h>

#include "frame/delay_callback.h"
#include "frame/icons_and_colors.h"

class INode;
class Lnt4PerspectiveCamMod;
class Lnt4PerspectiveObjMod;
class NotificationRegistration;
struct NotifyInfo;

// The arrow buttons' images (bitmap 117 on move up, 115 on move down), drawn in the
// interface's colours of the moment: set when made, released when destroyed.
class CustomControlImagesSetUpper {
public:
    static constexpr int UpArrowBitmap = 117;
    static constexpr int DownArrowBitmap = 115;

    explicit CustomControlImagesSetUpper(HWND dialog);
    ~CustomControlImagesSetUpper();
    CustomControlImagesSetUpper(const CustomControlImagesSetUpper&) = delete;
    CustomControlImagesSetUpper& operator=(const CustomControlImagesSetUpper&) = delete;

private:
    ButtonIcons up;
    ButtonIcons down;
};

class Lnt4PerspectiveCamModDlgProc : public ParamMap2UserDlgProc {
public:
    static constexpr int TargetListId = 1042;
    static constexpr int AddTargetsId = 1045;
    static constexpr int DeleteTargetsId = 1046;
    static constexpr int SWPointListId = 1076;
    static constexpr int AddSWPointId = 1077;
    static constexpr int DeleteSWPointId = 1078;
    static constexpr int MoveSWPointUpId = 1079;
    static constexpr int MoveSWPointDownId = 1080;
    static constexpr int FalloffEditId = 1072;
    static constexpr int FalloffSpinnerId = 1073;

    explicit Lnt4PerspectiveCamModDlgProc(Lnt4PerspectiveCamMod* mod);
    ~Lnt4PerspectiveCamModDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Another camera modifier takes over the open rollout.
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override { UpdateRolloutEnables(t); }

    void FillTargetObjectList();
    void RefreshSWPointList();
    void UpdateRolloutEnables(TimeValue t);

    Lnt4PerspectiveCamMod* GetCamMod() const { return mod; }
    HWND Window() const { return dialog; }

private:
    void OnCommand(int id, int code);
    void AddSWPoint();
    void DeleteSWPoint();
    void MoveSWPoint(int step);
    // A new colour scheme draws the arrows again.
    static void OnColorChange(void* param, NotifyInfo* info);

    Lnt4PerspectiveCamMod* mod;
    HWND dialog = nullptr;
    std::shared_ptr<CustomControlImagesSetUpper> arrowImages;
    std::shared_ptr<NotificationRegistration> colorChange;  // while the rollout is open
};

// The perspective object modifier on the node bound to mod through cameraNode, or null.
Lnt4PerspectiveObjMod* FindObjModFor(INode* node, Lnt4PerspectiveCamMod* mod, INode* cameraNode);
// A plain node: whether it is bound. A group head: true without members, else whether every
// member (all) or the first member is bound.
bool IsBoundOrGroup(INode* node, Lnt4PerspectiveCamMod* mod, INode* cameraNode, bool all);

// The select-by-name side of the object list's Add button: offers what is not bound yet
// (never the camera itself) and binds the chosen nodes later, from the hidden window.
class PersCamObjectAddCallback : public HitByNameDlgCallback {
public:
    explicit PersCamObjectAddCallback(Lnt4PerspectiveCamModDlgProc* dlg);
    const wchar_t* dialogTitle() override { return title.c_str(); }
    const wchar_t* buttonText() override { return button.c_str(); }
    BOOL singleSelect() override { return FALSE; }
    BOOL useFilter() override { return TRUE; }
    int filter(INode* node) override;
    BOOL useProc() override { return TRUE; }
    void proc(INodeTab& nodeTab) override;
    BOOL doCustomHilite() override { return FALSE; }
    BOOL doHilite(INode* /*node*/) override { return FALSE; }
    BOOL showHiddenAndFrozen() override { return TRUE; }

protected:
    PersCamObjectAddCallback(Lnt4PerspectiveCamModDlgProc* dlg, int titleId, int buttonId);
    Lnt4PerspectiveCamMod* CamMod() const { return dlg ? dlg->GetCamMod() : nullptr; }

    Lnt4PerspectiveCamModDlgProc* dlg;

private:
    std::wstring title;
    std::wstring button;
};

// The same for the Delete button: offers the bound nodes and unbinds the chosen ones later.
class PersCamObjectDeleteCallback : public PersCamObjectAddCallback {
public:
    explicit PersCamObjectDeleteCallback(Lnt4PerspectiveCamModDlgProc* dlg);
    int filter(INode* node) override;
    void proc(INodeTab& nodeTab) override;
};

// The picked nodes, taken by the select-by-name dialog and bound or unbound after the
// dialog's own messages, from the hidden window; group heads stand for all their members.
class ObjectBindDelayCallback : public DelayCallback {
public:
    ObjectBindDelayCallback(Lnt4PerspectiveCamMod* mod, INode* cameraNode, const INodeTab& picked);
    void Run() override;

protected:
    // Runs with the host ready to change its current edit object; the camera modifier is
    // edited again afterwards.
    virtual void Change(std::vector<INode*> nodes) = 0;

    Lnt4PerspectiveCamMod* mod;
    INode* cameraNode;
    std::vector<INode*> picked;
};

// Puts a bound object modifier on every picked node that has none yet, in one undo step.
class ObjectAddDelayCallback : public ObjectBindDelayCallback {
public:
    using ObjectBindDelayCallback::ObjectBindDelayCallback;

protected:
    void Change(std::vector<INode*> nodes) override;
};

// Takes the camera's object modifiers off the picked nodes, in one undo step.
class ObjectDeleteDelayCallback : public ObjectBindDelayCallback {
public:
    using ObjectBindDelayCallback::ObjectBindDelayCallback;

protected:
    void Change(std::vector<INode*> nodes) override;
};
