#include "host/pb2/param_block_desc2.h"

#include "host/pb2/param_map2_internal.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "host/base/strings.h"
#include "host/plugin/class_desc.h"

namespace {

struct ThreeFloats {
    float x, y, z;
};
static_assert(sizeof(ThreeFloats) == sizeof(Point3) && sizeof(ThreeFloats) == sizeof(Color));
static_assert(std::is_trivially_copyable_v<Point3> && std::is_trivially_copyable_v<Color>);

// Reads a declaration's arguments in order, never past the last one, and names the block
// and the parameter being read in every error.
class DeclReader {
public:
    DeclReader(va_list source, std::size_t count, const wchar_t* blockName) : left(count) {
        va_copy(args, source);
        block = host::ToUtf8(blockName ? blockName : L"");
    }
    DeclReader(const DeclReader&) = delete;
    DeclReader& operator=(const DeclReader&) = delete;
    ~DeclReader() { va_end(args); }

    void SetParam(const ParamDef* p) { param = p; }

    [[noreturn]] void Fail(const std::string& what) const {
        std::string where = "block \"" + block + "\"";
        if (param)
            where += ", parameter " + std::to_string(param->ID) + " (\"" +
                     host::ToUtf8(param->int_name ? param->int_name : L"") + "\")";
        throw std::invalid_argument(where + ": " + what);
    }

    int Int(const char* what) {
        Take(what);
        return va_arg(args, int);
    }
    double Double(const char* what) {
        Take(what);
        return va_arg(args, double);
    }
    const wchar_t* Text(const char* what) {
        Take(what);
        return va_arg(args, const wchar_t*);
    }
    // A Point3 or a Color as the caller passed it: va_arg takes only plain types, and both
    // are passed as their three floats.
    Point3 Point(const char* what) {
        Take(what);
        const ThreeFloats v = va_arg(args, ThreeFloats);
        return Point3(v.x, v.y, v.z);
    }
    Color Colour(const char* what) {
        Take(what);
        const ThreeFloats v = va_arg(args, ThreeFloats);
        return Color(v.x, v.y, v.z);
    }
    template <typename T>
    T* Pointer(const char* what) {
        Take(what);
        return va_arg(args, T*);
    }
    std::size_t Left() const { return left; }

private:
    void Take(const char* what) {
        if (left == 0)
            Fail(std::string("the declaration ends before ") + what + " (a missing p_end?)");
        --left;
    }

