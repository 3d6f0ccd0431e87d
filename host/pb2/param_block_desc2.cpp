#include "host/pb2/param_block_desc2.h"

#include "host/pb2/param_map2_internal.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <stdexcept>
#include <string>

#include "host/base/strings.h"
#include "host/plugin/class_desc.h"

namespace {

// The stored form of a declared default, for the parameter's type. A default of another
// kind (a text for a number, ...) leaves the type's zero value.
PB2Value ConvertDefault(const ParamDefault& d, ParamType2 type) {
    PB2Value v;
    if (IsIntType(type) && d.kind == ParamDefault::Kind::Number) {
        v.i = static_cast<int>(d.number);
    } else if (IsFloatType(type) && d.kind == ParamDefault::Kind::Number) {
        v.f = static_cast<float>(d.number);
    } else if (IsPoint3Type(type) && d.kind == ParamDefault::Kind::Point) {
        v.p = d.point;
    } else if (IsStringType(type) && d.kind == ParamDefault::Kind::Text && d.text) {
        v.s = d.text;
    }
    return v;
}

void SetAllDefaults(ParamDef& p, const PB2Value& v) {
    p.def = v;
    p.scriptDef = v;
    p.resetDef = v;
}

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
            where += ", parameter " + std::to_string(param->id) + " (\"" +
                     host::ToUtf8(param->internalName ? param->internalName : L"") + "\")";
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
    Point3 Point(const char* what) {
        Take(what);
        return va_arg(args, Point3);
    }
    Color Colour(const char* what) {
        Take(what);
        return va_arg(args, Color);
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
        if (const wchar_t* text = in.Text(what)) v.s = text;
    } else {
        in.Fail(std::string(what) + " given for a type that takes none");
    }
    return v;
}

// The control ids of p_ui: one group per entry (a table's fixed entries each have theirs).
void ReadControl(DeclReader& in, ParamDef& p, bool multimap) {
    if (multimap) p.ui.mapId = static_cast<MapID>(in.Int("the map id of p_ui"));
    const int control = in.Int("the control type of p_ui");
    const int entries = IsTabType(p.type) ? std::max(1, p.tableSize) : 1;
    auto readIds = [&](int perEntry) {
        for (int k = 0; k < entries * perEntry; ++k)
            p.ui.ids.push_back(in.Int("a control id"));
    };
    switch (control) {
        case TYPE_SPINNER: {
            const int editType = in.Int("the edit type of a spinner");
            switch (editType) {
                case EDITTYPE_INT:
                case EDITTYPE_POS_INT:
                    p.ui.control = ParamControl::IntSpinner;
                    break;
                case EDITTYPE_FLOAT:
                case EDITTYPE_POS_FLOAT:
                    p.ui.control = ParamControl::FloatSpinner;
                    break;
                case EDITTYPE_UNIVERSE:
                case EDITTYPE_POS_UNIVERSE:
                    p.ui.control = ParamControl::WorldSpinner;
                    break;
                default:
                    in.Fail("unknown spinner edit type " + std::to_string(editType));
            }
            readIds(2);
            p.ui.scale = static_cast<float>(in.Double("the scale of a spinner"));
            break;
        }
        case TYPE_RADIO: {
            const int count = in.Int("the button count of TYPE_RADIO");
            if (count < 1 || count > 64)
                in.Fail("TYPE_RADIO takes 1 to 64 buttons, not " + std::to_string(count));
            p.ui.control = ParamControl::RadioButtons;
            for (int k = 0; k < count; ++k)
                p.ui.ids.push_back(in.Int("a radio button id"));
            break;
        }
        case TYPE_SINGLECHEKBOX:
            p.ui.control =
                IsTabType(p.type) ? ParamControl::CheckBoxPerEntry : ParamControl::CheckBox;
            readIds(1);
            break;
        case TYPE_COLORSWATCH:
            p.ui.control = ParamControl::ColorSwatch;
            readIds(1);
            break;
        case TYPE_EDITBOX:
            p.ui.control = ParamControl::EditBox;
            readIds(1);
            break;
        case TYPE_PICKNODEBUTTON:
            p.ui.control = ParamControl::NodePickButton;
            readIds(1);
            break;
        case TYPE_TEXMAPBUTTON:
            p.ui.control = ParamControl::MapButton;
            readIds(1);
            break;
        case TYPE_MTLBUTTON:
            p.ui.control = ParamControl::MtlButton;
            readIds(1);
            break;
        case TYPE_FILEOPENBUTTON:
            p.ui.control = ParamControl::FileOpenButton;
            readIds(1);
            break;
        case TYPE_FILESAVEBUTTON:
            p.ui.control = ParamControl::FileSaveButton;
            readIds(1);
            break;
        default:
            in.Fail("unknown control type " + std::to_string(control));
    }
}

