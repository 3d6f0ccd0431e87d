#include "line/line_settings_file.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include <icurvctl.h>
#include <imtl.h>
#include <iparamb2.h>
#include <plugapi.h>

#include "engine/half.h"
#include "frame/curve_ini.h"
#include "frame/ini_handler.h"
#include "frame/lnt4_class_desc.h"
#include "frame/mem_ini_handler.h"
#include "frame/module_seams.h"
#include "frame/param_ini.h"
#include "frame/reference_holder.h"
#include "frame/save_failure.h"
#include "frame/sub_object_editor.h"
#include "frame/text_format.h"
#include "line/lnt4_brush.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"

namespace {

// The host's curve control class, which the settings file stores by its curves.
constexpr Class_ID CurveControlClassId(0x14585773, 0x483A7DCF);

constexpr wchar_t ParamsSection[] = L"Params";
constexpr wchar_t NumInstanceKey[] = L"NumInstance";
constexpr wchar_t SClassKey[] = L"SClass_ID";
constexpr wchar_t ClassKey[] = L"Class_ID";
constexpr wchar_t NameKey[] = L"Name";
// The line set's name in its block 0: the parameter encoding writes no texts.
constexpr wchar_t LinesetNameKey[] = L"name";
// Names are read back with at most this many characters.
constexpr int NameMaxChars = 256;

// The classes a file may hold.
enum class Kind : int { None = 0, Lineset, Brush, Detail };

Lnt4ClassDesc* DescOf(Kind kind) {
    switch (kind) {
        case Kind::Lineset:
            return GetLnt4LinesetDesc();
        case Kind::Brush:
            return GetLnt4BrushDesc();
        case Kind::Detail:
            return GetLnt4BrushDetailDesc();
        case Kind::None:
            break;
    }
    return nullptr;
}

constexpr Kind FileKinds[] = {Kind::Lineset, Kind::Brush, Kind::Detail};

Kind KindOf(Animatable* object) {
    for (Kind kind : FileKinds)
        if (IsOfClass(object, DescOf(kind))) return kind;
    return Kind::None;
}

Kind KindOf(SClass_ID superclass, Class_ID id) {
    for (Kind kind : FileKinds) {
        Lnt4ClassDesc* desc = DescOf(kind);
        if (desc && desc->SuperClassID() == superclass && desc->ClassID() == id) return kind;
    }
    return Kind::None;
}

// The class an instance must have to go into reference k of an instance of `owner`; None
// where the file may put nothing (blocks, curves, reductions, maps).
Kind SlotKind(Kind owner, int k) {
    using Refs = Lnt4LinesetRefsDef;
    if (owner == Kind::Lineset) {
        for (const Lnt4Lib::Half half : Lnt4Lib::Halves) {
            const int first = Refs::HalfBase(half) + Refs::MainBrushSlot;
            const int last = Refs::HalfBase(half) + Refs::SizeReductionSlot - 1;
            if (k >= first && k <= last) return Kind::Brush;
        }
    }
    if (owner == Kind::Brush && k == Lnt4BrushRefsDef::DetailRef) return Kind::Detail;
    return Kind::None;
}

ICurveCtl* AsCurveControl(ReferenceTarget* target) {
    return target && target->ClassID() == CurveControlClassId ? dynamic_cast<ICurveCtl*>(target)
                                                              : nullptr;
}

std::wstring InstanceSection(int i) {
    return Lnt4Text::FormatW(L"Instance%d", i);
}

std::wstring BlockSection(const std::wstring& instance, int j) {
    return Lnt4Text::FormatW(L"%s PB%d", instance.c_str(), j);
}

std::wstring CurveSection(const std::wstring& instance, int c) {
    return Lnt4Text::FormatW(L"%s CC%d", instance.c_str(), c);
}

std::wstring SubInstanceKey(int k) {
    return Lnt4Text::FormatW(L"SubInstance%d", k);
}

// A name is one line of the file: line breaks in it would start new keys or sections.
std::wstring OneLine(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n') c = L' ';
    return text;
}

// Depth first from the line set; each object after the one that first reaches it.
void Collect(ReferenceTarget* object, std::vector<ReferenceTarget*>& list) {
    if (!object || KindOf(object) == Kind::None ||
        std::find(list.begin(), list.end(), object) != list.end())
        return;
    list.push_back(object);
    for (int k = 0; k < object->NumRefs(); ++k)
        Collect(object->GetReference(k), list);
}

int IndexIn(const std::vector<ReferenceTarget*>& list, ReferenceTarget* object) {
    const auto at = std::find(list.begin(), list.end(), object);
    return object && at != list.end() ? static_cast<int>(at - list.begin()) : -1;
}

void SaveInstance(MemIniHandler& ini, const std::vector<ReferenceTarget*>& list, int i) {
    ReferenceTarget* object = list[static_cast<std::size_t>(i)];
    const std::wstring section = InstanceSection(i);
    const Class_ID id = object->ClassID();
    WriteIniUInt(ini, section.c_str(), SClassKey, static_cast<unsigned>(object->SuperClassID()));
    WriteIniUIntPair(ini, section.c_str(), ClassKey, static_cast<unsigned>(id.PartA()),
                     static_cast<unsigned>(id.PartB()));
    for (int k = 0; k < object->NumRefs(); ++k) {
        const int held = IndexIn(list, object->GetReference(k));
        if (held >= 0) WriteIniInt(ini, section.c_str(), SubInstanceKey(k).c_str(), held);
    }
    if (auto* map = dynamic_cast<MtlBase*>(object))
        WriteIniString(ini, section.c_str(), NameKey, OneLine(map->GetName().data()).c_str());
    for (int j = 0; j < object->NumParamBlocks(); ++j) {
        IParamBlock2* block = object->GetParamBlock(j);
        const std::wstring blockSection = BlockSection(section, j);
        SaveParamBlockToIni(ini, blockSection.c_str(), block);
        if (auto* lineset = AsLineset(object);
            lineset && block && block->ID() == lineset_main_block)
            WriteIniString(ini, blockSection.c_str(), LinesetNameKey,
                           OneLine(lineset->GetName()).c_str());
    }
    int curveIndex = 0;
    for (int k = 0; k < object->NumRefs(); ++k)
        if (ICurveCtl* curves = AsCurveControl(object->GetReference(k)))
            SaveCurveToIni(ini, CurveSection(section, curveIndex++).c_str(),
                           curves->GetControlCurve(0));
}

// What the file says of one instance, before anything is made.
struct FileInstance {
    Kind kind = Kind::None;
    std::vector<std::pair<int, int>> links;  // (reference, instance) the rules accept
    bool reached = false;
    ReferenceTarget* object = nullptr;
};

// One more than the highest number of a section named exactly "Instance%d"; 0 for none.
// A file with a gap (a brush deleted by hand) still reaches the instances after it. Numbers
// from MaxIniCount on are no instances: the bound sizes a table.
int InstanceSectionBound(const MemIniHandler& ini) {
    constexpr std::wstring_view Prefix = L"Instance";
    int bound = 0;
    for (const IniSection& section : ini.Sections()) {
        const std::wstring_view name = section.name;
        if (name.substr(0, Prefix.size()) != Prefix) continue;
        const auto number = Lnt4Text::ParseInt(name.substr(Prefix.size()));
        if (number && *number >= 0 && *number < MaxIniCount && InstanceSection(*number) == name)
            bound = std::max(bound, *number + 1);
    }
    return bound;
}

std::vector<FileInstance> ReadInstances(MemIniHandler& ini, int count) {
    std::vector<FileInstance> instances(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        FileInstance& instance = instances[static_cast<std::size_t>(i)];
        const std::wstring section = InstanceSection(i);
        unsigned superclass = 0, a = 0, b = 0;
        if (!ReadIniUInt(ini, section.c_str(), SClassKey, superclass) ||
            !ReadIniUIntPair(ini, section.c_str(), ClassKey, a, b))
            continue;
        instance.kind = KindOf(static_cast<SClass_ID>(superclass), Class_ID(a, b));
    }
    for (int i = 0; i < count; ++i) {
        FileInstance& instance = instances[static_cast<std::size_t>(i)];
        if (instance.kind == Kind::None) continue;
        const std::wstring section = InstanceSection(i);
        // Only the slots that may take an instance are read at all.
        for (int k = 0; k < Lnt4LinesetRefsDef::RefCount; ++k) {
            const Kind wanted = SlotKind(instance.kind, k);
            int held = -1;
            if (wanted == Kind::None ||
                !ReadIniInt(ini, section.c_str(), SubInstanceKey(k).c_str(), held))
                continue;
            if (held < 0 || held >= count ||
                instances[static_cast<std::size_t>(held)].kind != wanted)
                continue;
            instance.links.emplace_back(k, held);
        }
    }
    return instances;
}

// Marks the instances reached from instance 0 through accepted links. The slot rules admit
// no cycle (a line set takes brushes, a brush takes a detail, a detail takes nothing), and
// each instance is visited once anyway.
void MarkReached(std::vector<FileInstance>& instances) {
    std::vector<int> pending = {0};
    instances[0].reached = true;
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        for (const auto& [k, held] : instances[static_cast<std::size_t>(i)].links) {
            FileInstance& target = instances[static_cast<std::size_t>(held)];
            if (target.reached) continue;
            target.reached = true;
            pending.push_back(held);
        }
    }
}