    va_list args;
    std::size_t left;
    std::string block;
    const ParamDef* param = nullptr;
};

// A value of the parameter's type: the default or a range limit.
PB2Value ReadValue(DeclReader& in, ParamType2 type, const char* what) {
    PB2Value v;
    const ParamType2 base = BaseType(type);
    if (IsIntType(base)) {
        v.i = in.Int(what);
    } else if (IsFloatType(base)) {
        v.f = static_cast<float>(in.Double(what));
    } else if (base == TYPE_POINT3) {
        v.p = in.Point(what);
    } else if (base == TYPE_RGBA) {
        v.p = Point3(in.Colour(what));
    } else if (IsStringType(base)) {
        // Borrowed from the declaration, as its names are.
        v.s = const_cast<MCHAR*>(in.Text(what));
    } else {
        in.Fail(std::string(what) + " given for a type that takes none");
    }
    return v;
}

// The control of p_ui and its ids: one group per entry (a table's fixed entries each have
// theirs).
host::ParamUI ReadControl(DeclReader& in, const ParamDef& p, MapID mapId) {
    host::ParamUI ui;
    ui.mapId = mapId;
    const int control = in.Int("the control type of p_ui");
    const int entries = IsTabType(p.type) ? std::max(1, p.tab_size) : 1;
    auto readIds = [&](int perEntry) {
        for (int k = 0; k < entries * perEntry; ++k)
            ui.ctrl_IDs.push_back(in.Int("a control id"));
    };
    switch (control) {
        case TYPE_SPINNER:
            ui.spin_type = in.Int("the edit type of a spinner");
            if (ui.spin_type < EDITTYPE_INT || ui.spin_type > EDITTYPE_POS_UNIVERSE)
                in.Fail("unknown spinner edit type " + std::to_string(ui.spin_type));
            readIds(2);
            ui.spin_scale = static_cast<float>(in.Double("the scale of a spinner"));
            break;
        case TYPE_RADIO: {
            const int count = in.Int("the button count of TYPE_RADIO");
            if (count < 1 || count > 64)
                in.Fail("TYPE_RADIO takes 1 to 64 buttons, not " + std::to_string(count));
            for (int k = 0; k < count; ++k)
                ui.ctrl_IDs.push_back(in.Int("a radio button id"));
            break;
        }
        case TYPE_SINGLECHEKBOX:
        case TYPE_COLORSWATCH:
        case TYPE_EDITBOX:
        case TYPE_PICKNODEBUTTON:
        case TYPE_TEXMAPBUTTON:
        case TYPE_MTLBUTTON:
        case TYPE_FILEOPENBUTTON:
        case TYPE_FILESAVEBUTTON:
            readIds(1);
            break;
        default:
            in.Fail("unknown control type " + std::to_string(control));
    }
    ui.ctrl_type = static_cast<ControlType2>(control);
    return ui;
}

// Adds a p_ui's control to a parameter's list. A declaration gives each map one control (a
// second would leave the map two sets of ids for one value); a later ParamOption replaces
// the control of its map.
void PutControl(DeclReader& in, std::vector<host::ParamUI>& uis, host::ParamUI ui, bool replace) {
    const auto same = std::find_if(uis.begin(), uis.end(),
                                   [&](const host::ParamUI& u) { return u.mapId == ui.mapId; });
    if (same == uis.end()) {
        uis.push_back(std::move(ui));
    } else if (replace) {
        *same = std::move(ui);
    } else {
        in.Fail("p_ui given twice for parameter map " + std::to_string(ui.mapId));
    }
}

// A parameter's tagged options through their p_end, into `p`. `msDefault` tells whether
// a p_ms_default was read already, which a later p_default then keeps.
void ReadOptions(DeclReader& in, ParamDef& p, bool multimap, std::vector<host::ParamUI>& uis,
                 bool replaceControls, bool& msDefault, int tag) {
    for (;; tag = in.Int("the next option or p_end")) {
        if (tag == p_end) break;
        switch (tag) {
            case p_default:
                p.def = ReadValue(in, p.type, "p_default");
                p.cur_def = p.def;
                if (!msDefault) p.ms_def = p.def;
                break;
            case p_ms_default:
                p.ms_def = ReadValue(in, p.type, "p_ms_default");
                msDefault = true;
                break;
            case p_range:
                if (!IsIntType(p.type) && !IsFloatType(p.type))
                    in.Fail("p_range given for a type that is not a number");
                p.range_low = ReadValue(in, p.type, "the low end of p_range");
                p.range_high = ReadValue(in, p.type, "the high end of p_range");
                break;
            case p_ui: {
                const MapID mapId =
                    multimap ? static_cast<MapID>(in.Int("the map id of p_ui")) : MapID(0);
                PutControl(in, uis, ReadControl(in, p, mapId), replaceControls);
                break;
            }
            case p_validator:
                p.validator = in.Pointer<PBValidator>("the validator");
                break;
            case p_accessor:
                p.accessor = in.Pointer<PBAccessor>("the accessor");
                break;
            case p_refno:
                p.ref_no = in.Int("the reference number");
                break;
            case p_subtexno:
            case p_submtlno:
                p.sub_no = in.Int("the sub-map or sub-material number");
                break;
            case p_caption:
                p.caption = in.Int("the caption's string id");
                break;
            case p_file_types:
                p.file_types = in.Int("the file types' string id");
                break;
            default:
                if (tag >= 0)
                    in.Fail("option expected, found " + std::to_string(tag) +
                            " (a missing p_end?)");
                in.Fail("unknown tag " + std::to_string(tag));
        }
    }
    // The definition's own control fields hold the first control declared.
    if (!uis.empty()) p = host::WithControl(p, uis.front());
}

// One parameter from its id on, through its p_end.
ParamDef ReadParam(DeclReader& in, int id, bool multimap, std::vector<host::ParamUI>& uis) {
    ParamDef p;
    p.ID = static_cast<ParamID>(id);
    in.SetParam(&p);
    p.int_name = in.Text("the internal name");
    if (!p.int_name) in.Fail("the internal name is null");
    p.type = static_cast<ParamType2>(in.Int("the type"));
    if (IsTabType(p.type)) {
        p.tab_size = in.Int("the table size");
        if (p.tab_size < 0) in.Fail("a negative table size");
    }
    p.flags = in.Int("the parameter flags");
    p.local_name = in.Int("the local name's string id");
    bool msDefault = false;
    ReadOptions(in, p, multimap, uis, false, msDefault, in.Int("the next option or p_end"));
    in.SetParam(nullptr);
    return p;
}

}  // namespace

