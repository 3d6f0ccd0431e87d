#pragma once
// Parameter-block descriptors: the static description of one block of a class (its
// parameters, defaults, ranges and controls). A plug-in declares them as module globals,
// compactly, with designated initialisers:
//
//   static ParamBlockDesc2 mainDesc(
//       {.id = 0, .internalName = L"main", .classDesc = nullptr,
//        .flags = P_AUTO_CONSTRUCT | P_AUTO_UI, .refNo = 0, .dialogId = 9147, .titleId = 13001},
//       {
//           {.id = 0, .internalName = L"name", .type = TYPE_STRING,
//            .defaultValue = L"New Lineset",
//            .ui = {.control = ParamControl::EditBox, .ids = {1044}}, .labelId = 1210},
//           {.id = 8, .internalName = L"ID", .type = TYPE_INT, .defaultValue = 1,
//            .range = {1, 8},
//            .ui = {.control = ParamControl::IntSpinner, .ids = {1059, 1060}, .scale = 1.0f},
//            .labelId = 1216},
//       });
//
// A descriptor built with a class descriptor registers itself there at once; one built
// without is registered by SetClassDesc, in binding order.

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "host/base/geom.h"
#include "host/pb2/param_types.h"

class ClassDesc2;
class IParamMap2;
class PBAccessor;
class PBValidator;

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

private:
    BlockDef block;
    std::vector<ParamDef> params;
};