void LoadInstance(MemIniHandler& ini, int i, ReferenceTarget* object) {
    const std::wstring section = InstanceSection(i);
    if (auto* map = dynamic_cast<MtlBase*>(object)) {
        wchar_t name[NameMaxChars + 1] = {};
        if (ReadIniString(ini, section.c_str(), NameKey, name, NameMaxChars + 1))
            map->SetName(name);
    }
    for (int j = 0; j < object->NumParamBlocks(); ++j) {
        IParamBlock2* block = object->GetParamBlock(j);
        const std::wstring blockSection = BlockSection(section, j);
        LoadParamBlockFromIni(ini, blockSection.c_str(), block);
        wchar_t name[NameMaxChars + 1] = {};
        if (AsLineset(object) && block && block->ID() == lineset_main_block &&
            ReadIniString(ini, blockSection.c_str(), LinesetNameKey, name, NameMaxChars + 1))
            block->SetValue(lineset_name, 0, static_cast<const wchar_t*>(name));
    }
    int curveIndex = 0;
    for (int k = 0; k < object->NumRefs(); ++k)
        if (ICurveCtl* curves = AsCurveControl(object->GetReference(k)))
            LoadCurveFromIni(ini, CurveSection(section, curveIndex++).c_str(),
                             curves->GetControlCurve(0));
}

}  // namespace