ParamBlockDesc2::ParamBlockDesc2(host::DeclArgCount args, BlockID blockId,
                                 const wchar_t* internalName, int localName, ClassDesc2* classDesc,
                                 int blockFlags, ...)
    : ID(blockId),
      int_name(internalName ? internalName : L""),
      local_name(localName),
      flags(blockFlags) {
    va_list list;
    va_start(list, blockFlags);
    try {
        DeclReader in(list, args.count, int_name);
        if ((flags & P_VERSION) != 0) version = in.Int("the version");
        if ((flags & P_AUTO_CONSTRUCT) != 0) ref_no = in.Int("the reference number");
        if ((flags & P_AUTO_UI) != 0) {
            const bool multimap = (flags & P_MULTIMAP) != 0;
            const int maps = multimap ? in.Int("the count of parameter maps") : 1;
            if (maps < 1 || maps > 64)
                in.Fail("a block takes 1 to 64 parameter maps, not " + std::to_string(maps));
            for (int k = 0; k < maps; ++k) {
                host::RolloutSpec r;
                if (multimap) r.mapId = static_cast<MapID>(in.Int("a map id"));
                r.rolloutDialog = in.Int("the rollout's dialog id");
                r.rolloutTitle = in.Int("the rollout's title string id");
                r.testFlags = in.Int("the rollout's test flags");
                r.rollupFlags = in.Int("the rollout's rollup flags");
                if ((flags & P_HASCATEGORY) != 0) r.category = in.Int("the rollout's category");
                r.dlgProc = in.Pointer<ParamMap2UserDlgProc>("the rollout's dialog procedure");
                rollouts.push_back(r);
            }
            dlg_template = rollouts.front().rolloutDialog;
            title = rollouts.front().rolloutTitle;
        }
        for (;;) {
            const int paramId = in.Int("the next parameter or the closing p_end");
            if (paramId == p_end) break;
            if (paramId < 0 || paramId > SHRT_MAX)
                in.Fail("a parameter id or p_end expected, found " + std::to_string(paramId));
            if (IDtoIndex(static_cast<ParamID>(paramId)) >= 0)
                in.Fail("parameter id " + std::to_string(paramId) + " declared twice");
            std::vector<host::ParamUI> uis;
            params.push_back(ReadParam(in, paramId, (flags & P_MULTIMAP) != 0, uis));
            controls.push_back(std::move(uis));
        }
        if (in.Left() != 0)
            in.Fail(std::to_string(in.Left()) + " arguments follow the closing p_end");
    } catch (...) {
        va_end(list);
        throw;
    }
    va_end(list);
    SetClassDesc(classDesc);
}

void ParamBlockDesc2::ParamOption(ParamID id, int option_tag, ...) {
    va_list list;
    va_start(list, option_tag);
    try {
        // The options are read into a copy, so a malformed list changes nothing. A plain
        // variadic call carries no count: the list is read up to its p_end.
        DeclReader in(list, std::numeric_limits<std::size_t>::max(), int_name);
        const int index = IDtoIndex(id);
        if (index < 0) in.Fail("ParamOption names unknown parameter id " + std::to_string(id));
        ParamDef p = params[static_cast<std::size_t>(index)];
        std::vector<host::ParamUI> uis = controls[static_cast<std::size_t>(index)];
        bool msDefault = false;
        in.SetParam(&p);
        ReadOptions(in, p, (flags & P_MULTIMAP) != 0, uis, true, msDefault, option_tag);
        in.SetParam(nullptr);
        params[static_cast<std::size_t>(index)] = std::move(p);
        controls[static_cast<std::size_t>(index)] = std::move(uis);
    } catch (...) {
        va_end(list);
        throw;
    }
    va_end(list);
}