// One parameter from its id on, through its p_end.
ParamDef ReadParam(DeclReader& in, int id, bool multimap) {
    ParamDef p;
    p.id = static_cast<ParamID>(id);
    in.SetParam(&p);
    p.internalName = in.Text("the internal name");
    if (!p.internalName) in.Fail("the internal name is null");
    p.type = static_cast<ParamType2>(in.Int("the type"));
    if (IsTabType(p.type)) {
        p.tableSize = in.Int("the table size");
        if (p.tableSize < 0) in.Fail("a negative table size");
    }
    p.flags = in.Int("the parameter flags");
    p.labelId = in.Int("the local name's string id");
    bool msDefault = false;
    for (;;) {
        const int tag = in.Int("the next option or p_end");
        if (tag == p_end) break;
        switch (tag) {
            case p_default:
                p.def = ReadValue(in, p.type, "p_default");
                p.resetDef = p.def;
                if (!msDefault) p.scriptDef = p.def;
                break;
            case p_ms_default:
                p.scriptDef = ReadValue(in, p.type, "p_ms_default");
                msDefault = true;
                break;
            case p_range:
                if (IsIntType(p.type)) {
                    const int low = in.Int("the low end of p_range");
                    p.range = {static_cast<double>(low),
                               static_cast<double>(in.Int("the high end of p_range"))};
                } else if (IsFloatType(p.type)) {
                    const double low = in.Double("the low end of p_range");
                    p.range = {low, in.Double("the high end of p_range")};
                } else {
                    in.Fail("p_range given for a type that is not a number");
                }
                break;
            case p_ui:
                ReadControl(in, p, multimap);
                break;
            case p_validator:
                p.validator = in.Pointer<PBValidator>("the validator");
                break;
            case p_accessor:
                p.accessor = in.Pointer<PBAccessor>("the accessor");
                break;
            case p_refno:
                p.ownerRefNo = in.Int("the reference number");
                break;
            case p_subtexno:
            case p_submtlno:
                p.subNo = in.Int("the sub-map or sub-material number");
                break;
            case p_caption:
                p.ui.captionId = in.Int("the caption's string id");
                break;
            case p_file_types:
                p.ui.fileTypesId = in.Int("the file types' string id");
                break;
            default:
                if (tag >= 0)
                    in.Fail("option expected, found " + std::to_string(tag) +
                            " (a missing p_end?)");
                in.Fail("unknown tag " + std::to_string(tag));
        }
    }
    in.SetParam(nullptr);
    return p;
}

}  // namespace

ParamBlockDesc2::ParamBlockDesc2(const BlockDef& blockDef, std::initializer_list<ParamDef> defs)
    : block(blockDef), params(defs) {
    CheckIds();
    for (ParamDef& p : params)
        SetAllDefaults(p, ConvertDefault(p.defaultValue, p.type));
    ClassDesc2* cd = block.classDesc;
    block.classDesc = nullptr;
    SetClassDesc(cd);
}

ParamBlockDesc2::ParamBlockDesc2(host::DeclArgCount args, BlockID id, const wchar_t* int_name,
                                 int local_name, ClassDesc2* cd, int flags, ...)
    : block{.id = id,
            .internalName = int_name ? int_name : L"",
            .localNameId = local_name,
            .flags = flags} {
    va_list list;
    va_start(list, flags);
    try {
        DeclReader in(list, args.count, block.internalName);
        if ((flags & P_VERSION) != 0) version = in.Int("the version");
        if ((flags & P_AUTO_CONSTRUCT) != 0) block.refNo = in.Int("the reference number");
        if ((flags & P_AUTO_UI) != 0) {
            const bool multimap = (flags & P_MULTIMAP) != 0;
            const int maps = multimap ? in.Int("the count of parameter maps") : 1;
            if (maps < 1 || maps > 64)
                in.Fail("a block takes 1 to 64 parameter maps, not " + std::to_string(maps));
            for (int k = 0; k < maps; ++k) {
                host::RolloutSpec r;
                if (multimap) r.mapId = static_cast<MapID>(in.Int("a map id"));
                r.dialogId = in.Int("the rollout's dialog id");
                r.titleId = in.Int("the rollout's title string id");
                r.testFlags = in.Int("the rollout's test flags");
                r.rollupFlags = in.Int("the rollout's rollup flags");
                if ((flags & P_HASCATEGORY) != 0) r.category = in.Int("the rollout's category");
                r.dlgProc = in.Pointer<ParamMap2UserDlgProc>("the rollout's dialog procedure");
                rollouts.push_back(r);
            }
            block.dialogId = rollouts.front().dialogId;
            block.titleId = rollouts.front().titleId;
        }
        for (;;) {
            const int id = in.Int("the next parameter or the closing p_end");
            if (id == p_end) break;
            if (id < 0 || id > SHRT_MAX)
                in.Fail("a parameter id or p_end expected, found " + std::to_string(id));
            if (IDtoIndex(static_cast<ParamID>(id)) >= 0)
                in.Fail("parameter id " + std::to_string(id) + " declared twice");
            params.push_back(ReadParam(in, id, (flags & P_MULTIMAP) != 0));
        }
        if (in.Left() != 0)
            in.Fail(std::to_string(in.Left()) + " arguments follow the closing p_end");
    } catch (...) {
        va_end(list);
        throw;
    }
    va_end(list);
    SetClassDesc(cd);
}

