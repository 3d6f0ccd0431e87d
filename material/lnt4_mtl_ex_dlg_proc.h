#pragma once
// The advanced settings rollout (dialog 9125): the host's parameter map binds the switches,
// swatches, spinners and map buttons; this procedure adds the two blend-mode combos, the
// highlight design's shape and presets, the lights list with its strength spinner and the
// materials list with its transparency spinner, their Add and Delete buttons and the
// enable states of both lists.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <iparamb2.h>
#include <maxapi.h>
#include <tab.h>

#include "frame/preset_dlg_proc.h"

class INode;
class ISpinnerControl;
class ListboxExtension;
class Lnt4MtlEx;
class Mtl;
class ZWPolygonCtrl;

class Lnt4MtlExDlgProc : public PresetDlgProc {
public:
    static constexpr int ShadowBlendComboId = 1030;
    static constexpr int LightColorBlendComboId = 1044;
    static constexpr int ShapeAreaId = 1128;
    static constexpr int LightsListId = 1017;
    static constexpr int MaterialsListId = 1018;
    static constexpr int StrengthEditId = 1065;
    static constexpr int StrengthSpinnerId = 1066;
    static constexpr int TranspEditId = 1068;
    static constexpr int TranspSpinnerId = 1069;
    static constexpr int AddLightsId = 11085;
    static constexpr int DeleteLightsId = 11086;
    static constexpr int AddMaterialsId = 11087;
    static constexpr int DeleteMaterialsId = 11088;

    explicit Lnt4MtlExDlgProc(Lnt4MtlEx* mtl);
    ~Lnt4MtlExDlgProc() override;

    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // Another material takes over the open rollout.
    void SetThing(ReferenceTarget* m) override;
    void Update(TimeValue t) override { UpdateEnableState(t); }
    void SetParamBlock(IParamBlock2* /*pb*/) override {}
    // A preset holds the shape's nodes only, not Amount or Rotate.
    void LoadPreset(const wchar_t* name) override;
    void SavePreset(const wchar_t* name) override;

    void RefillLights();
    void RefillMaterials();
    // Selects the row of list entry `entry` (none without one) and shows its value.
    void ShowLightSelection(int entry);
    void ShowMaterialSelection(int entry);
    void ShowBlendModes();
    // Re-shows one entry's row after its value changed.
    void UpdateLightRow(int entry, float value, INode* node);
    void UpdateMaterialRow(int entry, float value, Mtl* material);
    void UpdateEnableState(TimeValue t);
    // Refills the list of parameter id (the lights or the materials) after ms milliseconds.
    void ScheduleDelayedUpdate(ParamID id, int ms);

    Lnt4MtlEx* GetMaterial() const { return mtl; }
    HWND Window() const { return dialog; }

    // " %3d | name" for values from 0 up, "%3d | name" below, the value rounded half away
    // from zero: the bars of positive and negative values line up.
    static std::wstring RowText(float value, const std::wstring& name);

private:
    // One list box with its rows: entries that are empty have no row.
    struct ListRows {
        int listId = 0;
        std::shared_ptr<ListboxExtension> extension;
        ISpinnerControl* spinner = nullptr;
        std::vector<int> rowToEntry;
        std::vector<int> entryToRow;
    };

    void OnInit(TimeValue t, HWND hWnd);
    void OnCommand(int id, int code);
    void OnSpinnerChange(int id);
    void PickLights(bool adding);
    void PickMaterials(bool adding);
    void ChangeBlendMode(int comboId);
    // Entries without a name get no row.
    void Refill(ListRows& list, const std::vector<std::optional<std::wstring>>& names,
                const std::vector<float>& values);
    void ShowSelection(ListRows& list, int entry, float value);
    void UpdateRow(ListRows& list, int entry, float value, const std::wstring& name, bool selected);
    ZWPolygonCtrl* Shape() const;

    Lnt4MtlEx* mtl;
    HWND dialog = nullptr;
    ListRows lights;
    ListRows materials;
};

// Opens the highlight shape's editor in the rollout's shape area, or closes it (no area).
void ShowHighlightShapeEditor(ZWPolygonCtrl* shape, HWND area);

// The select-by-name side of the lights list's Add button: offers the scene's lights that
// are not listed yet and adds the chosen ones in one undo step.
class LightAddCallback : public HitByNameDlgCallback {
public:
    LightAddCallback(Lnt4MtlExDlgProc* dlg, Tab<INode*> listed);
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
    LightAddCallback(Lnt4MtlExDlgProc* dlg, Tab<INode*> listed, int titleId, int buttonId);
    bool IsListed(INode* node) const;

    Lnt4MtlExDlgProc* dlg;
    Tab<INode*> listed;

private:
    std::wstring title;
    std::wstring button;
};

// The same for the Delete button: offers exactly the listed lights.
class LightDeleteCallback : public LightAddCallback {
public:
    LightDeleteCallback(Lnt4MtlExDlgProc* dlg, Tab<INode*> listed);
    int filter(INode* node) override { return IsListed(node) ? TRUE : FALSE; }
    void proc(INodeTab& nodeTab) override;
};