const host::ParamUI* ParamBlockDesc2::ControlIn(ParamID param, MapID map) const {
    const int i = IDtoIndex(param);
    if (i < 0) return nullptr;
    const std::vector<host::ParamUI>& uis = controls[static_cast<std::size_t>(i)];
    if ((flags & P_MULTIMAP) == 0) return uis.empty() ? nullptr : &uis.front();
    const auto at = std::find_if(uis.begin(), uis.end(),
                                 [&](const host::ParamUI& u) { return u.mapId == map; });
    return at == uis.end() ? nullptr : &*at;
}

ParamBlockDesc2::~ParamBlockDesc2() {
    SetClassDesc(nullptr);
}

void ParamBlockDesc2::SetClassDesc(ClassDesc2* classDesc) {
    if (cd == classDesc) {
        if (classDesc) classDesc->AddParamBlockDesc(this);  // listed once
        return;
    }
    if (cd) cd->RemoveParamBlockDesc(this);
    cd = classDesc;
    if (classDesc) classDesc->AddParamBlockDesc(this);
}

ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) {
    return GetParamDefByIndex(IDtoIndex(id));
}

const ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) const {
    return GetParamDefByIndex(IDtoIndex(id));
}

int ParamBlockDesc2::IDtoIndex(ParamID id) const {
    for (std::size_t k = 0; k < params.size(); ++k)
        if (params[k].ID == id) return static_cast<int>(k);
    return -1;
}

ParamID ParamBlockDesc2::IndextoID(int i) const {
    const ParamDef* p = GetParamDefByIndex(i);
    return p ? p->ID : ParamID(-1);
}

ParamType2 ParamBlockDesc2::GetParameterType(ParamID id) const {
    const ParamDef* p = GetParamDef(id);
    return p ? p->type : TYPE_VOID;
}

void ParamBlockDesc2::InvalidateUI() {
    host::pb2_internal::InvalidateDescUI(this, -1, -1);
}

void ParamBlockDesc2::InvalidateUI(ParamID id, int tabIndex) {
    host::pb2_internal::InvalidateDescUI(this, id, tabIndex);
}

IParamMap2* ParamBlockDesc2::GetMap(MapID id) const {
    return host::pb2_internal::MapOfDesc(this, id);
}

namespace host {

ParamDef WithControl(const ParamDef& def, const ParamUI& ui) {
    ParamDef view = def;
    view.ctrl_type = ui.ctrl_type;
    view.spin_type = ui.spin_type;
    view.ctrl_IDs = ui.ctrl_IDs;
    view.ctrl_count = static_cast<int>(ui.ctrl_IDs.size());
    view.spin_scale = ui.spin_scale;
    return view;
}

ParamControl ControlOf(const ParamDef& def) {
    if (def.ctrl_count == 0) return host::ParamControl::None;
    switch (def.ctrl_type) {
        case TYPE_SPINNER:
            if (def.spin_type == EDITTYPE_INT || def.spin_type == EDITTYPE_POS_INT)
                return host::ParamControl::IntSpinner;
            if (def.spin_type == EDITTYPE_UNIVERSE || def.spin_type == EDITTYPE_POS_UNIVERSE)
                return host::ParamControl::WorldSpinner;
            return host::ParamControl::FloatSpinner;
        case TYPE_RADIO:
            return host::ParamControl::RadioButtons;
        case TYPE_SINGLECHEKBOX:
            return IsTabType(def.type) ? host::ParamControl::CheckBoxPerEntry
                                       : host::ParamControl::CheckBox;
        case TYPE_COLORSWATCH:
            return host::ParamControl::ColorSwatch;
        case TYPE_EDITBOX:
            return host::ParamControl::EditBox;
        case TYPE_PICKNODEBUTTON:
            return host::ParamControl::NodePickButton;
        case TYPE_TEXMAPBUTTON:
            return host::ParamControl::MapButton;
        case TYPE_MTLBUTTON:
            return host::ParamControl::MtlButton;
        case TYPE_FILEOPENBUTTON:
            return host::ParamControl::FileOpenButton;
        case TYPE_FILESAVEBUTTON:
            return host::ParamControl::FileSaveButton;
    }
    return host::ParamControl::None;
}

}  // namespace host
