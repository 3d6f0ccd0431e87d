#pragma once
// The line effect's main rollout (dialog 9102): the ordered list of line sets (add, delete,
// move, select, each one undo step), the object and material lists of the current line
// set, the line size type and the "Update Materials" maintenance dialog (9123). Below it
// sit the rollouts of the current line set: the line set and reduction rollouts and the
// line set's user-defined attribute.

#include <memory>
#include <string>

#include <bitarray.h>
#include <hold.h>
#include <iparamm2.h>
#include <tab.h>

#include "engine/half.h"
#include "frame/icons_and_colors.h"
#include "line/lineset_rollouts.h"

class ListboxExtension;
class NotificationRegistration;
struct NotifyInfo;
class Lnt4Line;
class Lnt4Lineset;
class SeperatorExtension;

class Lnt4LineDlgProc : public ParamMap2UserDlgProc, public LinesetRolloutOwner {
public:
    static constexpr int LinesetListId = 1008;
    static constexpr int AddLinesetId = 1009;
    static constexpr int DeleteLinesetId = 1010;
    static constexpr int UpdateMaterialsId = 1011;
    static constexpr int ObjectListId = 1013;
    static constexpr int MaterialListId = 1014;
    static constexpr int AddObjectsId = 1015;
    static constexpr int DeleteObjectsId = 1016;
    static constexpr int AddMaterialsId = 1017;
    static constexpr int DeleteMaterialsId = 1018;
    static constexpr int MoveUpId = 1038;
    static constexpr int MoveDownId = 1039;
    static constexpr int SeparatorId = 1041;
    static constexpr int AbsoluteSizeId = 1148;
    static constexpr int RelativeSizeId = 1149;
    static constexpr int UpdateMaterialsDialogId = 9123;
    static constexpr int UserDefinedDialogId = 9153;
    // Delay of the list refreshes that follow scene changes (ms).
    static constexpr int RefreshDelay = 100;

    // ip: the render dialog the rollouts below are placed in, as the host handed it to the
    // effect's CreateParamDialog.
    Lnt4LineDlgProc(Lnt4Line* line, IRendParams* ip);
    // Tells the effect its rollout is gone.
    ~Lnt4LineDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Another line effect takes over the open rollout.
    void SetThing(ReferenceTarget* m) override;
    // Enable states and the line size radios.
    void Update(TimeValue t) override;

    Lnt4Lib::Half GetShownHalf() override { return shownHalf; }
    void ShowHalf(Lnt4Lib::Half half) override;

    // Refreshes that other code asks of the open rollout; the lists refresh after a delay.
    void RefreshLinesetList();
    void RefreshObjectList();
    void RefreshMaterialList();
    // At once: rows whose text changed are replaced, rows at the end added or removed; with
    // a selection, each row takes its bit, else the current line set's row is selected.
    void FillLinesetList(const BitArray* selection = nullptr);
    void FillObjectList();
    void FillMaterialList();
    void UpdateLineSizeRadios();

    // The rollouts below show the line set, or none; the same line set keeps its rollouts.
    void ShowLinesetRollouts(Lnt4Lineset* lineset);
    // An undo record's state: the list takes the selection and the index becomes current.
    void RestoreListState(int current, const BitArray& selection);

    // The edited effect is being deleted; the rollout then edits nothing.
    void ForgetLine() { line = nullptr; }

    HWND Window() const { return dialog; }
    const LinesetRolloutMaps& GetLinesetRolloutMaps() const { return linesetMaps; }
    IParamMap2* GetUserDefinedMap() const { return userDefinedMap; }

private:
    void OnInit(IParamMap2* map, HWND hWnd);
    void OnClose();
    void OnCommand(TimeValue t, int id, int code);
    void DestroyLinesetRollouts();
    void SetButtonImages();
    BitArray ListSelection();

    void AddLineset();
    void DeleteLinesets();
    void MoveLinesets(bool up);
    void ApplyLinesets(const Tab<ReferenceTarget*>& linesets, int current,
                       const BitArray& selection);
    void PickObjects(bool adding);
    void PickMaterials(bool adding);
    void SetLineSize(TimeValue t, int value);
    void UpdateMaterials();
    void Resize(int dy);

    static void OnObjectListChanged(void* param, NotifyInfo* info);
    static void OnColorChange(void* param, NotifyInfo* info);

    Lnt4Line* line;
    IRendParams* ip;
    IParamMap2* map = nullptr;
    HWND dialog = nullptr;
    std::shared_ptr<ListboxExtension> linesetList;
    std::shared_ptr<ListboxExtension> objectList;
    std::shared_ptr<ListboxExtension> materialList;
    std::shared_ptr<SeperatorExtension> separator;
    ButtonIcons upIcons;
    ButtonIcons downIcons;
    ButtonIcons updateIcons;
    Lnt4Lineset* shownLineset = nullptr;
    LinesetRolloutMaps linesetMaps;
    IParamMap2* userDefinedMap = nullptr;
    int minHeight = 0;
    Lnt4Lib::Half shownHalf = Lnt4Lib::Half::Visible;
    std::unique_ptr<NotificationRegistration> colorChange;
};

// Forgets what every main rollout remembers: panel height, shown half and the "Update
// Materials" choices.
void ResetLineDlgProcState();

// The list state around one line set edit: the effect, its current index and the list's
// selection. Applying it refills the open rollout's list and makes the index current.
class LBLinesetRestore : public RestoreObj {
public:
    LBLinesetRestore(Lnt4Line* line, int current, BitArray selection)
        : line(line), current(current), selection(std::move(selection)) {}
    void Restore(int isUndo) override;
    void Redo() override;
    std::wstring Description() override { return L"LBLinesetRestore"; }

protected:
    void ApplyState();

private:
    Lnt4Line* line;
    int current;
    BitArray selection;
};

// Applied on undo only: the state before the edit.
class LBLinesetRestoreForUndo : public LBLinesetRestore {
public:
    using LBLinesetRestore::LBLinesetRestore;
    void Redo() override {}
};

// Applied on redo only: the state after the edit.
class LBLinesetRestoreForRedo : public LBLinesetRestore {
public:
    using LBLinesetRestore::LBLinesetRestore;
    void Restore(int /*isUndo*/) override {}
};
