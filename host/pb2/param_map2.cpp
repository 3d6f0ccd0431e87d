#include "host/pb2/param_map2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "host/core/interface.h"
#include "host/gdi/gdi_types.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/pb2/param_map2_internal.h"
#include "host/pb2/param_range.h"
#include "host/pb2/pb_validator.h"
#include "host/ref/hold.h"
#include "host/ref/ref_internal.h"
#include "host/res/resource_loader.h"
#include "host/scene/inode.h"
#include "host/shade/mtl_base.h"
#include "host/ui/color_swatch.h"
#include "host/ui/cust_button.h"
#include "host/ui/cust_edit.h"
#include "host/ui/custom_controls.h"
#include "host/ui/file_dialog.h"
#include "host/ui/host_dialogs.h"
#include "host/ui/pick_mode.h"
#include "host/ui/spinner_control.h"
#include "host/win/button.h"
#include "host/win/edit.h"
#include "host/win/message_pump.h"

namespace {

// Posted to a map's dialog after its block changed, so the user procedure's Update runs
// once after the change, as a host repaint would run it. In the registered-message range so
// it never meets a plug-in's own WM_USER messages.
constexpr UINT WM_PARAMMAP_DEFERRED_UPDATE = 0xC1A0;

enum class MapKind { CommandPanel, Material, Render, Modeless, Child, Modal };

class ParamMap2;

// A node pick button's viewport mode: offers the nodes the parameter may take and sets the
// picked one. The button stays pressed while the mode is active.
class NodePickMode final : public PickModeCallback, public PickNodeCallback {
public:
    explicit NodePickMode(ParamMap2& map) : map(map) {}
    BOOL HitTest(IObjParam* ip, HWND hWnd, ViewExp* vpt, IPoint2 m, int flags) override;
    BOOL Pick(IObjParam* ip, ViewExp* vpt) override;
    void EnterMode(IObjParam* /*ip*/) override { Press(true); }
    void ExitMode(IObjParam* /*ip*/) override { Press(false); }
    PickNodeCallback* GetFilter() override { return this; }
    BOOL Filter(INode* node) override;

    ParamID param = -1;

private:
    void Press(bool on);
    ParamMap2& map;
};

class ParamMap2 final : public IParamMap2 {
public:
    ParamMap2(MapKind kind, MapID id, IParamBlock2* pb, TimeValue t, ParamMap2UserDlgProc* proc)
        : kind(kind), id(id), pb(pb), desc(pb->GetDesc()), time(t), proc(proc) {}
    ~ParamMap2() override {
        EndNodePick();
        DropProc();
    }

    HWND GetHWnd() override { return hwnd; }
    MapID GetMapID() override { return id; }
    IParamBlock2* GetParamBlock() override { return pb; }
    ParamBlockDesc2* GetDesc() override { return desc; }
    void SetParamBlock(IParamBlock2* block) override;
    ParamMap2UserDlgProc* GetUserDlgProc() override { return proc; }
    void SetUserDlgProc(ParamMap2UserDlgProc* p) override {
        if (p != proc) DropProc();
        proc = p;
    }
    void SetTime(TimeValue t) override { UpdateUI(t); }
    void UpdateUI(TimeValue t) override;
    void Invalidate() override;
    void Invalidate(ParamID pid, int tabIndex = 0) override;
    void Enable(ParamID pid, BOOL onOff, int tabIndex = 0) override;
    void Show(ParamID pid, BOOL showHide, int tabIndex = 0) override;
    void SetRange(ParamID pid, float low, float high, int tabIndex = 0) override;
    void ShowWindow(BOOL show) override {
        if (hwnd) ::ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    }

    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The block changed: refresh the controls now, the user procedure's Update later.
    void BlockChanged(ParamID pid, int tabIndex);
    void BlockDeleted() {
        EndNodePick();
        pb = nullptr;
    }
    // Whether the node parameter may take node: the validator's answer, and never a node
    // that depends on the block (the reference would close a loop).
    bool AcceptsNode(ParamID pid, INode* node);
    // Sets the node parameter in one undo step.
    void SetPickedNode(ParamID pid, INode* node);
    void EndNodePick() {
        if (GetCOREInterface()->GetCurPickMode() == &nodePick) GetCOREInterface()->ClearPickMode();
    }
    HWND ButtonOf(ParamID pid) const;

    MapKind kind;
    MapID id;
    IParamBlock2* pb;
    ParamBlockDesc2* desc;
    TimeValue time;
    ParamMap2UserDlgProc* proc;
    HWND hwnd = nullptr;
    HWND rollupWindow = nullptr;  // the rollup holding the page (rollout maps)
    IMtlParams* mtl = nullptr;
    HINSTANCE hInst = nullptr;  // the dialog's module, whose strings the file buttons show

private:
    void DropProc() {
        ParamMap2UserDlgProc* p = proc;
        proc = nullptr;
        if (p) p->DeleteThis();
    }
    std::wstring ModuleString(int id) const {
        wchar_t buffer[256] = {};
        if (id > 0) LoadStringW(hInst, static_cast<UINT>(id), buffer, 256);
        return buffer;
    }
    // The window of control `ctrlId` of this dialog, or null.
    HWND Item(int ctrlId) const { return hwnd ? GetDlgItem(hwnd, ctrlId) : nullptr; }
    // The parameters with a control in this map, each with that control in its definition,
    // in declaration order; or the one parameter `pid`, when it has a control here.
    std::vector<ParamDef> Shown() const;
    std::optional<ParamDef> Shown(ParamID pid) const;
    std::vector<HWND> Controls(const ParamDef& d, int tabIndex) const;
    void SetupControls();
    void Refresh(const ParamDef& d, int tabIndex);
    void RefreshAll();
    bool HandleControl(UINT message, WPARAM wParam, LPARAM lParam);
    // Writes through the block inside one undo step, unless a step is already open.
    template <class F>
    void Commit(F&& set);

