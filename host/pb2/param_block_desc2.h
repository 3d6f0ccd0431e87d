#pragma once
// Parameter-block descriptors: the static description of one block of a class (its
// parameters, defaults, ranges and controls). A plug-in declares them as module globals in
// the SDK's form: the block's id, internal name, local-name string, class descriptor and
// flags, then what the flags ask for (P_VERSION: the version; P_AUTO_CONSTRUCT: the owner's
// reference number; P_AUTO_UI: the rollout), then per parameter its id, internal name, type,
// table size (tables only), flags and local-name string, tagged options and p_end, and a
// closing p_end:
//
//   static ParamBlockDesc2 mainDesc(
//       0, L"main", 0, nullptr, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
//       9147, 13001, 0, 0, nullptr,                              // the rollout
//       0, L"name", TYPE_STRING, 0, 1210, p_default, L"New Lineset",
//           p_ui, TYPE_EDITBOX, 1044, p_end,
//       8, L"ID", TYPE_INT, 0, 1216, p_default, 1, p_range, 1, 8,
//           p_ui, TYPE_SPINNER, EDITTYPE_INT, 1059, 1060, 1.0f, p_end,
//       p_end);
//
// The arguments after the flags pass as C varargs: floats arrive as double, ints as int,
// Point3 and Color by value, texts as const wchar_t*; each option is read by the
// parameter's type. A malformed declaration (an unknown tag, a missing p_end, a parameter
// id twice, an option the type cannot take) throws std::invalid_argument naming the block
// and the parameter; the declaration is never read past its last argument.
//
// A descriptor built with a class descriptor registers itself there at once; one built
// without is registered by SetClassDesc, in binding order.

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "host/base/geom.h"
#include "host/pb2/param_types.h"
#include "host/ui/spinner_control.h"

class ClassDesc2;
class IParamMap2;
class PBAccessor;
class PBValidator;
class ParamMap2UserDlgProc;

// Tags of the options of a parameter in a declaration. The numbers are the stand-in's own;
// they are negative, so a parameter id read where a tag belongs shows a missing p_end.
enum ParamTags : int {
    p_end = -1,
    p_default = -2,      // the default: a value of the parameter's type
    p_ms_default = -3,   // the default reported to scripting, when not the default
    p_range = -4,        // low and high, of the parameter's type (ints or floats)
    p_ui = -5,           // [map id with P_MULTIMAP,] a control type and its arguments
    p_validator = -6,    // PBValidator*
    p_accessor = -7,     // PBAccessor*
    p_refno = -8,        // with P_OWNERS_REF: the owner's reference holding the value
    p_subtexno = -9,     // with P_OWNERS_REF: the sub-map number
    p_submtlno = -10,    // with P_OWNERS_REF: the sub-material number
    p_caption = -11,     // file buttons: the dialog caption's string id
    p_file_types = -12,  // file buttons: the string id of "description|pattern|" pairs
};

// Controls p_ui binds a parameter to, with what follows the control type:
//   TYPE_SPINNER        an EDITTYPE_, then an edit and a spinner id per entry, then the
//                       scale (a float)
//   TYPE_RADIO          the count of buttons, then their ids in value order
//   the others          one control id per entry (a table's entries each have one)
enum ControlType2 : int {
    TYPE_SPINNER = 0,
    TYPE_RADIO = 1,
    TYPE_SINGLECHEKBOX = 2,
    TYPE_COLORSWATCH = 3,
    TYPE_EDITBOX = 4,
    TYPE_PICKNODEBUTTON = 5,
    TYPE_TEXMAPBUTTON = 6,
    TYPE_MTLBUTTON = 7,
    TYPE_FILEOPENBUTTON = 8,
    TYPE_FILESAVEBUTTON = 9,
};

// Block flags the declaration reads further arguments for (beside P_AUTO_CONSTRUCT and
// P_AUTO_UI of param_types.h).
constexpr int P_VERSION = 0x1000;      // a version follows the flags
constexpr int P_HASCATEGORY = 0x2000;  // the rollout's category follows its rollup flags