void ParamBlockDesc2::CheckIds() const {
    for (std::size_t k = 0; k < params.size(); ++k) {
        for (std::size_t j = 0; j < k; ++j) {
            if (params[j].id == params[k].id)
                throw std::invalid_argument(
                    "parameter id " + std::to_string(params[k].id) + " declared twice in block \"" +
                    host::ToUtf8(block.internalName ? block.internalName : L"") + "\"");
        }
    }
}

ParamBlockDesc2::~ParamBlockDesc2() {
    SetClassDesc(nullptr);
}

void ParamBlockDesc2::SetClassDesc(ClassDesc2* cd) {
    if (block.classDesc == cd) {
        if (cd) cd->AddParamBlockDesc(this);  // listed once
        return;
    }
    if (block.classDesc) block.classDesc->RemoveParamBlockDesc(this);
    block.classDesc = cd;
    if (cd) cd->AddParamBlockDesc(this);
}

ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) {
    return GetParamDefByIndex(IDtoIndex(id));
}

const ParamDef* ParamBlockDesc2::GetParamDef(ParamID id) const {
    return GetParamDefByIndex(IDtoIndex(id));
}

int ParamBlockDesc2::IDtoIndex(ParamID id) const {
    for (std::size_t k = 0; k < params.size(); ++k)
        if (params[k].id == id) return static_cast<int>(k);
    return -1;
}

ParamID ParamBlockDesc2::IndextoID(int i) const {
    const ParamDef* p = GetParamDefByIndex(i);
    return p ? p->id : ParamID(-1);
}

ParamType2 ParamBlockDesc2::GetParameterType(ParamID id) const {
    const ParamDef* p = GetParamDef(id);
    return p ? p->type : TYPE_VOID;
}

bool ParamBlockDesc2::SetDefault(ParamID id, int v) {
    ParamDef* p = GetParamDef(id);
    if (!p) return false;
    PB2Value d;
    if (IsIntType(p->type)) {
        d.i = v;
    } else if (IsFloatType(p->type)) {
        d.f = static_cast<float>(v);
    } else {
        return false;
    }
    SetAllDefaults(*p, d);
    return true;
}

bool ParamBlockDesc2::SetDefault(ParamID id, float v) {
    ParamDef* p = GetParamDef(id);
    if (!p) return false;
    PB2Value d;
    if (IsFloatType(p->type)) {
        d.f = v;
    } else if (IsIntType(p->type)) {
        d.i = static_cast<int>(v);
    } else {
        return false;
    }
    SetAllDefaults(*p, d);
    return true;
}

bool ParamBlockDesc2::SetDefault(ParamID id, const Point3& v) {
    ParamDef* p = GetParamDef(id);
    if (!p || !IsPoint3Type(p->type)) return false;
    PB2Value d;
    d.p = v;
    SetAllDefaults(*p, d);
    return true;
}

bool ParamBlockDesc2::SetDefault(ParamID id, const wchar_t* v) {
    ParamDef* p = GetParamDef(id);
    if (!p || !IsStringType(p->type)) return false;
    PB2Value d;
    if (v) d.s = v;
    SetAllDefaults(*p, d);
    return true;
}

bool ParamBlockDesc2::SyncDefaultCopies(ParamID id) {
    ParamDef* p = GetParamDef(id);
    if (!p) return false;
    p->scriptDef = p->def;
    p->resetDef = p->def;
    return true;
}

bool ParamBlockDesc2::SetAccessor(ParamID id, PBAccessor* accessor) {
    ParamDef* p = GetParamDef(id);
    if (!p) return false;
    p->accessor = accessor;
    return true;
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
