#include "material/lnt4_mtl_ex_dlg_proc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <custcont.h>
#include <hold.h>
#include <imtl.h>
#include <inode.h>
#include <iparamb2.h>
#include <maxapi.h>
#include <object.h>
#include <plugapi.h>
#include <windows.h>

#include "frame/blend_color.h"
#include "frame/control_extensions.h"
#include "frame/dialog_items.h"
#include "frame/language.h"
#include "frame/macro_recorder_off.h"
#include "frame/mem_ini_handler.h"
#include "frame/select_material_dialog.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "material/stored_names.h"
#include "material/zw_polygon_ctrl.h"
#include "material/zw_polygon_ctrl_ini.h"

namespace {

TimeValue Now() {
    return GetCOREInterface()->GetTime();
}

// A float spinner linked to its edit, with the range and default of a list's values.
ISpinnerControl* SetUpValueSpinner(HWND dialog, int spinnerId, int editId, IParamBlock2* block,
                                   ParamID id) {
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerId));
    if (!spinner) return nullptr;
    spinner->LinkToEdit(GetDlgItem(dialog, editId), EDITTYPE_FLOAT);
    const ParamDef* def = block ? block->GetDesc()->GetParamDef(id) : nullptr;
    if (def) spinner->SetLimits(def->range_low.f, def->range_high.f, FALSE);
    spinner->SetScale(0.1f);
    spinner->SetValue(100.0f, FALSE);
    return spinner;
}

std::wstring NodeName(INode* node) {
    return node && node->GetName() ? node->GetName() : L"";
}

std::wstring MtlName(Mtl* material) {
    return material ? std::wstring(material->GetName().data()) : std::wstring();
}

// A list's row names by entry; an entry that is gone (a deleted node) has no row.
template <class Entry>
std::vector<std::optional<std::wstring>> RowNames(const std::vector<Entry*>& entries,
                                                  std::wstring (*nameOf)(Entry*)) {
    std::vector<std::optional<std::wstring>> names;
    for (Entry* entry : entries)
        names.push_back(entry ? std::optional(nameOf(entry)) : std::nullopt);
    return names;
}

// Values may run short of the entries (a scene edited by script): every entry gets one, 100,
// stored through `store`. Answers whether `entry` has a value.
template <class Store>
bool PadValues(std::vector<float> values, std::size_t count, int entry, Store store) {
    if (values.size() < count) {
        values.resize(count, 100.0f);
        store(values);
    }
    return entry >= 0 && static_cast<std::size_t>(entry) < values.size();
}

}  // namespace

void ShowHighlightShapeEditor(ZWPolygonCtrl* shape, HWND area) {
    if (shape) shape->ShowEditor(area);
}

Lnt4MtlExDlgProc::Lnt4MtlExDlgProc(Lnt4MtlEx* mtl)
    : PresetDlgProc(&GetHighlightDesignPresetList()), mtl(mtl) {
    lights.listId = LightsListId;
    materials.listId = MaterialsListId;
}

Lnt4MtlExDlgProc::~Lnt4MtlExDlgProc() {
    materials.extension.reset();
    lights.extension.reset();
}

std::wstring Lnt4MtlExDlgProc::RowText(float value, const std::wstring& name) {
    const int rounded = static_cast<int>(std::lround(value));
    wchar_t text[32] = {};
    std::swprintf(text, 32, rounded >= 0 ? L" %3d | " : L"%3d | ", rounded);
    return text + name;
}

ZWPolygonCtrl* Lnt4MtlExDlgProc::Shape() const {
    return mtl ? static_cast<ZWPolygonCtrl*>(mtl->GetReference(Lnt4MtlEx::REF_HI_DESIGN_SHAPE))
               : nullptr;
}

INT_PTR Lnt4MtlExDlgProc::DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                                  LPARAM lParam) {
    if (HandlePresetCommand(this, t, map, hWnd, msg, wParam, lParam)) return TRUE;
    switch (msg) {
        case WM_INITDIALOG:
            OnInit(t, hWnd);
            return TRUE;
        case WM_DESTROY:
            for (ListRows* list : {&lights, &materials}) {
                if (list->spinner) ReleaseISpinner(list->spinner);
                list->spinner = nullptr;
                // The tooltips belong to the editor's window, which outlives the rollout.
                if (list->extension) DestroyWindow(list->extension->Tooltip());
            }
            ShowHighlightShapeEditor(Shape(), nullptr);
            dialog = nullptr;
            return FALSE;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case CC_SPINNER_CHANGE:
            OnSpinnerChange(LOWORD(wParam));
            return TRUE;
        default:
            return FALSE;
    }
}