    NodePickMode nodePick{*this};
    bool dragHold = false;  // a spinner drag opened the undo step
    bool updatePosted = false;
    int refreshing = 0;
};

std::vector<std::unique_ptr<ParamMap2>>& Maps() {
    static std::vector<std::unique_ptr<ParamMap2>> maps;
    return maps;
}

ParamMap2* FindLiveMap(IParamMap2* map) {
    for (auto& m : Maps())
        if (m.get() == map) return m.get();
    return nullptr;
}

ParamMap2* FindByWindow(HWND window) {
    if (!window) return nullptr;
    for (auto& m : Maps())
        if (m->hwnd == window) return m.get();
    return nullptr;
}

bool IsPercent(const ParamDef& d) {
    return BaseType(d.type) == TYPE_PCNT_FRAC;
}

COLORREF ToColorRef(const Point3& p) {
    auto channel = [](float v) {
        const float c = std::clamp(v, 0.0f, 1.0f);
        return static_cast<int>(c * 255.0f + 0.5f);
    };
    return RGB(channel(p.x), channel(p.y), channel(p.z));
}

Point3 FromColorRef(COLORREF c) {
    return Point3(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f);
}

bool IsSpinner(host::ParamControl c) {
    return c == host::ParamControl::IntSpinner || c == host::ParamControl::FloatSpinner ||
           c == host::ParamControl::WorldSpinner;
}

bool IsObjectButton(host::ParamControl c) {
    return c == host::ParamControl::MapButton || c == host::ParamControl::MtlButton ||
           c == host::ParamControl::NodePickButton || c == host::ParamControl::FileOpenButton ||
           c == host::ParamControl::FileSaveButton;
}

// Per-half blocks are declared once and named apart, so a map may show either of them.
bool BindsSameControls(const ParamBlockDesc2& a, const ParamBlockDesc2& b, MapID mapId) {
    if (&a == &b) return true;
    for (int i = 0;; ++i) {
        const ParamDef* px = a.GetParamDefByIndex(i);
        const ParamDef* py = b.GetParamDefByIndex(i);
        if (px == nullptr || py == nullptr) return px == py;  // same count
        const ParamDef& x = *px;
        const ParamDef& y = *py;
        if (x.ID != y.ID || x.type != y.type) return false;
        const host::ParamUI* xc = a.ControlIn(x.ID, mapId);
        const host::ParamUI* yc = b.ControlIn(y.ID, mapId);
        if ((xc == nullptr) != (yc == nullptr) || (xc && *xc != *yc)) return false;
    }
}

int EntryCount(IParamBlock2* pb, const ParamDef& d) {
    return IsTabType(d.type) ? pb->Count(d.ID) : 1;
}

INT_PTR CALLBACK MapDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ParamMap2* map = nullptr;
    if (message == WM_INITDIALOG) {
        map = FindLiveMap(reinterpret_cast<IParamMap2*>(lParam));
        if (map) map->hwnd = window;
    } else {
        map = FindByWindow(window);
    }
    return map ? map->HandleMessage(window, message, wParam, lParam) : FALSE;
}

}  // namespace

// ---- the map ----

// The viewport's closest hit is the node PickNode finds; Pick reads it.
BOOL NodePickMode::HitTest(IObjParam* ip, HWND hWnd, ViewExp* /*vpt*/, IPoint2 m, int /*flags*/) {
    return ip && ip->PickNode(hWnd, m, this) ? TRUE : FALSE;
}

BOOL NodePickMode::Pick(IObjParam* /*ip*/, ViewExp* vpt) {
    if (INode* node = vpt ? vpt->GetClosestHit() : nullptr) map.SetPickedNode(param, node);
    return TRUE;
}

BOOL NodePickMode::Filter(INode* node) {
    return map.AcceptsNode(param, node) ? TRUE : FALSE;
}

void NodePickMode::Press(bool on) {
    if (ICustButton* b = GetICustButton(map.ButtonOf(param))) b->SetCheck(on ? TRUE : FALSE);
}

HWND ParamMap2::ButtonOf(ParamID pid) const {
    const std::optional<ParamDef> d = Shown(pid);
    return d && !d->ctrl_IDs.empty() ? Item(d->ctrl_IDs[0]) : nullptr;
}

std::vector<ParamDef> ParamMap2::Shown() const {
    std::vector<ParamDef> out;
    if (!desc) return out;
    for (int i = 0; i < desc->Count(); ++i)
        if (std::optional<ParamDef> d = Shown(desc->IndextoID(i))) out.push_back(std::move(*d));
    return out;
}

std::optional<ParamDef> ParamMap2::Shown(ParamID pid) const {
    const ParamDef* d = desc ? desc->GetParamDef(pid) : nullptr;
    const host::ParamUI* ui = d ? desc->ControlIn(pid, id) : nullptr;
    if (!ui) return std::nullopt;
    return host::WithControl(*d, *ui);
}

