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
    p_ui = -5,           // [map id with P_MULTIMAP,] a control type and its arguments; a
                         // block with P_MULTIMAP takes one p_ui per map the control is in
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
    int rolloutDialog = 0;
    int rolloutTitle = 0;
    int testFlags = 0;
    int rollupFlags = 0;
    int category = 0;
    ParamMap2UserDlgProc* dlgProc = nullptr;  // borrowed
};

}  // namespace host

// One parameter as its descriptor holds it (GetParamDef), filled from the declaration.
struct ParamDef {
    ParamID ID = -1;
    const wchar_t* int_name = L"";  // borrowed; may be replaced at run time
    ParamType2 type = TYPE_FLOAT;
    int flags = 0;
    int local_name = 0;  // the label's string id
    PB2Value def{};      // the current default
    PB2Value ms_def{};   // the default reported to scripting
    PB2Value cur_def{};  // the default a reset returns to
    // The limits of a number, in its type's field (i, or f in the displayed unit: a
    // percentage's in percent); equal limits mean no range. Values set in code are not
    // clamped.
    PB2Value range_low{};
    PB2Value range_high{};
    PBValidator* validator = nullptr;  // borrowed; null takes every value of the type
    PBAccessor* accessor = nullptr;    // borrowed
    int tab_size = 0;                  // tables: entries a new block starts with
    int ref_no = -1;                   // with P_OWNERS_REF: the owner's reference holding the value
    int sub_no = -1;                   // with P_OWNERS_REF: the sub-map or sub-material number
    // The control p_ui binds (with P_MULTIMAP: the first one declared; the descriptor's
    // ControlIn gives each map's); there is none while ctrl_count is 0.
    ControlType2 ctrl_type = TYPE_SPINNER;
    int spin_type = 0;            // a spinner's EDITTYPE_
    std::vector<int> ctrl_IDs{};  // per entry: a spinner's edit and spinner, else one id
    int ctrl_count = 0;           // the number of ctrl_IDs
    float spin_scale = 0.0f;      // a spinner's step
    int file_types = 0;           // file buttons: string of "description|pattern|" pairs
    int caption = 0;              // file buttons: dialog caption string
};

namespace host {

// One control of a parameter in one parameter map, as a p_ui declares it.
struct ParamUI {
    MapID mapId = 0;  // with P_MULTIMAP: the map p_ui names; otherwise 0
    ControlType2 ctrl_type = TYPE_SPINNER;
    int spin_type = 0;            // a spinner's EDITTYPE_
    std::vector<int> ctrl_IDs{};  // per entry: a spinner's edit and spinner, else one id
    float spin_scale = 0.0f;      // a spinner's step
    bool operator==(const ParamUI&) const = default;
};
// The definition as a map shows it: `def` with the control fields of `ui`.
ParamDef WithControl(const ParamDef& def, const ParamUI& ui);

// The control of a parameter as the stand-in's parameter maps drive it.
enum class ParamControl : int {
    None = 0,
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
ParamControl ControlOf(const ParamDef& def);

}  // namespace host

class ParamBlockDesc2 {
public:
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

    // Binds the descriptor to a class descriptor and registers it there; moves it from a
    // previous one. Null unbinds.
    void SetClassDesc(ClassDesc2* classDesc);

    // Parameters in declaration order.
    USHORT Count() { return static_cast<USHORT>(params.size()); }
    // Null when out of range or unknown. Inline: blocks find their parameters' definitions
    // through it on every walk over their references.
    ParamDef* GetParamDefByIndex(int i) {
        return i >= 0 && i < static_cast<int>(params.size()) ? &params[static_cast<std::size_t>(i)]
                                                             : nullptr;
    }
    const ParamDef* GetParamDefByIndex(int i) const {
        return i >= 0 && i < static_cast<int>(params.size()) ? &params[static_cast<std::size_t>(i)]
                                                             : nullptr;
    }
    ParamDef* GetParamDef(ParamID id);
    const ParamDef* GetParamDef(ParamID id) const;
    int IDtoIndex(ParamID id) const;  // -1 when unknown
    ParamID IndextoID(int i) const;   // -1 when out of range
    // TYPE_VOID when unknown.
    ParamType2 GetParameterType(ParamID id) const;

    // Changes options of a declared parameter after the declaration: tagged options as
    // the declaration gives them (p_default, p_range, p_accessor, ...) up to p_end, which
    // must close the list (the arguments are read up to it). A p_default sets the default
    // and its two further copies. An unknown id or a malformed option list throws
    // std::invalid_argument and leaves the parameter as it was.
    void ParamOption(ParamID id, int option_tag, ...);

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
    // The control a parameter shows in parameter map `map`, or null. In a block with
    // P_MULTIMAP a parameter shows only in the maps its p_ui options name; in any other
    // block its one control shows in whichever map the block is given to.
    const host::ParamUI* ControlIn(ParamID param, MapID map) const;

    // The block as declared. The rollout's ids are rewritten in place when the plug-in
    // maps them to its user-interface language.
    BlockID ID = 0;
    const wchar_t* int_name = L"";  // borrowed
    int local_name = 0;             // the block's name string id
    // Rebinding goes through SetClassDesc, which keeps the class descriptor's list.
    ClassDesc2* cd = nullptr;
    int flags = 0;
    int version = 0;       // P_VERSION's version, else 0
    int ref_no = 0;        // the owner's reference number that holds the block
    int dlg_template = 0;  // the rollout's dialog; 0 for none
    int title = 0;         // the rollout's title; 0 for none

private:
    ParamBlockDesc2(host::DeclArgCount args, BlockID blockId, const wchar_t* internalName,
                    int localName, ClassDesc2* classDesc, int blockFlags, ...);
    std::vector<host::RolloutSpec> rollouts;
    std::vector<ParamDef> params;
    std::vector<std::vector<host::ParamUI>> controls;  // by parameter index, in declaration order
};