bool SaveLineSettingsFile(Lnt4Lineset* lineset, const wchar_t* path) {
    if (!lineset || !path || !*path) return false;
    std::vector<ReferenceTarget*> list;
    Collect(lineset, list);
    MemIniHandler ini;
    WriteIniInt(ini, ParamsSection, NumInstanceKey, static_cast<int>(list.size()));
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        SaveInstance(ini, list, i);
    return SaveToFileOrReport(ini, path);
}

void LoadLineSettingsFile(Lnt4Lineset* lineset, const wchar_t* path) {
    if (!lineset || !path || !*path) return;
    MemIniHandler ini;
    if (!ini.LoadFromFile(path)) return;
    int declared = 0;
    if (!ReadIniInt(ini, ParamsSection, NumInstanceKey, declared) || declared <= 0) return;
    // The count sizes a table: never beyond the file's last instance section.
    const int count = std::min(declared, InstanceSectionBound(ini));
    if (count <= 0) return;
    std::vector<FileInstance> instances = ReadInstances(ini, count);
    if (instances[0].kind != Kind::Lineset) return;
    MarkReached(instances);

    CloseBrushEditorsOfReferences(lineset);
    instances[0].object = lineset;
    std::vector<ReferenceTarget*> made;
    for (std::size_t i = 1; i < instances.size(); ++i) {
        FileInstance& instance = instances[i];
        if (!instance.reached) continue;
        instance.object = static_cast<ReferenceTarget*>(DescOf(instance.kind)->Create(FALSE));
        if (instance.object) made.push_back(instance.object);
    }
    // Keeps the new objects alive until the references below hold them; one that nothing
    // took goes with the holder.
    ReferenceHolder<ReferenceTarget> keep;
    keep.SetReferenceList(made);
    for (std::size_t i = 0; i < instances.size(); ++i)
        if (instances[i].object) LoadInstance(ini, static_cast<int>(i), instances[i].object);
    for (const FileInstance& instance : instances) {
        if (!instance.object) continue;
        for (const auto& [k, held] : instance.links)
            if (ReferenceTarget* target = instances[static_cast<std::size_t>(held)].object)
                instance.object->ReplaceReference(k, target);
    }
}