bool ParamMap2::AcceptsNode(ParamID pid, INode* node) {
    const ParamDef* d = desc ? desc->GetParamDef(pid) : nullptr;
    if (!node || !pb || !d) return false;
    if (host::detail::DependsOn(node, pb)) return false;
    if (!d->validator) return true;
    PB2Value v;
    v.r = node;
    return d->validator->Validate(v, pb->GetOwner(), pid, 0) != FALSE;
}

void ParamMap2::SetPickedNode(ParamID pid, INode* node) {
    if (!AcceptsNode(pid, node)) return;
    Commit([&] { pb->SetValue(pid, time, static_cast<ReferenceTarget*>(node)); });
}

std::vector<HWND> ParamMap2::Controls(const ParamDef& d, int tabIndex) const {
    std::vector<HWND> out;
    if (!hwnd) return out;
    if (host::ControlOf(d) == host::ParamControl::CheckBoxPerEntry) {
        for (std::size_t k = 0; k < d.ctrl_IDs.size(); ++k)
            if (tabIndex < 0 || static_cast<int>(k) == tabIndex)
                if (HWND w = Item(d.ctrl_IDs[k])) out.push_back(w);
        return out;
    }
    for (int ctrlId : d.ctrl_IDs)
        if (HWND w = Item(ctrlId)) out.push_back(w);
    return out;
}

void ParamMap2::SetupControls() {
    for (const ParamDef& d : Shown()) {
        if (!IsSpinner(host::ControlOf(d)) || d.ctrl_IDs.size() < 2) continue;
        ISpinnerControl* spin = GetISpinner(Item(d.ctrl_IDs[1]));
        if (!spin) continue;
        const bool isInt = host::ControlOf(d) == host::ParamControl::IntSpinner;
        spin->LinkToEdit(Item(d.ctrl_IDs[0]),
                         isInt ? EDITTYPE_INT
                         : host::ControlOf(d) == host::ParamControl::WorldSpinner
                             ? EDITTYPE_UNIVERSE
                             : EDITTYPE_FLOAT);
        // No declared range: the spinner lets any value through.
        const std::optional<host::StoredRange> range = host::DeclaredRange(d);
        const double big = isInt ? 1.0e9 : 1.0e30;
        const double low = range ? range->low : -big;
        const double high = range ? range->high : big;
        if (isInt)
            spin->SetLimits(static_cast<int>(low), static_cast<int>(high), FALSE);
        else
            spin->SetLimits(static_cast<float>(low), static_cast<float>(high), FALSE);
        if (d.spin_scale > 0.0f) spin->SetScale(d.spin_scale);
    }
}

void ParamMap2::Refresh(const ParamDef& d, int tabIndex) {
    if (!hwnd || !pb || host::ControlOf(d) == host::ParamControl::None) return;
    ++refreshing;
    const int entries = EntryCount(pb, d);
    const bool table = IsTabType(d.type);
    Interval valid = FOREVER;
    auto value = [&](int entry, PB2Value& v) {
        return pb->GetPB2Value(d.ID, time, v, valid, entry);
    };
    PB2Value v;
    const int entry = table ? std::max(tabIndex, 0) : 0;
    switch (host::ControlOf(d)) {
        case host::ParamControl::IntSpinner:
        case host::ParamControl::FloatSpinner:
        case host::ParamControl::WorldSpinner: {
            if (d.ctrl_IDs.size() < 2 || !value(entry, v)) break;
            ISpinnerControl* spin = GetISpinner(Item(d.ctrl_IDs[1]));
            if (!spin) break;
            if (IsIntType(d.type))
                spin->SetValue(v.i, FALSE);
            else
                spin->SetValue(IsPercent(d) ? v.f * 100.0f : v.f, FALSE);
            spin->SetKeyBrackets(pb->KeyFrameAtTime(d.ID, time));
            break;
        }
        case host::ParamControl::CheckBox:
            if (!d.ctrl_IDs.empty() && value(entry, v))
                CheckDlgButton(hwnd, d.ctrl_IDs[0], v.i ? BST_CHECKED : BST_UNCHECKED);
            break;
        case host::ParamControl::CheckBoxPerEntry:
            for (int k = 0; k < static_cast<int>(d.ctrl_IDs.size()) && k < entries; ++k)
                if ((tabIndex < 0 || k == tabIndex) && value(k, v))
                    CheckDlgButton(hwnd, d.ctrl_IDs[static_cast<std::size_t>(k)],
                                   v.i ? BST_CHECKED : BST_UNCHECKED);
            break;
        case host::ParamControl::RadioButtons:
            if (!d.ctrl_IDs.empty() && value(entry, v))
                for (std::size_t k = 0; k < d.ctrl_IDs.size(); ++k)
                    CheckDlgButton(hwnd, d.ctrl_IDs[k],
                                   static_cast<int>(k) == v.i ? BST_CHECKED : BST_UNCHECKED);
            break;
        case host::ParamControl::ColorSwatch:
            if (!d.ctrl_IDs.empty() && value(entry, v))
                if (IColorSwatch* sw = GetIColorSwatch(Item(d.ctrl_IDs[0])))
                    sw->SetColor(ToColorRef(v.p));
            break;
        case host::ParamControl::EditBox:
            if (!d.ctrl_IDs.empty() && value(entry, v)) {
                std::wstring text = v.s ? v.s : L"";
                if (IsIntType(d.type))
                    text = std::to_wstring(v.i);
                else if (IsFloatType(d.type))
                    text = std::to_wstring(v.f);
                if (ICustEdit* e = GetICustEdit(Item(d.ctrl_IDs[0])))
                    e->SetText(text.c_str());
                else if (HWND w = Item(d.ctrl_IDs[0]))
                    SetWindowTextW(w, text.c_str());
            }
            break;
        default:
            if (IsObjectButton(host::ControlOf(d)) && !d.ctrl_IDs.empty() && value(entry, v)) {
                ICustButton* b = GetICustButton(Item(d.ctrl_IDs[0]));
                if (!b || (d.flags & P_NO_AUTO_LABELS) != 0) break;
                std::wstring label;
                if (IsStringType(d.type)) {
                    label = v.s && *v.s ? v.s : L"None";
                } else if (auto* node = dynamic_cast<INode*>(v.r)) {
                    label = node->GetName();
                } else if (v.r) {
                    MSTR className;
                    v.r->GetClassName(className);
                    label = className.data();
                } else {
                    label = L"None";
                }
                b->SetText(label.c_str());
            }
            break;
    }
    --refreshing;
}