namespace host {

// How many arguments follow a declaration's block flags, so the reader never reads past
// them.
struct DeclArgCount {
    std::size_t count = 0;
};

// One rollout of a block with P_AUTO_UI, as declared.
struct RolloutSpec {
    MapID mapId = 0;
    int dialogId = 0;
    int titleId = 0;
    int testFlags = 0;
    int rollupFlags = 0;
    int category = 0;
    ParamMap2UserDlgProc* dlgProc = nullptr;  // borrowed
};

}  // namespace host

// A default as written in a declaration; the descriptor converts it to the parameter's
// type (an int default of a float parameter becomes a float, and so on).
class ParamDefault {
public:
    enum class Kind : int { None = 0, Number = 1, Point = 2, Text = 3 };

    ParamDefault() = default;
    ParamDefault(int v) : kind(Kind::Number), number(v) {}
    ParamDefault(bool v) : kind(Kind::Number), number(v ? 1 : 0) {}
    ParamDefault(float v) : kind(Kind::Number), number(v) {}
    ParamDefault(double v) : kind(Kind::Number), number(v) {}
    ParamDefault(const Point3& v) : kind(Kind::Point), point(v) {}
    ParamDefault(const Color& v) : kind(Kind::Point), point(v) {}
    ParamDefault(const wchar_t* v) : kind(Kind::Text), text(v) {}

    Kind kind = Kind::None;
    double number = 0.0;
    Point3 point;
    const wchar_t* text = nullptr;
};

// Limits of a numeric parameter, for its spinner; values set in code are not clamped.
// low == high means no range.
struct ParamRange {
    double low = 0.0;
    double high = 0.0;
    bool operator==(const ParamRange&) const = default;
};

enum class ParamControl : int {
    None = 0,  // no automatic control; the rollout's procedure drives it
    IntSpinner = 1,
    FloatSpinner = 2,
    WorldSpinner = 3,
    CheckBox = 4,
    ColorSwatch = 5,
    EditBox = 6,
    FileOpenButton = 7,
    FileSaveButton = 8,
    NodePickButton = 9,
    MapButton = 10,
    MtlButton = 11,
    CheckBoxPerEntry = 12,  // one check box per table entry, ids in entry order
    RadioButtons = 13,      // an int: the index of the checked button, ids in value order
};

// The control a parameter map binds the parameter to.
struct ParamUi {
    ParamControl control = ParamControl::None;
    std::vector<int> ids{};  // spinners: edit, spinner; others: the control(s)
    float scale = 0.0f;      // spinner step
    int fileTypesId = 0;     // file buttons: string of "description|pattern|" pairs
    int captionId = 0;       // file buttons: dialog caption string
    MapID mapId = 0;         // the parameter map showing the control (P_MULTIMAP)
};

// One parameter. The first group is written in declarations; def, scriptDef and resetDef
// are filled by the descriptor.
struct ParamDef {
    ParamID id = -1;
    const wchar_t* internalName = L"";  // borrowed; may be replaced at run time
    ParamType2 type = TYPE_FLOAT;
    int flags = 0;
    int ownerRefNo = -1;  // with P_OWNERS_REF: the owner's reference holding the value
    int subNo = -1;       // with P_OWNERS_REF: the sub-map or sub-material number
    int tableSize = 0;    // tables: entries a new block starts with
    ParamDefault defaultValue{};
    ParamRange range{};
    ParamUi ui{};
    int labelId = 0;                   // label string id
    PBAccessor* accessor = nullptr;    // borrowed
    PBValidator* validator = nullptr;  // borrowed; null takes every value of the type

    PB2Value def{};        // the current default
    PB2Value scriptDef{};  // the default reported to scripting
    PB2Value resetDef{};   // the default a reset returns to
};

// The block-wide part of a declaration.
struct BlockDef {
    BlockID id = 0;
    const wchar_t* internalName = L"";
    int localNameId = 0;
    ClassDesc2* classDesc = nullptr;
    int flags = 0;
    int refNo = 0;     // the owner's reference number that holds the block
    int dialogId = 0;  // rollout dialog template; 0 for none
    int titleId = 0;   // rollout title string; 0 for none
};