void Lnt4MtlExDlgProc::OnInit(TimeValue t, HWND hWnd) {
    dialog = hWnd;
    IParamBlock2* block = mtl ? mtl->GetParamBlock(0) : nullptr;
    lights.spinner = SetUpValueSpinner(hWnd, StrengthSpinnerId, StrengthEditId, block,
                                       mtlex_specificLightsStrength);
    materials.spinner = SetUpValueSpinner(hWnd, TranspSpinnerId, TranspEditId, block,
                                          mtlex_specificTranspMaterialsValue);
    lights.extension =
        std::make_shared<ListboxExtension>(hWnd, GetDlgItem(hWnd, LightsListId), [this](HWND) {
            RefillLights();
            if (mtl) mtl->SetSelectedLight(mtl->GetSelectedLight());
        });
    materials.extension =
        std::make_shared<ListboxExtension>(hWnd, GetDlgItem(hWnd, MaterialsListId), [this](HWND) {
            RefillMaterials();
            if (mtl) mtl->SetSelectedMaterial(mtl->GetSelectedMaterial());
        });
    RefillLights();
    if (mtl) ShowLightSelection(mtl->GetSelectedLight());
    RefillMaterials();
    if (mtl) ShowMaterialSelection(mtl->GetSelectedMaterial());
    FillBlendModeCombo(GetDlgItem(hWnd, ShadowBlendComboId));
    FillBlendModeCombo(GetDlgItem(hWnd, LightColorBlendComboId));
    ShowBlendModes();
    ShowHighlightShapeEditor(Shape(), GetDlgItem(hWnd, ShapeAreaId));
    UpdateEnableState(t);
}

void Lnt4MtlExDlgProc::SetThing(ReferenceTarget* m) {
    ShowHighlightShapeEditor(Shape(), nullptr);
    mtl = dynamic_cast<Lnt4MtlEx*>(m);
    if (dialog) ShowHighlightShapeEditor(Shape(), GetDlgItem(dialog, ShapeAreaId));
    RefillLights();
    RefillMaterials();
}

void Lnt4MtlExDlgProc::LoadPreset(const wchar_t* name) {
    if (!mtl || !presetList || !name) return;
    MacroRecorderOff quiet;
    theHold.Begin();
    LoadPolygonCurveFromIni(*presetList, name, Shape(), HighlightDesignKeyPrefix);
    theHold.Accept(ParamChangeLabel().c_str());
}

void Lnt4MtlExDlgProc::SavePreset(const wchar_t* name) {
    if (!mtl || !presetList || !name) return;
    SavePolygonCurveToIni(*presetList, name, Shape(), HighlightDesignKeyPrefix);
}

void Lnt4MtlExDlgProc::Refill(ListRows& list, const std::vector<std::optional<std::wstring>>& names,
                              const std::vector<float>& values) {
    HWND box = GetDlgItem(dialog, list.listId);
    SendMessageW(box, WM_SETREDRAW, FALSE, 0);
    SendMessageW(box, LB_RESETCONTENT, 0, 0);
    list.rowToEntry.clear();
    list.entryToRow.assign(names.size(), -1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i]) continue;
        const std::wstring text = RowText(ListEntryValue(values, i), *names[i]);
        SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        list.entryToRow[i] = static_cast<int>(list.rowToEntry.size());
        list.rowToEntry.push_back(static_cast<int>(i));
    }
    SendMessageW(box, WM_SETREDRAW, TRUE, 0);
}

void Lnt4MtlExDlgProc::RefillLights() {
    if (!dialog || !mtl) return;
    Refill(lights, RowNames(mtl->GetLights(), NodeName), mtl->GetLightStrengths());
}

void Lnt4MtlExDlgProc::RefillMaterials() {
    if (!dialog || !mtl) return;
    Refill(materials, RowNames(mtl->GetTranspMaterials(), MtlName), mtl->GetTranspMaterialValues());
}