void ParamMap2::RefreshAll() {
    for (const ParamDef& d : Shown())
        Refresh(d, -1);
}

void ParamMap2::UpdateUI(TimeValue t) {
    time = t;
    RefreshAll();
    if (proc && hwnd) {
        Interval valid = FOREVER;
        proc->Update(time, valid, this);
    }
}

void ParamMap2::Invalidate() {
    RefreshAll();
    // The whole dialog is redrawn later, and with it the user procedure's controls.
    if (proc && hwnd && !updatePosted)
        updatePosted = PostMessageW(hwnd, WM_PARAMMAP_DEFERRED_UPDATE, 0, 0);
}

void ParamMap2::Invalidate(ParamID pid, int tabIndex) {
    if (!desc) return;
    if (pid < 0) {
        RefreshAll();
        return;
    }
    if (const std::optional<ParamDef> d = Shown(pid)) Refresh(*d, tabIndex);
}

void ParamMap2::BlockChanged(ParamID pid, int tabIndex) {
    Invalidate(pid, tabIndex);
    if (proc && hwnd && !updatePosted)
        updatePosted = PostMessageW(hwnd, WM_PARAMMAP_DEFERRED_UPDATE, 0, 0);
}

void ParamMap2::Enable(ParamID pid, BOOL onOff, int tabIndex) {
    const std::optional<ParamDef> d = Shown(pid);
    if (!d) return;
    for (HWND w : Controls(*d, tabIndex))
        EnableWindow(w, onOff);
}

void ParamMap2::Show(ParamID pid, BOOL showHide, int tabIndex) {
    const std::optional<ParamDef> d = Shown(pid);
    if (!d) return;
    for (HWND w : Controls(*d, tabIndex))
        ::ShowWindow(w, showHide ? SW_SHOW : SW_HIDE);
}

void ParamMap2::SetRange(ParamID pid, float low, float high, int /*tabIndex*/) {
    const std::optional<ParamDef> d = Shown(pid);
    if (!d || !IsSpinner(host::ControlOf(*d)) || d->ctrl_IDs.size() < 2) return;
    host::SpinnerControl* spin = host::AsSpinnerControl(GetISpinner(Item(d->ctrl_IDs[1])));
    if (!spin) return;
    if (spin->IsInt())
        spin->SetLimits(static_cast<int>(std::lround(low)), static_cast<int>(std::lround(high)),
                        TRUE);
    else
        spin->SetLimits(low, high, TRUE);
}

void ParamMap2::SetParamBlock(IParamBlock2* block) {
    ParamBlockDesc2* blockDesc = block ? block->GetDesc() : nullptr;
    if (!blockDesc || !desc || !BindsSameControls(*desc, *blockDesc, id)) return;
    pb = block;
    if (blockDesc != desc) {
        desc = blockDesc;
        SetupControls();  // its spinners take the other descriptor's ranges
    }
    RefreshAll();
    if (proc) {
        proc->SetParamBlock(block);
        if (hwnd) {
            Interval valid = FOREVER;
            proc->Update(time, valid, this);
        }
    }
}

template <class F>
void ParamMap2::Commit(F&& set) {
    const bool own = !theHold.Holding() && !theHold.RestoreOrRedoing();
    if (own) theHold.Begin();
    set();
    if (own) theHold.Accept(host::ParamMapUndoLabel);
}