class ParamBlockDesc2 {
public:
    // Throws std::invalid_argument for a parameter id declared twice.
    ParamBlockDesc2(const BlockDef& block, std::initializer_list<ParamDef> params = {});
    // The SDK's declaration (see the top of this file).
    template <typename... Rest>
    ParamBlockDesc2(BlockID id, const wchar_t* int_name, int local_name, ClassDesc2* cd, int flags,
                    Rest... declArgs)
        : ParamBlockDesc2(host::DeclArgCount{sizeof...(Rest)}, id, int_name, local_name, cd, flags,
                          declArgs...) {}
    ParamBlockDesc2(const ParamBlockDesc2&) = delete;
    ParamBlockDesc2& operator=(const ParamBlockDesc2&) = delete;
    // Leaves the class descriptor's list.
    virtual ~ParamBlockDesc2();

    BlockID ID() const { return block.id; }
    const wchar_t* InternalName() const { return block.internalName; }
    int LocalNameId() const { return block.localNameId; }
    int Flags() const { return block.flags; }
    bool HasFlag(int flag) const { return (block.flags & flag) != 0; }
    int RefNo() const { return block.refNo; }
    // The rollout's resource ids, rewritten in place when the plug-in maps them to its
    // user-interface language.
    int DialogId() const { return block.dialogId; }
    void SetDialogId(int id) { block.dialogId = id; }
    int TitleId() const { return block.titleId; }
    void SetTitleId(int id) { block.titleId = id; }

    ClassDesc2* GetClassDesc() const { return block.classDesc; }
    // Binds the descriptor to a class descriptor and registers it there; moves it from a
    // previous one. Null unbinds.
    void SetClassDesc(ClassDesc2* cd);

    // Parameters in declaration order.
    int Count() const { return static_cast<int>(params.size()); }
    // Null when out of range or unknown. Inline: blocks find their parameters' definitions
    // through it on every walk over their references.
    ParamDef* GetParamDefByIndex(int i) {
        return i >= 0 && i < Count() ? &params[static_cast<std::size_t>(i)] : nullptr;
    }
    const ParamDef* GetParamDefByIndex(int i) const {
        return i >= 0 && i < Count() ? &params[static_cast<std::size_t>(i)] : nullptr;
    }
    ParamDef* GetParamDef(ParamID id);
    const ParamDef* GetParamDef(ParamID id) const;
    int IDtoIndex(ParamID id) const;  // -1 when unknown
    ParamID IndextoID(int i) const;   // -1 when out of range
    // TYPE_VOID when unknown.
    ParamType2 GetParameterType(ParamID id) const;

    // Sets the default and its two further copies; false for an unknown id or a value of
    // another kind (a number for a colour, ...). Numbers convert between int and float.
    bool SetDefault(ParamID id, int v);
    bool SetDefault(ParamID id, float v);
    bool SetDefault(ParamID id, double v) { return SetDefault(id, static_cast<float>(v)); }
    bool SetDefault(ParamID id, const Point3& v);
    bool SetDefault(ParamID id, const Color& v) { return SetDefault(id, Point3(v)); }
    bool SetDefault(ParamID id, const wchar_t* v);
    // Copies the current default into the two further copies (after it was edited
    // through GetParamDef).
    bool SyncDefaultCopies(ParamID id);

    bool SetAccessor(ParamID id, PBAccessor* accessor);

    // Refreshes the controls of every parameter map on a block of this descriptor: all of
    // them, or one parameter's (tabIndex -1: every entry).
    void InvalidateUI();
    void InvalidateUI(ParamID id, int tabIndex = -1);
    // The open parameter map `id` on a block of this descriptor (the newest when several
    // are open), or null.
    IParamMap2* GetMap(MapID id = 0) const;

    // The declared version (P_VERSION), else 0.
    int Version() const { return version; }
    // The declared rollouts (P_AUTO_UI), in order.
    const std::vector<host::RolloutSpec>& Rollouts() const { return rollouts; }

private:
    ParamBlockDesc2(host::DeclArgCount args, BlockID id, const wchar_t* int_name, int local_name,
                    ClassDesc2* cd, int flags, ...);
    void CheckIds() const;

    BlockDef block;
    int version = 0;
    std::vector<host::RolloutSpec> rollouts;
    std::vector<ParamDef> params;
};
