#pragma once
// The line-functions material's rollout (dialog 9120): the host's parameter map binds the
// switches, colours and amounts; this procedure adds the four target lists with their Add
// and Delete buttons and keeps the target controls enabled as the switches say.

#include <memory>
#include <string>

#include <iparamm2.h>
#include <maxapi.h>
#include <tab.h>

class INode;
class ListboxExtension;
class Lnt4MtlLine;

class Lnt4MtlLineDlgProc : public ParamMap2UserDlgProc {
public:
    // List boxes and buttons; the check boxes are the block's.
    static constexpr int MaskingOffObjectsListId = 1071;
    static constexpr int MaskingOffMtlsListId = 1066;
    static constexpr int MaskHiddenLinesObjectsListId = 1043;
    static constexpr int MaskHiddenLinesMtlsListId = 1141;
    static constexpr int AddMaskingOffObjectsId = 1067;
    static constexpr int DeleteMaskingOffObjectsId = 1068;
    static constexpr int AddMaskingOffMtlsId = 1069;
    static constexpr int DeleteMaskingOffMtlsId = 1070;
    static constexpr int AddMaskHiddenLinesObjectsId = 1047;
    static constexpr int DeleteMaskHiddenLinesObjectsId = 1048;
    static constexpr int AddMaskHiddenLinesMtlsId = 1055;
    static constexpr int DeleteMaskHiddenLinesMtlsId = 1056;
    static constexpr int MaskingOffTargetsBoxId = 1063;
    static constexpr int MaskHiddenLinesTargetsBoxId = 1064;

    explicit Lnt4MtlLineDlgProc(Lnt4MtlLine* mtl) : mtl(mtl) {}
    ~Lnt4MtlLineDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Another material takes over the open rollout.
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override { UpdateControls(t); }
    void SetParamBlock(IParamBlock2* /*pb*/) override {}

    // Enable states of the target controls.
    void UpdateControls(TimeValue t);
    // Refill one list box from its list, then UpdateControls.
    void RefillMaskingOffObjects();
    void RefillMaskingOffMtls();
    void RefillMaskHiddenLinesObjects();
    void RefillMaskHiddenLinesMtls();
    // Refills the list box of list `id` (28 to 31) after ms milliseconds.
    void ScheduleDelayedUpdate(ParamID id, int ms);

    Lnt4MtlLine* GetMaterial() const { return mtl; }
    HWND Window() const { return dialog; }

private:
    void OnInit(TimeValue t, HWND hWnd);
    void OnCommand(int id);
    void PickObjects(bool adding, bool hiddenLines);
    void PickMaterials(bool adding, bool hiddenLines);
    void RefillAll();

    Lnt4MtlLine* mtl;
    HWND dialog = nullptr;
    // In the order of the list boxes 1071, 1066, 1043, 1141.
    std::shared_ptr<ListboxExtension> lists[4];
};

// The select-by-name side of the object lists' Add button: offers what can draw lines and
// is not listed yet, and adds the chosen nodes in one undo step.
class LineMtlObjectAddCallback : public HitByNameDlgCallback {
public:
    LineMtlObjectAddCallback(Lnt4MtlLineDlgProc* dlg, bool hiddenLines, Tab<INode*> listed);
    const wchar_t* dialogTitle() override { return title.c_str(); }
    const wchar_t* buttonText() override { return button.c_str(); }
    BOOL singleSelect() override { return FALSE; }
    BOOL useFilter() override { return TRUE; }
    int filter(INode* node) override { return IsAddable(node) ? TRUE : FALSE; }
    BOOL useProc() override { return TRUE; }
    void proc(INodeTab& nodeTab) override;
    BOOL doCustomHilite() override { return FALSE; }
    BOOL doHilite(INode* /*node*/) override { return FALSE; }
    BOOL showHiddenAndFrozen() override { return TRUE; }

    // A group is offered through its head; a plain node only when its object renders or
    // converts to a patch.
    bool IsAddable(INode* node) const;

protected:
    LineMtlObjectAddCallback(Lnt4MtlLineDlgProc* dlg, bool hiddenLines, Tab<INode*> listed,
                             int titleId, int buttonId);
    bool IsListed(INode* node) const;

    Lnt4MtlLineDlgProc* dlg;
    bool hiddenLines;
    Tab<INode*> listed;

private:
    std::wstring title;
    std::wstring button;
};

// The same for the Delete button: offers exactly the listed nodes.
class LineMtlObjectDeleteCallback : public LineMtlObjectAddCallback {
public:
    LineMtlObjectDeleteCallback(Lnt4MtlLineDlgProc* dlg, bool hiddenLines, Tab<INode*> listed);
    int filter(INode* node) override { return IsListed(node) ? TRUE : FALSE; }
    void proc(INodeTab& nodeTab) override;
};