bool ParamMap2::HandleControl(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!desc || !pb || refreshing) return false;
    const int ctrlId = LOWORD(wParam);
    for (const ParamDef& d : Shown()) {
        const auto& ids = d.ctrl_IDs;
        switch (host::ControlOf(d)) {
            case host::ParamControl::IntSpinner:
            case host::ParamControl::FloatSpinner:
            case host::ParamControl::WorldSpinner: {
                if (ids.size() < 2 || ids[1] != ctrlId) break;
                if (message == CC_SPINNER_BUTTONDOWN) {
                    if (!theHold.Holding()) {
                        theHold.Begin();
                        dragHold = true;
                    }
                    return true;
                }
                if (message == CC_SPINNER_BUTTONUP) {
                    if (dragHold) {
                        dragHold = false;
                        if (HIWORD(wParam))
                            theHold.Accept(host::ParamMapUndoLabel);
                        else
                            theHold.Cancel();
                    }
                    return true;
                }
                if (message != CC_SPINNER_CHANGE) break;
                ISpinnerControl* spin = GetISpinner(reinterpret_cast<HWND>(lParam));
                if (!spin) spin = GetISpinner(Item(ctrlId));
                if (!spin) return true;
                Commit([&] {
                    if (IsIntType(d.type))
                        pb->SetValue(d.ID, time, spin->GetIVal());
                    else
                        pb->SetValue(d.ID, time,
                                     IsPercent(d) ? spin->GetFVal() / 100.0f : spin->GetFVal());
                });
                return true;
            }
            case host::ParamControl::CheckBox:
            case host::ParamControl::CheckBoxPerEntry:
            case host::ParamControl::RadioButtons: {
                if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) break;
                const auto at = std::find(ids.begin(), ids.end(), ctrlId);
                if (at == ids.end()) break;
                const int k = static_cast<int>(at - ids.begin());
                if (host::ControlOf(d) == host::ParamControl::RadioButtons) {
                    Commit([&] { pb->SetValue(d.ID, time, k); });
                } else {
                    const int entry =
                        host::ControlOf(d) == host::ParamControl::CheckBoxPerEntry ? k : 0;
                    if (entry >= EntryCount(pb, d)) return true;
                    Interval valid = FOREVER;
                    int current = 0;
                    pb->GetValue(d.ID, time, current, valid, entry);
                    // An automatic check box has flipped itself already; a plain one has not.
                    const DWORD type =
                        static_cast<DWORD>(GetWindowLongPtrW(Item(ctrlId), GWL_STYLE)) &
                        BS_TYPEMASK;
                    const bool automatic = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE;
                    const int next = automatic
                                         ? (IsDlgButtonChecked(hwnd, ctrlId) == BST_CHECKED ? 1 : 0)
                                         : (current ? 0 : 1);
                    Commit([&] { pb->SetValue(d.ID, time, next, entry); });
                }
                Refresh(d, -1);
                return true;
            }
            case host::ParamControl::ColorSwatch: {
                if (message != CC_COLOR_CHANGE || ids.empty() || ids[0] != ctrlId) break;
                IColorSwatch* sw = GetIColorSwatch(Item(ctrlId));
                if (!sw) return true;
                Commit([&] {
                    Color c = FromColorRef(sw->GetColor());
                    pb->SetValue(d.ID, time, c);
                });
                return true;
            }
            case host::ParamControl::EditBox: {
                if (ids.empty() || ids[0] != ctrlId) break;
                const bool entered = message == WM_CUSTEDIT_ENTER;
                const bool leftPlainEdit = message == WM_COMMAND &&
                                           HIWORD(wParam) == EN_KILLFOCUS &&
                                           !GetICustEdit(Item(ctrlId));
                if (!entered && !leftPlainEdit) break;
                wchar_t buffer[host::CustEdit::MaxText + 1] = {};
                GetWindowTextW(Item(ctrlId), buffer, host::CustEdit::MaxText + 1);
                Commit([&] {
                    if (IsIntType(d.type))
                        pb->SetValue(d.ID, time,
                                     static_cast<int>(std::wcstol(buffer, nullptr, 10)));
                    else if (IsFloatType(d.type))
                        pb->SetValue(d.ID, time, std::wcstof(buffer, nullptr));
                    else
                        pb->SetValue(d.ID, time, static_cast<const wchar_t*>(buffer));
                });
                return true;
            }
            case host::ParamControl::FileOpenButton:
            case host::ParamControl::FileSaveButton: {
                if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || ids.empty() ||
                    ids[0] != ctrlId)
                    break;
                host::FileDialogRequest request;
                request.save = host::ControlOf(d) == host::ParamControl::FileSaveButton;
                request.title = ModuleString(d.caption);
                request.fileTypes = ModuleString(d.file_types);
                const std::optional<std::wstring> path = host::RunFileDialog(hwnd, request);
                // The path is something for the owner to act on, not an edit undo could take
                // back, so no step is opened here: the accessor makes one when it changes
                // anything.
                if (path && IsStringType(d.type)) pb->SetValue(d.ID, time, path->c_str());
                return true;
            }
            case host::ParamControl::NodePickButton: {
                if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || ids.empty() ||
                    ids[0] != ctrlId)
                    break;
                // A second click while picking ends the mode.
                if (GetCOREInterface()->GetCurPickMode() == &nodePick && nodePick.param == d.ID) {
                    EndNodePick();
                } else {
                    // Picking for another button of this map: the mode ends for the first
                    // (releasing its button) before it starts again for this one.
                    EndNodePick();
                    nodePick.param = d.ID;
                    GetCOREInterface()->SetPickMode(&nodePick);
                }
                return true;
            }
            case host::ParamControl::MapButton:
            case host::ParamControl::MtlButton: {
                if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED || ids.empty() ||
                    ids[0] != ctrlId)
                    break;
                // A modeless map belongs to no editor that could take the pick: its user
                // procedure opens the browser for its buttons.
                if (kind == MapKind::Modeless) break;
                // The browser always opens (in the host a filled button would open the map's
                // own editor, which the stand-in has not).
                BOOL isNew = FALSE, cancel = FALSE;
                const DWORD what = host::ControlOf(d) == host::ParamControl::MapButton
                                       ? BROWSE_MAPSONLY
                                       : BROWSE_MATSONLY;
                MtlBase* picked = GetCOREInterface()->DoMaterialBrowseDlg(
                    hwnd, what | BROWSE_INCNONE, isNew, cancel);
                if (!cancel && IsRefType(d.type)) {
                    ReferenceTarget* target = picked;
                    Commit([&] { pb->SetValue(d.ID, time, target); });
                }
                return true;
            }
            default:
                break;
        }
    }
    return false;
}