void Lnt4MtlExDlgProc::ShowSelection(ListRows& list, int entry, float value) {
    const int row = entry >= 0 && entry < static_cast<int>(list.entryToRow.size())
                        ? list.entryToRow[static_cast<std::size_t>(entry)]
                        : -1;
    SendDlgItemMessageW(dialog, list.listId, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    if (!list.spinner) return;
    list.spinner->SetValue(row >= 0 ? value : 0.0f, FALSE);
    list.spinner->Enable(row >= 0 ? TRUE : FALSE);
}

void Lnt4MtlExDlgProc::ShowLightSelection(int entry) {
    if (!dialog || !mtl) return;
    const bool inList = PadValues(mtl->GetLightStrengths(), mtl->GetLights().size(), entry,
                                  [this](const auto& v) { mtl->SetLightStrengths(v); });
    ShowSelection(lights, entry, inList ? mtl->GetLightStrength(Now(), entry) : 0.0f);
}

void Lnt4MtlExDlgProc::ShowMaterialSelection(int entry) {
    if (!dialog || !mtl) return;
    const bool inList =
        PadValues(mtl->GetTranspMaterialValues(), mtl->GetTranspMaterials().size(), entry,
                  [this](const auto& v) { mtl->SetTranspMaterialValues(v); });
    ShowSelection(materials, entry, inList ? mtl->GetTranspMaterialValue(Now(), entry) : 0.0f);
}

void Lnt4MtlExDlgProc::ShowBlendModes() {
    if (!dialog || !mtl) return;
    SendDlgItemMessageW(dialog, ShadowBlendComboId, CB_SETCURSEL,
                        static_cast<WPARAM>(mtl->GetShadowBlendMode(0)), 0);
    SendDlgItemMessageW(dialog, LightColorBlendComboId, CB_SETCURSEL,
                        static_cast<WPARAM>(mtl->GetLightColorBlend(0)), 0);
}

void Lnt4MtlExDlgProc::UpdateRow(ListRows& list, int entry, float value, const std::wstring& name,
                                 bool selected) {
    if (entry < 0 || entry >= static_cast<int>(list.entryToRow.size())) return;
    const int row = list.entryToRow[static_cast<std::size_t>(entry)];
    if (row < 0) return;
    if (selected && list.spinner) list.spinner->SetValue(value, FALSE);
    HWND box = GetDlgItem(dialog, list.listId);
    const std::wstring text = RowText(value, name);
    SendMessageW(box, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    SendMessageW(box, LB_INSERTSTRING, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(text.c_str()));
    if (selected) SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void Lnt4MtlExDlgProc::UpdateLightRow(int entry, float value, INode* node) {
    if (!dialog || !mtl) return;
    UpdateRow(lights, entry, value, NodeName(node), entry == mtl->GetSelectedLight());
}

void Lnt4MtlExDlgProc::UpdateMaterialRow(int entry, float value, Mtl* material) {
    if (!dialog || !mtl) return;
    UpdateRow(materials, entry, value, MtlName(material), entry == mtl->GetSelectedMaterial());
}

void Lnt4MtlExDlgProc::UpdateEnableState(TimeValue t) {
    IParamBlock2* block = mtl ? mtl->GetParamBlock(0) : nullptr;
    IParamMap2* map = block ? block->GetMap() : nullptr;
    if (!dialog || !map) return;
    const bool s = block->GetInt(mtlex_specificLightsEnable, t) != 0;
    for (int id : {LightsListId, AddLightsId, DeleteLightsId})
        EnableDlgItem(dialog, id, s);
    // The spinner also needs a selected light to show.
    const int lightRow =
        static_cast<int>(SendDlgItemMessageW(dialog, LightsListId, LB_GETCURSEL, 0, 0));
    if (lights.spinner) lights.spinner->Enable(s && lightRow >= 0 ? TRUE : FALSE);
    const bool m = block->GetInt(mtlex_specificTranspEnable, t) != 0;
    for (int id : {MaterialsListId, AddMaterialsId, DeleteMaterialsId})
        EnableDlgItem(dialog, id, m);
    const int mtlRow =
        static_cast<int>(SendDlgItemMessageW(dialog, MaterialsListId, LB_GETCURSEL, 0, 0));
    if (materials.spinner) materials.spinner->Enable(m && mtlRow >= 0 ? TRUE : FALSE);
    for (ParamID id :
         {mtlex_specificTranspMapEnable, mtlex_specificTranspMap, mtlex_specificTranspMapAmount})
        map->Enable(id, m ? TRUE : FALSE);
}

void Lnt4MtlExDlgProc::ScheduleDelayedUpdate(ParamID id, int ms) {
    if (id == mtlex_specificLights && lights.extension) lights.extension->StartTimer(ms);
    if (id == mtlex_specificTranspMaterials && materials.extension)
        materials.extension->StartTimer(ms);
}

void Lnt4MtlExDlgProc::OnCommand(int id, int code) {
    if (!mtl) return;
    switch (id) {
        case AddLightsId:
            PickLights(true);
            break;
        case DeleteLightsId:
            PickLights(false);
            break;
        case AddMaterialsId:
            PickMaterials(true);
            break;
        case DeleteMaterialsId:
            PickMaterials(false);
            break;
        case LightsListId:
        case MaterialsListId: {
            if (code != LBN_SELCHANGE) break;
            ListRows& list = id == LightsListId ? lights : materials;
            const int row = static_cast<int>(SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0));
            const int entry = row >= 0 && row < static_cast<int>(list.rowToEntry.size())
                                  ? list.rowToEntry[static_cast<std::size_t>(row)]
                                  : -1;
            if (id == LightsListId)
                mtl->SetSelectedLight(entry);
            else
                mtl->SetSelectedMaterial(entry);
            break;
        }
        case ShadowBlendComboId:
        case LightColorBlendComboId:
            if (code == CBN_SELCHANGE) ChangeBlendMode(id);
            break;
        default:
            break;
    }
}

void Lnt4MtlExDlgProc::ChangeBlendMode(int comboId) {
    const int mode = static_cast<int>(SendDlgItemMessageW(dialog, comboId, CB_GETCURSEL, 0, 0));
    const bool shadow = comboId == ShadowBlendComboId;
    const int current = shadow ? mtl->GetShadowBlendMode(0) : mtl->GetLightColorBlend(0);
    if (mode < 0 || mode == current) return;
    theHold.Begin();
    if (shadow)
        mtl->SetShadowBlendMode(0, mode);
    else
        mtl->SetLightColorBlend(0, mode);
    theHold.Accept(ParamChangeLabel().c_str());
}

void Lnt4MtlExDlgProc::OnSpinnerChange(int id) {
    if (!mtl) return;
    if (id == StrengthSpinnerId && lights.spinner && mtl->GetSelectedLight() >= 0)
        mtl->SetLightStrength(Now(), mtl->GetSelectedLight(), lights.spinner->GetFVal());
    if (id == TranspSpinnerId && materials.spinner && mtl->GetSelectedMaterial() >= 0)
        mtl->SetTranspMaterialValue(Now(), mtl->GetSelectedMaterial(),
                                    materials.spinner->GetFVal());
}

void Lnt4MtlExDlgProc::PickLights(bool adding) {
    Tab<INode*> listed;
    for (INode* node : mtl->GetLights())
        listed.Append(1, &node);
    if (adding) {
        LightAddCallback callback(this, std::move(listed));
        GetCOREInterface()->DoHitByNameDialog(&callback);
    } else {
        LightDeleteCallback callback(this, std::move(listed));
        GetCOREInterface()->DoHitByNameDialog(&callback);
    }
}

void Lnt4MtlExDlgProc::PickMaterials(bool adding) {
    Tab<Mtl*> listed;
    for (Mtl* entry : mtl->GetTranspMaterials())
        listed.Append(1, &entry);
    ResetMtlSelectDlgSortMode();
    Tab<Mtl*> chosen;
    if (!PickListMaterials(adding, listed, chosen)) return;
    const std::vector<Mtl*> picked(chosen.begin(), chosen.end());
    theHold.Begin();
    if (adding)
        mtl->AddMaterials(picked);
    else
        mtl->DeleteMaterials(picked);
    theHold.Accept(ParamChangeLabel().c_str());
}

LightAddCallback::LightAddCallback(Lnt4MtlExDlgProc* dlg, Tab<INode*> listed)
    : LightAddCallback(dlg, std::move(listed), 11190, 11191) {}

LightAddCallback::LightAddCallback(Lnt4MtlExDlgProc* dlg, Tab<INode*> listed, int titleId,
                                   int buttonId)
    : dlg(dlg),
      listed(std::move(listed)),
      title(StringOrEmpty(titleId)),
      button(StringOrEmpty(buttonId)) {}

bool LightAddCallback::IsListed(INode* node) const {
    return std::find(listed.begin(), listed.end(), node) != listed.end();
}

int LightAddCallback::filter(INode* node) {
    Object* object = node ? node->GetObjectRef() : nullptr;
    Object* base = object ? object->FindBaseObject() : nullptr;
    return base && base->SuperClassID() == LIGHT_CLASS_ID && !IsListed(node) ? TRUE : FALSE;
}

void LightAddCallback::proc(INodeTab& nodeTab) {
    Lnt4MtlEx* mtl = dlg ? dlg->GetMaterial() : nullptr;
    if (!mtl || nodeTab.Count() == 0) return;
    theHold.Begin();
    mtl->AddLights(std::vector<INode*>(nodeTab.begin(), nodeTab.end()));
    theHold.Accept(ParamChangeLabel().c_str());
}

LightDeleteCallback::LightDeleteCallback(Lnt4MtlExDlgProc* dlg, Tab<INode*> listed)
    : LightAddCallback(dlg, std::move(listed), 11192, 11193) {}

void LightDeleteCallback::proc(INodeTab& nodeTab) {
    Lnt4MtlEx* mtl = dlg ? dlg->GetMaterial() : nullptr;
    if (!mtl || nodeTab.Count() == 0) return;
    theHold.Begin();
    mtl->DeleteLights(std::vector<INode*>(nodeTab.begin(), nodeTab.end()));
    theHold.Accept(ParamChangeLabel().c_str());
}