INT_PTR ParamMap2::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PARAMMAP_DEFERRED_UPDATE) {
        updatePosted = false;
        if (proc) {
            Interval valid = FOREVER;
            proc->Update(time, valid, this);
        }
        return TRUE;
    }
    if (message == WM_INITDIALOG) {
        SetupControls();
        RefreshAll();
        if (proc) proc->DlgProc(time, this, window, message, wParam, lParam);
        return TRUE;
    }
    if (message == CC_SPINNER_CHANGE || message == CC_SPINNER_BUTTONDOWN ||
        message == CC_SPINNER_BUTTONUP || message == CC_COLOR_CHANGE || message == WM_COMMAND ||
        message == WM_CUSTEDIT_ENTER)
        HandleControl(message, wParam, lParam);
    INT_PTR answer = FALSE;
    // The procedure may destroy the map's window (and so reach WM_DESTROY) from here.
    if (proc) answer = proc->DlgProc(time, this, window, message, wParam, lParam);
    if (message == WM_DESTROY && hwnd == window) {
        EndNodePick();
        if (dragHold) {
            dragHold = false;
            theHold.Cancel();
        }
        hwnd = nullptr;
        updatePosted = false;
    }
    return answer;
}

// ---- the block's side ----

namespace host::pb2_internal {

void BlockChanged(IParamBlock2* pb, ParamID id, int tabIndex) {
    // A copy: a refresh may make or destroy maps.
    std::vector<ParamMap2*> on;
    for (auto& m : Maps())
        if (m->pb == pb) on.push_back(m.get());
    for (ParamMap2* m : on)
        if (FindLiveMap(m)) m->BlockChanged(id, tabIndex);
}

void BlockDeleted(IParamBlock2* pb) {
    for (auto& m : Maps())
        if (m->pb == pb) m->BlockDeleted();
}

void InvalidateDescUI(ParamBlockDesc2* desc, ParamID id, int tabIndex) {
    std::vector<ParamMap2*> on;
    for (auto& m : Maps())
        if (m->desc == desc) on.push_back(m.get());
    for (ParamMap2* m : on)
        if (FindLiveMap(m)) m->Invalidate(id, tabIndex);
}

IParamMap2* MapOfBlock(IParamBlock2* pb, MapID id) {
    for (auto& m : Maps())
        if (m->pb == pb && m->id == id) return m.get();
    return nullptr;
}

IParamMap2* MapOfDesc(const ParamBlockDesc2* desc, MapID id) {
    IParamMap2* newest = nullptr;
    for (auto& m : Maps())
        if (m->desc == desc && m->id == id) newest = m.get();
    return newest;
}

}  // namespace host::pb2_internal

IParamMap2* IParamBlock2::GetMap(MapID id) {
    return host::pb2_internal::MapOfBlock(this, id);
}

// ---- the stand-in's command panel and material editor ----

namespace {

LRESULT CALLBACK PanelProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(w, m, wp, lp);
}

HWND MakeHostWindow(const wchar_t* className, const wchar_t* title, DWORD style, HWND parent) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc;
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = PanelProc;
        wc.lpszClassName = L"HostPanelFrame";
        host::RegisterHostClass(wc);
        registered = true;
    }
    HWND w = CreateWindowExW(0, className, title, style, 0, 0, 220, 800, parent, nullptr, nullptr,
                             nullptr);
    if (w) host::MarkHostWindow(w);
    return w;
}

// A rollup window inside a host frame, made again when a reset destroyed it.
IRollupWindow* HostRollup(HWND& frame, HWND& rollupWindow, const wchar_t* title) {
    if (!IsWindow(rollupWindow)) {
        host::RegisterCustomControls();
        frame =
            MakeHostWindow(L"HostPanelFrame", title, WS_POPUP, GetCOREInterface()->GetMAXHWnd());
        rollupWindow = MakeHostWindow(L"RollupWindow", L"", WS_CHILD | WS_VISIBLE, frame);
    }
    return GetIRollup(rollupWindow);
}

// A host window with a rollup window in it, made again when a reset destroyed it; the pages
// of the material editor and of the render effects dialog live in one each.
class HostRollupPanel {
public:
    explicit HostRollupPanel(const wchar_t* title) : title(title) {}
    IRollupWindow* Rollup() { return HostRollup(frame, rollupWindow, title); }
    HWND Window() {
        Rollup();
        return frame;
    }
    HWND AddPage(HINSTANCE hInst, LPCWSTR dlgTemplate, DLGPROC dlgProc, LPCWSTR pageTitle,
                 LPARAM param, DWORD flags, int category) {
        IRollupWindow* r = Rollup();
        const int index =
            r ? r->AppendRollup(hInst, dlgTemplate, dlgProc, pageTitle, param, flags, category)
              : -1;
        return index < 0 ? nullptr : r->GetPanelDlg(index);
    }
    void DeletePage(HWND page) {
        if (IRollupWindow* r = Rollup()) r->DeleteRollup(r->GetPanelIndex(page), 1);
    }

private:
    const wchar_t* title;
    HWND frame = nullptr;
    HWND rollupWindow = nullptr;
};

class MaterialEditor final : public IMtlParams {
public:
    void MtlChanged() override { ++changed; }
    HWND MtlEditorWindow() override { return panel.Window(); }
    IRollupWindow* GetMtlEditorRollup() override { return panel.Rollup(); }
    HWND AddRollupPage(HINSTANCE hInst, LPCWSTR dlgTemplate, DLGPROC dlgProc, LPCWSTR title,
                       LPARAM param, DWORD flags, int category) override {
        return panel.AddPage(hInst, dlgTemplate, dlgProc, title, param, flags, category);
    }
    void DeleteRollupPage(HWND page) override { panel.DeletePage(page); }
    TimeValue GetTime() override { return GetCOREInterface()->GetTime(); }

    int changed = 0;

private:
    HostRollupPanel panel{L"Material Editor"};
};

MaterialEditor& Editor() {
    static MaterialEditor editor;
    return editor;
}

class RenderEffectsDialog final : public IRendParams {
public:
    TimeValue GetTime() override { return GetCOREInterface()->GetTime(); }
    HWND GetDialogWindow() override { return panel.Window(); }
    IRollupWindow* GetIRollup() override { return panel.Rollup(); }
    HWND AddRollupPage(HINSTANCE hInst, LPCWSTR dlgTemplate, DLGPROC dlgProc, LPCWSTR title,
                       LPARAM param, DWORD flags, int category) override {
        return panel.AddPage(hInst, dlgTemplate, dlgProc, title, param, flags, category);
    }
    void DeleteRollupPage(HWND page) override { panel.DeletePage(page); }

private:
    HostRollupPanel panel{L"Effects"};
};

RenderEffectsDialog& EffectsDialog() {
    static RenderEffectsDialog dialog;
    return dialog;
}

ParamMap2* Register(std::unique_ptr<ParamMap2> map) {
    Maps().push_back(std::move(map));
    return Maps().back().get();
}

void Unregister(ParamMap2* map) {
    auto& maps = Maps();
    const auto at = std::find_if(maps.begin(), maps.end(), [&](auto& m) { return m.get() == map; });
    if (at == maps.end()) return;
    std::unique_ptr<ParamMap2> owned = std::move(*at);
    maps.erase(at);
    // The procedure goes with the map (its destructor), after the window is gone.
}

// Shared by the rollout kinds: a page of `rollup`, replacing hOldRollup's page when given.
IParamMap2* CreateRolloutMap(MapKind kind, MapID mapId, IParamBlock2* pb, IRollupWindow* rollup,
                             IMtlParams* mtl, HINSTANCE hInst, LPCWSTR dlgTemplate, LPCWSTR title,
                             DWORD flags, ParamMap2UserDlgProc* proc, HWND hOldRollup,
                             int category) {
    if (!pb || !pb->GetDesc() || !rollup) return nullptr;
    const TimeValue t = GetCOREInterface()->GetTime();
    ParamMap2* map = Register(std::make_unique<ParamMap2>(kind, mapId, pb, t, proc));
    map->rollupWindow = host::AsRollupWindow(rollup)->GetHWnd();
    map->mtl = mtl;
    map->hInst = hInst;
    if (hOldRollup) {
        const int old = rollup->GetPanelIndex(hOldRollup);
        if (old >= 0) rollup->DeleteRollup(old, 1);
    }
    const int index = rollup->AppendRollup(hInst, dlgTemplate, MapDlgProc, title,
                                           reinterpret_cast<LPARAM>(static_cast<IParamMap2*>(map)),
                                           flags, category);
    if (index < 0) {
        map->proc = nullptr;  // not taken: the caller keeps its procedure
        Unregister(map);
        return nullptr;
    }
    return map;
}

IParamMap2* CreateWindowMap(MapKind kind, MapID mapId, IParamBlock2* pb, TimeValue t,
                            HINSTANCE hInst, LPCWSTR dlgTemplate, HWND hParent,
                            ParamMap2UserDlgProc* proc, bool forceChild) {
    if (!pb || !pb->GetDesc()) return nullptr;
    ParamMap2* map = Register(std::make_unique<ParamMap2>(kind, mapId, pb, t, proc));
    map->hInst = hInst;
    HWND w = CreateDialogParamW(hInst, dlgTemplate, hParent, MapDlgProc,
                                reinterpret_cast<LPARAM>(static_cast<IParamMap2*>(map)));
    if (!w) {
        map->proc = nullptr;
        Unregister(map);
        return nullptr;
    }
    if (forceChild) {
        const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
        SetWindowLongPtrW(w, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
        SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ::ShowWindow(w, SW_SHOW);
    }
    return map;
}

void DestroyMap(IParamMap2* m) {
    ParamMap2* map = FindLiveMap(m);
    if (!map) return;
    HWND w = map->hwnd;
    if (IsWindow(w) && IsWindow(map->rollupWindow)) {
        IRollupWindow* rollup = GetIRollup(map->rollupWindow);
        const int index = rollup ? rollup->GetPanelIndex(w) : -1;
        if (index >= 0) rollup->DeleteRollup(index, 1);
    }
    if (IsWindow(w)) DestroyWindow(w);
    Unregister(map);
}

}  // namespace

IParamMap2* CreateCPParamMap2(MapID mapId, IParamBlock2* pb, Interface* /*ip*/, HINSTANCE hInst,
                              LPCWSTR dlgTemplate, LPCWSTR title, DWORD flags,
                              ParamMap2UserDlgProc* proc, HWND hOldRollup, int category) {
    return CreateRolloutMap(MapKind::CommandPanel, mapId, pb, host::CommandPanelRollup(), nullptr,
                            hInst, dlgTemplate, title, flags, proc, hOldRollup, category);
}

void DestroyCPParamMap2(IParamMap2* map) {
    DestroyMap(map);
}

IParamMap2* CreateMParamMap2(MapID mapId, IParamBlock2* pb, IMtlParams* ip, HINSTANCE hInst,
                             LPCWSTR dlgTemplate, LPCWSTR title, DWORD flags,
                             ParamMap2UserDlgProc* proc, HWND hOldRollup, int category) {
    if (!ip) ip = &Editor();
    return CreateRolloutMap(MapKind::Material, mapId, pb, ip->GetMtlEditorRollup(), ip, hInst,
                            dlgTemplate, title, flags, proc, hOldRollup, category);
}

void DestroyMParamMap2(IParamMap2* map) {
    DestroyMap(map);
}

IParamMap2* CreateRParamMap2(MapID mapId, IParamBlock2* pb, IRendParams* ip, HINSTANCE hInst,
                             LPCWSTR dlgTemplate, LPCWSTR title, DWORD flags,
                             ParamMap2UserDlgProc* proc, HWND hOldRollup, int category) {
    if (!ip) ip = &EffectsDialog();
    return CreateRolloutMap(MapKind::Render, mapId, pb, ip->GetIRollup(), nullptr, hInst,
                            dlgTemplate, title, flags, proc, hOldRollup, category);
}

void DestroyRParamMap2(IParamMap2* map) {
    DestroyMap(map);
}

IParamMap2* CreateModelessParamMap2(MapID mapId, IParamBlock2* pb, TimeValue t, HINSTANCE hInst,
                                    LPCWSTR dlgTemplate, HWND hParent, ParamMap2UserDlgProc* proc) {
    return CreateWindowMap(MapKind::Modeless, mapId, pb, t, hInst, dlgTemplate, hParent, proc,
                           false);
}

void DestroyModelessParamMap2(IParamMap2* map) {
    DestroyMap(map);
}

IParamMap2* CreateChildCPParamMap2(MapID mapId, IParamBlock2* pb, Interface* /*ip*/,
                                   HINSTANCE hInst, HWND hParent, LPCWSTR dlgTemplate,
                                   LPCWSTR /*title*/, ParamMap2UserDlgProc* proc) {
    if (!IsWindow(hParent)) return nullptr;
    return CreateWindowMap(MapKind::Child, mapId, pb, GetCOREInterface()->GetTime(), hInst,
                           dlgTemplate, hParent, proc, true);
}

void DestroyChildCPParamMap2(IParamMap2* map) {
    DestroyMap(map);
}

IParamMap2* CreateChildMParamMap2(MapID mapId, IParamBlock2* pb, IMtlParams* ip, HINSTANCE hInst,
                                  HWND hParent, LPCWSTR dlgTemplate, LPCWSTR /*title*/,
                                  ParamMap2UserDlgProc* proc) {
    if (!IsWindow(hParent)) return nullptr;
    const TimeValue t = ip ? ip->GetTime() : GetCOREInterface()->GetTime();
    IParamMap2* map =
        CreateWindowMap(MapKind::Child, mapId, pb, t, hInst, dlgTemplate, hParent, proc, true);
    if (ParamMap2* m = FindLiveMap(map)) m->mtl = ip;
    return map;
}

void DestroyChildMParamMap2(IParamMap2* map) {
    DestroyMap(map);
}

IParamMap2* CreateChildRParamMap2(MapID mapId, IParamBlock2* pb, IRendParams* ip, HINSTANCE hInst,
                                  HWND hParent, LPCWSTR dlgTemplate, LPCWSTR /*title*/,
                                  ParamMap2UserDlgProc* proc) {
    if (!IsWindow(hParent)) return nullptr;
    const TimeValue t = ip ? ip->GetTime() : GetCOREInterface()->GetTime();
    return CreateWindowMap(MapKind::Child, mapId, pb, t, hInst, dlgTemplate, hParent, proc, true);
}

void DestroyChildRParamMap2(IParamMap2* map) {
    DestroyMap(map);
}

INT_PTR CreateModalParamMap2(MapID mapId, IParamBlock2* pb, TimeValue t, HINSTANCE hInst,
                             LPCWSTR dlgTemplate, HWND hParent, ParamMap2UserDlgProc* proc) {
    if (!pb || !pb->GetDesc()) return -1;
    ParamMap2* map = Register(std::make_unique<ParamMap2>(MapKind::Modal, mapId, pb, t, proc));
    map->hInst = hInst;
    INT_PTR result = -1;
    try {
        result = DialogBoxParamW(hInst, dlgTemplate, hParent, MapDlgProc,
                                 reinterpret_cast<LPARAM>(static_cast<IParamMap2*>(map)));
    } catch (...) {
        Unregister(map);
        throw;
    }
    Unregister(map);
    return result;
}

namespace host {

std::vector<IParamMap2*> LiveParamMaps() {
    std::vector<IParamMap2*> out;
    for (auto& m : Maps())
        out.push_back(m.get());
    return out;
}

IParamMap2* FindParamMap(HWND window) {
    return FindByWindow(window);
}

IRollupWindow* CommandPanelRollup() {
    static HWND frame = nullptr;
    static HWND rollup = nullptr;
    return HostRollup(frame, rollup, L"Command Panel");
}

IMtlParams* MaterialEditorParams() {
    return &Editor();
}

int MtlChangedCount() {
    return Editor().changed;
}

IRendParams* RenderEffectsParams() {
    return &EffectsDialog();
}

void ResetParamMaps() {
    while (!Maps().empty())
        DestroyMap(Maps().back().get());
    Editor().changed = 0;
}

}  // namespace host
