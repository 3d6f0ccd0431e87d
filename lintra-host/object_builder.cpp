#include "lintra-host/object_builder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "host/base/debug_output.h"
#include "host/base/nearest_name.h"
#include "host/base/strings.h"
#include "host/os/file_system.h"
#include "host/os/profile.h"
#include "host/os/regular_file.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/ref/single_ref_maker.h"
#include "host/scene/inode.h"
#include "host/scene/object.h"
#include "host/scene/scene.h"
#include "host/shade/curve_ctl.h"
#include "host/shade/mtl.h"
#include "host/shade/texmap.h"
#include "lintra-host/interrupt.h"
#include "lintra-host/param_by_name.h"
#include "lintra-host/run_outputs.h"

namespace lintrahost {
namespace {

using nlohmann::json;

constexpr std::string_view ClassKey = "class";
constexpr std::string_view ReferencesKey = "references";
constexpr std::string_view IndexKey = "index";
constexpr std::string_view PointsKey = "points";
constexpr std::string_view FileKey = "file";
// The file-name parameters through which an object loads and saves its settings file.
constexpr std::wstring_view LoadParam = L"load";
constexpr std::wstring_view SaveParam = L"save";
// Keys an object may carry only where its caller places it ("index": in "references").
constexpr std::string_view PlacementKeys[] = {"nodes", "replace", "output", "index"};

// An object without "class" edits the object already in its place.
bool IsEdit(const json& j) {
    return j.is_object() && !j.contains(ClassKey);
}

bool IsPlacementKey(std::string_view key) {
    return std::find(std::begin(PlacementKeys), std::end(PlacementKeys), key) !=
           std::end(PlacementKeys);
}

void CollectMtls(Mtl* m, std::vector<Mtl*>& list, std::unordered_set<Mtl*>& seen) {
    if (!m || !seen.insert(m).second) return;
    list.push_back(m);
    for (int i = 0; i < m->NumSubMtls(); ++i)
        CollectMtls(m->GetSubMtl(i), list, seen);
}

template <typename T>
std::vector<T*> Named(const std::unordered_map<std::wstring, std::vector<T*>>& index,
                      std::wstring_view name) {
    const auto it = index.find(std::wstring(name));
    return it != index.end() ? it->second : std::vector<T*>{};
}

std::string Quoted(std::wstring_view name) {
    return "\"" + EchoText(host::ToUtf8(name)) + "\"";
}

// The internal name of the object's class, for messages.
std::string ClassNameOf(Animatable* object) {
    ClassDesc* cd = ClassDirectory::Instance().FindClass(object->SuperClassID(), object->ClassID());
    return cd && cd->InternalName() ? host::ToUtf8(cd->InternalName()) : "object";
}

float Number(const json& v, const std::string& where) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e30) FailAt(where, "is out of range");
    return static_cast<float>(d);
}

// A JSON integer as an int; numbers with a fraction stay floats.
ParamScalar NumberValue(const json& v, const std::string& where) {
    if (v.is_number_float()) return Number(v, where);
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::numeric_limits<int>::max())
        FailAt(where, "is out of range");
    const auto i = v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                                          : v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        FailAt(where, "is out of range");
    return static_cast<int>(i);
}

Point3 Triple(const json& v, const std::string& where, const std::string& kind) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number())
        FailAt(where, "must be " + kind + " of three numbers");
    return {Number(v[0], where), Number(v[1], where), Number(v[2], where)};
}

// Curve 0 of a curve control as corners joined by straight lines: [[x, y], ...], at least
// two, x rising within the control's x range, y within its y range.
void SetCurvePoints(ICurveCtl& curves, const json& list, const std::string& where) {
    ICurve* curve = curves.GetControlCurve(0);
    if (!curve) FailAt(where, "the curve control has no curve");
    if (!list.is_array() || list.size() < 2)
        FailAt(where, "must be a list of at least two points [x, y]");
    if (list.size() > static_cast<std::size_t>(host::CurveMaxPoints))
        FailAt(where, "holds " + std::to_string(list.size()) + " points; a curve takes at most " +
                          std::to_string(host::CurveMaxPoints));
    const Point2 xRange = curves.GetXRange();
    const Point2 yRange = curves.GetYRange();
    std::vector<CurvePoint> points;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = Entry(where, i);
        const json& p = list[i];
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
            FailAt(at, "must be a point [x, y]");
        CurvePoint point;
        point.p = {Number(p[0], at), Number(p[1], at)};
        if (point.p.x < xRange.x || point.p.x > xRange.y || point.p.y < yRange.x ||
            point.p.y > yRange.y)
            FailAt(at, "lies outside the curve's range");
        if (!points.empty() && point.p.x <= points.back().p.x)
            FailAt(at, "must lie right of the point before it");
        point.flags = CURVEP_CORNER;
        points.push_back(point);
    }
    points.front().flags |= CURVEP_LOCKED_X;
    points.back().flags |= CURVEP_LOCKED_X;
    curve->SetNumPts(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        curve->SetPoint(0, static_cast<int>(i), &points[i], FALSE, i + 1 == points.size());
}

// A table the object fills when it is made is one it does not work without (a toon
// material's zones: without them every sample is transparent, a state its own gradation
// editor never leaves), so a description may not empty it.
bool MustNotBeEmpty(IParamBlock2& block, const ParamDef& def) {
    return IsTabType(def.type) && block.Count(def.ID) > 0;
}

// The block holding the object's "load" file-name parameter, or null.
IParamBlock2* LoadBlock(ReferenceTarget* object) {
    for (int j = 0; j < object->NumParamBlocks(); ++j) {
        IParamBlock2* block = object->GetParamBlock(j);
        const ParamDef* def = block ? FindParamByName(block, LoadParam) : nullptr;
        if (def && def->type == TYPE_FILENAME) return block;
    }
    return nullptr;
}

// The keys an object of the class may carry: its blocks' names, the builder's own keys and
// those of its place (a camera modifier's switch points).
std::vector<std::string> KeysOf(ReferenceTarget* object,
                                std::initializer_list<std::string_view> placementKeys) {
    std::vector<std::string> keys = {std::string(ClassKey), std::string(ReferencesKey),
                                     std::string(FileKey)};
    for (std::string_view key : PlacementKeys)
        keys.emplace_back(key);
    for (std::string_view key : placementKeys)
        keys.emplace_back(key);
    if (dynamic_cast<ICurveCtl*>(object)) keys.emplace_back(PointsKey);
    for (int j = 0; j < object->NumParamBlocks(); ++j)
        if (IParamBlock2* block = object->GetParamBlock(j); block && block->GetDesc())
            keys.push_back(host::ToUtf8(block->GetDesc()->int_name));
    return keys;
}

std::vector<std::string> ParamNames(IParamBlock2* block) {
    std::vector<std::string> names;
    ParamBlockDesc2* desc = block->GetDesc();
    for (int i = 0; desc && i < desc->Count(); ++i)
        names.push_back(host::ToUtf8(desc->GetParamDefByIndex(i)->int_name));
    return names;
}

// A stroke map hatches a toon zone and draws nothing anywhere else, and a zone's strokes
// are drawn only by stroke maps: the map class with a "strokes" block, the list of maps
// named "strokes".
constexpr std::wstring_view StrokesName = L"strokes";
bool IsStrokeMap(ReferenceTarget* object) {
    return object->SuperClassID() == TEXMAP_CLASS_ID && FindBlockByName(object, StrokesName);
}
bool IsStrokeList(const ParamDef& def) {
    return def.type == TYPE_TEXMAP_TAB && def.int_name &&
           host::FoldCase(def.int_name) == StrokesName;
}

// Why the object's kind does not belong in the owner's parameter, or empty. A part of the
// plug-in (a toon material's advanced settings, a line set's brushes) goes only where a slot
// singles it out by its own answer or already holds one of its class, into a material slot
// that holds a part (a toon material's two part slots take any material, as its scene
// files keep them, and its update puts its own part back), or into another part (a brush
// detail as a brush's size map), never into a slot of a material or map that takes any.
std::string SlotKindFault(ReferenceMaker* owner, const ParamDef& def, ReferenceTarget* object) {
    ReferenceTarget* held = HeldInSlot(owner, def);
    const bool partSlot =
        held && IsPartClass(held) && (SameClass(held, object) || BaseType(def.type) == TYPE_MTL);
    if (!def.validator && IsPartClass(object) && !IsPartClass(owner) && !partSlot)
        return "is a part the plug-in makes for its own objects: it goes only where they put it";
    if (!IsStrokeList(def) && IsStrokeMap(object))
        return "is a stroke map, which draws only from a zone's strokes";
    return {};
}

// The number after `prefix` when the text is exactly the prefix and a decimal number.
std::optional<long> NumberAfter(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix) || text.size() == prefix.size() ||
        text.size() > prefix.size() + 9)
        return std::nullopt;
    long n = 0;
    for (const char c : text.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A loop of a settings file's "SubInstance" entries, as "Instance1 -> Instance2 ->
// Instance1", or empty. The plug-in takes only the links its slots allow and drops the
// others without a word, so a file that loops is damaged whatever it loads as.
std::string SubInstanceLoop(const std::string& bytes) {
    std::map<long, std::vector<long>> links;
    std::optional<long> current;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const std::string_view text = std::string_view(line).substr(first);
        if (text.front() == '[') {
            const std::size_t close = text.rfind(']');
            current = close == std::string_view::npos
                          ? std::nullopt
                          : NumberAfter(text.substr(1, close - 1), "Instance");
            continue;
        }
        const std::size_t equals = text.find('=');
        if (!current || equals == std::string_view::npos) continue;
        std::string_view key = text.substr(0, equals);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.remove_suffix(1);
        if (!NumberAfter(key, "SubInstance")) continue;
        const long held = std::strtol(std::string(text.substr(equals + 1)).c_str(), nullptr, 10);
        links[*current].push_back(held);
    }
    // Depth first with the path kept: a link back into the path closes a loop.
    enum class Mark { New, OnPath, Done };
    std::map<long, Mark> marks;
    for (const auto& [start, unused] : links) {
        if (marks[start] != Mark::New) continue;
        std::vector<std::pair<long, std::size_t>> path{{start, 0}};
        marks[start] = Mark::OnPath;
        while (!path.empty()) {
            auto& [node, next] = path.back();
            const auto found = links.find(node);
            if (found == links.end() || next >= found->second.size()) {
                marks[node] = Mark::Done;
                path.pop_back();
                continue;
            }
            const long held = found->second[next++];
            if (marks[held] == Mark::New) {
                marks[held] = Mark::OnPath;
                path.emplace_back(held, 0);
            } else if (marks[held] == Mark::OnPath) {
                std::string loop;
                bool in = false;
                for (const auto& step : path) {
                    in = in || step.first == held;
                    if (in) loop += "Instance" + std::to_string(step.first) + " -> ";
                }
                return loop + "Instance" + std::to_string(held);
            }
        }
    }
    return {};
}

// Whether the ini file at the Windows path holds a settings file of the object's class: a
// positive "NumInstance" in "Params", and "Instance0" of the object's own class ids. The
// plug-in reads anything else as nothing, and says nothing.
bool IsSettingsFileOf(ReferenceTarget* object, const std::wstring& windowsPath) {
    auto read = [&](const wchar_t* section, const wchar_t* key) {
        wchar_t text[64] = {};
        GetPrivateProfileStringW(section, key, L"", text, 64, windowsPath.c_str());
        return std::wstring(text);
    };
    const std::wstring count = read(L"Params", L"NumInstance");
    const Class_ID id = object->ClassID();
    return std::wcstol(count.c_str(), nullptr, 10) > 0 &&
           read(L"Instance0", L"SClass_ID") == std::to_wstring(object->SuperClassID()) &&
           read(L"Instance0", L"Class_ID") ==
               std::to_wstring(id.PartA()) + L" " + std::to_wstring(id.PartB());
}

// The plug-in opens files by Windows path on the host's disks, below the root folder, and
// a description's files lie anywhere: a copy is put there for the moment of the load.
class StagedFile {
public:
    explicit StagedFile(const std::string& bytes) {
        static int count = 0;
        windowsPath = L"C:\\Windows\\Temp\\lintra-host-" + std::to_wstring(getpid()) + L"-" +
                      std::to_wstring(++count) + L".tmp";
        path = host::MapPath(windowsPath);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        written = static_cast<bool>(out.flush());
    }
    ~StagedFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool written = false;
    std::wstring windowsPath;
    std::filesystem::path path;
};

}  // namespace

void FailAt(const std::string& where, const std::string& what, bool unknownName) {
    throw DescriptionFault{where, what, unknownName};
}

std::string Member(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

std::string EchoText(std::string_view text) {
    if (text.size() <= EchoMaxBytes) return std::string(text);
    std::size_t cut = EchoMaxBytes;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string Entry(const std::string& where, std::size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

std::string SuperclassText(SClass_ID superclass) {
    switch (superclass) {
        case RENDER_EFFECT_CLASS_ID:
            return "a render effect";
        case MATERIAL_CLASS_ID:
            return "a material";
        case TEXMAP_CLASS_ID:
            return "a map";
        case RENDER_ELEMENT_CLASS_ID:
            return "a render element";
        case OSM_CLASS_ID:
            return "an object-space modifier";
        case WSM_CLASS_ID:
            return "a world-space modifier";
        case GEOMOBJECT_CLASS_ID:
            return "a geometric object";
        case HELPER_CLASS_ID:
            return "a helper object";
        case UTILITY_CLASS_ID:
            return "a utility";
        case SHADER_CLASS_ID:
            return "a shader";
        case CUST_ATTRIB_CLASS_ID:
            return "a custom attribute";
        case REF_TARGET_CLASS_ID:
            return "a plain object";
        default:
            return "an object of superclass " + std::to_string(superclass);
    }
}

std::vector<std::string> ClassNames() {
    std::vector<std::string> names;
    ClassDirectory& directory = ClassDirectory::Instance();
    for (int i = 0; i < directory.Count(); ++i) {
        ClassDesc* cd = directory.At(i);
        if (const wchar_t* name = cd ? cd->InternalName() : nullptr)
            names.push_back(host::ToUtf8(name));
    }
    return names;
}

ClassDesc* FindClassByName(std::string_view internalName) {
    const std::wstring wanted = host::FromUtf8(internalName);
    ClassDirectory& directory = ClassDirectory::Instance();
    for (int i = 0; i < directory.Count(); ++i) {
        ClassDesc* cd = directory.At(i);
        const wchar_t* name = cd ? cd->InternalName() : nullptr;
        if (name && wanted == name) return cd;
    }
    return nullptr;
}

ClassDesc* FindClassWithParams(SClass_ID superclass, std::wstring_view blockName,
                               std::initializer_list<std::wstring_view> params) {
    const auto holds = [&](const ParamBlockDesc2& block) {
        return block.int_name == blockName &&
               std::all_of(params.begin(), params.end(), [&](std::wstring_view name) {
                   for (int i = 0; const ParamDef* def = block.GetParamDefByIndex(i); ++i)
                       if (def->int_name == name) return true;
                   return false;
               });
    };
    ClassDirectory& directory = ClassDirectory::Instance();
    for (int i = 0; i < directory.Count(); ++i) {
        auto* cd = dynamic_cast<ClassDesc2*>(directory.At(i));
        if (!cd || cd->SuperClassID() != superclass || !cd->InternalName()) continue;
        for (int b = 0; b < cd->NumParamBlockDescs(); ++b)
            if (holds(*cd->GetParamBlockDesc(b))) return cd;
    }
    return nullptr;
}

SceneNames::SceneNames() {
    std::vector<Mtl*> sceneMtls;
    std::unordered_set<Mtl*> seen;
    host::WalkNodes(host::SceneRoot(), [&](INode* node) {
        nodes[node->GetName()].push_back(node);
        CollectMtls(node->GetMtl(), sceneMtls, seen);
        if (!node->Renderable() || node->IsNodeHidden() || !node->GetObjectRef()) return;
        ObjectState os = node->EvalWorldState(0);
        if (os.obj && os.obj->SuperClassID() == GEOMOBJECT_CLASS_ID && os.obj->IsRenderable())
            renderable.push_back(node);
    });
    for (Mtl* m : sceneMtls)
        mtls[m->GetName().data()].push_back(m);
}

std::vector<INode*> SceneNames::Nodes(std::wstring_view name) const {
    return Named(nodes, name);
}

std::vector<Mtl*> SceneNames::Mtls(std::wstring_view name) const {
    return Named(mtls, name);
}

SettingsFileOutput::SettingsFileOutput(ReferenceTarget* object, std::wstring blockName,
                                       std::string name, std::filesystem::path file,
                                       std::string role)
    : holder(std::make_unique<SingleRefMaker>()),
      blockName(std::move(blockName)),
      name(std::move(name)),
      file(std::move(file)),
      role(std::move(role)) {
    holder->SetRef(object);
}
SettingsFileOutput::~SettingsFileOutput() = default;
SettingsFileOutput::SettingsFileOutput(SettingsFileOutput&&) noexcept = default;
SettingsFileOutput& SettingsFileOutput::operator=(SettingsFileOutput&&) noexcept = default;

bool SettingsFileOutput::SaveOver(const std::filesystem::path& temporary, const std::string& shown,
                                  std::string& plugInSaid, std::string& error) const {
    auto* object = holder ? holder->GetRef() : nullptr;
    if (!object) {
        error = role + ": the object is gone";
        return false;
    }
    // The plug-in writes by Windows path on the host's disks: the temporary file's folder is
    // the host's current folder while it saves, so the file's bare name reaches it there,
    // wherever on this machine it lies.
    const std::filesystem::path current = host::CurrentFolder();
    host::SetCurrentFolder(temporary.parent_path());
    const std::size_t saidBefore = host::DebugOutputRecords().size();
    std::string why;
    const bool asked =
        SetParamByName(object, blockName, SaveParam, host::PathText(temporary.filename()), why) &&
        SetParamByName(object, blockName, SaveParam, std::wstring(), why);
    host::SetCurrentFolder(current);
    if (!asked) {
        error = role + ": cannot write the settings file " + file.string() + ": " + why;
        return false;
    }
    const std::vector<std::string> said = host::DebugOutputRecords();
    const std::string name = temporary.filename().string();
    for (std::size_t i = std::min(saidBefore, said.size()); i < said.size(); ++i) {
        std::string record = said[i];
        for (std::size_t at = record.find(name); at != std::string::npos;
             at = record.find(name, at + shown.size()))
            record.replace(at, name.size(), shown);
        while (!record.empty() && (record.back() == '\n' || record.back() == '\r'))
            record.pop_back();
        if (record.empty()) continue;
        plugInSaid += (plugInSaid.empty() ? "" : "; ") + record;
    }
    return true;
}

bool BuildUnlessInterrupted(const std::function<void()>& build) {
    try {
        build();
        return true;
    } catch (const BuildInterrupted&) {
        return false;
    }
}

ObjectBuilder::ObjectBuilder(std::filesystem::path folder, std::filesystem::path outputFolder)
    : folder(std::move(folder)), outputFolder(std::move(outputFolder)) {}
ObjectBuilder::~ObjectBuilder() = default;

ReferenceTarget* ObjectBuilder::Build(const json& j, const std::string& where,
                                      std::initializer_list<std::string_view> placementKeys,
                                      const PlaceCheck& check) {
    // Nested objects are built depth first, one call level each.
    if (nesting >= MaxObjectNesting)
        FailAt(where, "nests objects more than " + std::to_string(MaxObjectNesting) + " deep");
    ++nesting;
    struct Leave {
        int& nesting;
        ~Leave() { --nesting; }
    } leave{nesting};
    ReferenceTarget* object = Create(j, where);
    if (check) check(object);
    SetBlocks(object, j, where, placementKeys);
    return object;
}

ReferenceTarget* ObjectBuilder::Create(const json& j, const std::string& where) {
    if (Interrupted()) throw BuildInterrupted{};
    if (!j.is_object()) FailAt(where, "must be an object with a \"class\"");
    auto cls = j.find(ClassKey);
    if (cls == j.end() || !cls->is_string())
        FailAt(Member(where, ClassKey), "must name a class of the plug-in");
    const std::string className = cls->get<std::string>();
    ClassDesc* cd = FindClassByName(className);
    if (!cd)
        FailAt(Member(where, ClassKey), "no class \"" + EchoText(className) + "\" is loaded" +
                                            host::DidYouMean(className, ClassNames()));
    // A reference maker cannot be referenced, so nothing could hold one.
    if (cd->SuperClassID() == REF_MAKER_CLASS_ID)
        FailAt(Member(where, ClassKey),
               className + " makes reference makers, which nothing can hold");
    auto* object = static_cast<ReferenceTarget*>(cd->Create(FALSE));
    if (!object) FailAt(Member(where, ClassKey), "the class \"" + className + "\" made no object");
    holders.push_back(std::make_unique<SingleRefMaker>());
    holders.back()->SetRef(object);
    return object;
}

void ObjectBuilder::SetBlocks(ReferenceTarget* object, const json& j, const std::string& where,
                              std::initializer_list<std::string_view> placementKeys) {
    // The file first, so the rest of the description edits what it loaded.
    if (auto file = j.find(FileKey); file != j.end())
        LoadFile(object, *file, Member(where, FileKey));
    for (const auto& [key, members] : j.items()) {
        const std::string at = Member(where, key);
        if (key == ClassKey || key == FileKey) continue;
        if (std::find(placementKeys.begin(), placementKeys.end(), key) != placementKeys.end())
            continue;
        if (IsPlacementKey(key)) FailAt(at, "has no meaning for an object placed here");
        if (key == ReferencesKey) {
            SetReferences(object, members, at);
            continue;
        }
        if (auto* curves = dynamic_cast<ICurveCtl*>(object); curves && key == PointsKey) {
            SetCurvePoints(*curves, members, at);
            continue;
        }
        IParamBlock2* block = FindBlockByName(object, host::FromUtf8(key));
        if (!block)
            FailAt(at, "unknown block" + host::DidYouMean(key, KeysOf(object, placementKeys)));
        if (!members.is_object()) FailAt(at, "must be an object of parameters");
        for (const auto& [name, value] : members.items()) {
            const std::string paramAt = Member(at, name);
            const ParamDef* def = FindParamByName(block, host::FromUtf8(name));
            if (!def)
                FailAt(paramAt, "unknown parameter" + host::DidYouMean(name, ParamNames(block)));
            if (def->type == TYPE_FILENAME && block == LoadBlock(object)) {
                if (def->int_name == LoadParam) {
                    LoadFile(object, value, paramAt);
                    continue;
                }
                if (def->int_name == SaveParam) {
                    AddSettingsFile(object, block, value, paramAt);
                    continue;
                }
            }
            if (IsEdit(value) && IsRefType(def->type) && !IsTabType(def->type) &&
                BaseType(def->type) != TYPE_INODE) {
                Edit(block->GetReferenceTarget(def->ID), value, paramAt, {});
                continue;
            }
            if (value.is_array() && value.empty() && MustNotBeEmpty(*block, *def))
                FailAt(paramAt,
                       "must not be empty: the object is made with entries here and "
                       "does not work without them");
            if (value.is_array() && MustNotBeEmpty(*block, *def))
                for (std::size_t i = 0; i < value.size(); ++i)
                    if (value[i].is_null())
                        FailAt(Entry(paramAt, i),
                               "must be an object: the list works only with every entry there");
            const ParamValue v = Value(object, *def, value, paramAt);
            std::string error;
            std::vector<std::string> kept;
            if (!FitsParam(*def, v, error) ||
                !SetParamByName(object, host::FromUtf8(key), host::FromUtf8(name), v, error, &kept))
                FailAt(paramAt, error);
            for (const std::string& note : kept)
                warnings.push_back(paramAt + ": " + note);
            if (BaseType(def->type) == TYPE_RGBA) NoteColoursOutsideOne(v, paramAt);
        }
    }
}

void ObjectBuilder::LoadFile(ReferenceTarget* object, const json& name, const std::string& where) {
    if (!name.is_string() || name.get<std::string>().empty())
        FailAt(where, "must name a settings file");
    IParamBlock2* block = LoadBlock(object);
    if (!block) FailAt(where, "the object loads no settings file");
    std::filesystem::path path = name.get<std::string>();
    if (path.is_relative()) path = folder / path;
    std::string bytes, why;
    if (host::ReadRegularFile(path, SettingsFileMaxBytes, bytes, why) != host::FileFault::None)
        FailAt(where, "cannot read \"" + path.string() + "\": " + why);
    const StagedFile staged(bytes);
    if (!staged.written)
        FailAt(where, "cannot put a copy of \"" + path.string() + "\" on the host's disks");
    if (!IsSettingsFileOf(object, staged.windowsPath)) {
        MSTR className;
        object->GetClassName(className);
        FailAt(where, "\"" + path.string() + "\" is not a " + host::ToUtf8(className.data()) +
                          " settings file");
    }
    if (const std::string loop = SubInstanceLoop(bytes); !loop.empty())
        FailAt(where, "\"" + path.string() + "\" is a damaged settings file: its SubInstance " +
                          "entries loop (" + loop + ")");
    const std::wstring blockName = block->GetDesc()->int_name;
    std::string error;
    // The set is what loads; the parameter is cleared again so it names no copy that is gone.
    if (!SetParamByName(object, blockName, LoadParam, staged.windowsPath, error) ||
        !SetParamByName(object, blockName, LoadParam, std::wstring(), error))
        FailAt(where, error);
}

// Colours run from 0 to 1 as the host stores them; one written 0 to 255 renders white.
void ObjectBuilder::NoteColoursOutsideOne(const ParamValue& value, const std::string& where) {
    auto note = [&](const Point3& c, const std::string& at) {
        if (c.x >= 0.0f && c.x <= 1.0f && c.y >= 0.0f && c.y <= 1.0f && c.z >= 0.0f && c.z <= 1.0f)
            return;
        auto text = [](const Point3& p) {
            char line[96];
            std::snprintf(line, sizeof line, "[%g, %g, %g]", p.x, p.y, p.z);
            return std::string(line);
        };
        const Point3 drawn(std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f),
                           std::clamp(c.z, 0.0f, 1.0f));
        warnings.push_back(at + ": " + text(c) + " is outside 0 to 1, the range of a colour; " +
                           "it renders as " + text(drawn));
    };
    if (const auto* c = std::get_if<Point3>(&value)) note(*c, where);
    if (const auto* list = std::get_if<ParamList>(&value))
        for (std::size_t i = 0; i < list->size(); ++i)
            if (const auto* c = std::get_if<Point3>(&(*list)[i])) note(*c, Entry(where, i));
}

void ObjectBuilder::AddSettingsFile(ReferenceTarget* object, IParamBlock2* block, const json& name,
                                    const std::string& where) {
    if (!name.is_string()) FailAt(where, "must name the settings file to write");
    const std::string text = name.get<std::string>();
    if (text.empty()) return;  // as in the host: an empty name saves nothing
    // Whether it can be written is the run's to check, with its other outputs.
    settingsFiles.emplace_back(object, block->GetDesc()->int_name, text,
                               OutputFileOnThisMachine(text, outputFolder), where);
}

void ObjectBuilder::SetReferences(ReferenceTarget* object, const json& list,
                                  const std::string& where) {
    if (!list.is_array()) FailAt(where, "must be an array of objects with an \"index\"");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = Entry(where, i);
        const json& entry = list[i];
        const int refIndex = ReferenceIndex(object, entry, Member(at, IndexKey));
        ReferenceTarget* current = object->GetReference(refIndex);
        if (current && current->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID)
            FailAt(Member(at, IndexKey),
                   "holds a parameter block; set its parameters by the block's name");
        if (IsEdit(entry)) {
            Edit(current, entry, at, {IndexKey});
            continue;
        }
        ReferenceTarget* target = Build(entry, at, {IndexKey}, [&](ReferenceTarget* made) {
            CheckReferenceSlot(object, refIndex, current, made, entry, at);
        });
        if (object->ReplaceReference(refIndex, target) != REF_SUCCEED)
            FailAt(at, "the object refuses it as reference " + std::to_string(refIndex));
    }
}

// Where a new object may go in a parameter: of the superclass the parameter's type names, a
// class the host takes as that (a class that only announces it is not one yet), one the
// owner's own answer takes, and one whose kind belongs there (SlotKindFault).
void ObjectBuilder::CheckParamSlot(ReferenceMaker* owner, const ParamDef& def,
                                   ReferenceTarget* target, const std::string& asked,
                                   const std::string& where, int tabIndex) {
    const ParamType2 base = BaseType(def.type);
    ParamDef single = def;
    single.type = base;
    std::string error;
    if (!FitsParam(single, ParamValue(target), error))
        FailAt(where, asked + " is " + SuperclassText(target->SuperClassID()) + ", not " +
                          ParamKindText(base));
    if ((base == TYPE_MTL && !dynamic_cast<Mtl*>(target)) ||
        (base == TYPE_TEXMAP && !dynamic_cast<Texmap*>(target)))
        FailAt(where, asked + " cannot be " + SuperclassText(target->SuperClassID()) + " yet");
    const std::string fault = SlotKindFault(owner, def, target);
    if (!SlotTakes(owner, def, target, tabIndex))
        FailAt(where, asked + (IsTabType(def.type) ? " is not one this list takes"
                                                   : " is not one this slot takes"));
    if (!fault.empty()) FailAt(where, asked + " " + fault);
}

// A reference that keeps a parameter's value takes what the parameter takes. Any other is
// the object's own: it takes what the object's SetReference keeps there (any map in a line
// set's brush slot), offered as a scene file's loader offers it, and an empty one nothing.
void ObjectBuilder::CheckReferenceSlot(ReferenceTarget* object, int refIndex,
                                       ReferenceTarget* current, ReferenceTarget* target,
                                       const json& entry, const std::string& where) {
    const std::string asked = entry[ClassKey].get<std::string>();
    if (const ParamDef* def = FindOwnersRefParam(object, refIndex)) {
        CheckParamSlot(object, *def, target, asked, where, 0);
        return;
    }
    if (!current)
        FailAt(where, "reference " + std::to_string(refIndex) +
                          " is empty and takes no object from a description");
    object->SetReference(refIndex, target);
    const bool kept = object->GetReference(refIndex) == target;
    object->SetReference(refIndex, current);
    if (!kept)
        FailAt(where, asked + " cannot take the place of the " + ClassNameOf(current) + " there");
}

// A number, or the name the host's track view gives the reference (the object's sub-anim
// of the same index), e.g. a line set's "brush_Hidden".
int ObjectBuilder::ReferenceIndex(ReferenceTarget* object, const json& entry,
                                  const std::string& where) {
    auto index = entry.is_object() ? entry.find(IndexKey) : entry.end();
    if (index != entry.end() && index->is_string()) {
        const std::wstring name = host::FromUtf8(index->get<std::string>());
        int found = -1;
        for (int i = 0; i < object->NumRefs() && i < object->NumSubs(); ++i) {
            if (object->SubAnimName(i).data() != name) continue;
            if (found >= 0) FailAt(where, "names more than one reference; give its number");
            found = i;
        }
        if (found < 0) {
            std::vector<std::string> names;
            for (int i = 0; i < object->NumRefs() && i < object->NumSubs(); ++i)
                names.push_back(host::ToUtf8(object->SubAnimName(i).data()));
            FailAt(where, "the object has no reference named " + Quoted(name) +
                              host::DidYouMean(index->get<std::string>(), names));
        }
        return found;
    }
    if (index == entry.end() || !index->is_number_integer())
        FailAt(where, "must give the reference's index");
    const auto n = index->get<std::int64_t>();
    if (n < 0 || n >= object->NumRefs())
        FailAt(where, "the object has references 0 to " + std::to_string(object->NumRefs() - 1));
    return static_cast<int>(n);
}

void ObjectBuilder::Edit(ReferenceTarget* current, const json& j, const std::string& where,
                         std::initializer_list<std::string_view> placementKeys) {
    if (!current) FailAt(where, "is empty; give a \"class\" to put an object there");
    SetBlocks(current, j, where, placementKeys);
}

ParamValue ObjectBuilder::Value(ReferenceMaker* owner, const ParamDef& def, const json& v,
                                const std::string& where) {
    ParamList scalars;
    std::unordered_set<ReferenceTarget*> listed;
    if (!IsTabType(def.type)) {
        AddScalars(owner, def, v, where, scalars, listed);
        return std::visit([](auto&& s) -> ParamValue { return s; }, scalars.front());
    }
    if (!v.is_array()) FailAt(where, "takes " + ParamKindText(def.type));
    for (std::size_t i = 0; i < v.size(); ++i)
        AddScalars(owner, def, v[i], Entry(where, i), scalars, listed);
    return scalars;
}

// One value of the parameter's base type from v; a node or material name in a table adds
// every node or material with that name, "*" in a node table every renderable object.
void ObjectBuilder::AddScalars(ReferenceMaker* owner, const ParamDef& def, const json& v,
                               const std::string& where, ParamList& out,
                               std::unordered_set<ReferenceTarget*>& listed) {
    const ParamType2 base = BaseType(def.type);
    const bool table = IsTabType(def.type);
    const std::string kind = ParamKindText(base);
    // Objects are offered to the owner first: the slot may take less than its type allows.
    auto add = [&](ReferenceTarget* r, const std::string& what) {
        if (r && !SlotTakes(owner, def, r, static_cast<int>(out.size())))
            FailAt(where,
                   what + (table ? " is not one this list takes" : " is not one this slot takes"));
        out.emplace_back(std::in_place_type<ReferenceTarget*>, r);
    };
    auto addUnique = [&](ReferenceTarget* r, std::wstring_view name) {
        if (listed.insert(r).second) add(r, Quoted(name));
    };
    if (v.is_boolean()) {
        out.emplace_back(std::in_place_type<bool>, v.get<bool>());
    } else if (v.is_number()) {
        out.push_back(NumberValue(v, where));
    } else if (v.is_array()) {
        if (!IsPoint3Type(base)) FailAt(where, "takes " + kind);
        out.emplace_back(std::in_place_type<Point3>, Triple(v, where, kind));
    } else if (v.is_null()) {
        if (!IsRefType(base)) FailAt(where, "takes " + kind);
        out.emplace_back(std::in_place_type<ReferenceTarget*>, nullptr);
    } else if (v.is_object()) {
        if (!IsRefType(base) || base == TYPE_INODE) FailAt(where, "takes " + kind);
        const std::string asked = v.contains(ClassKey) && v[ClassKey].is_string()
                                      ? v[ClassKey].get<std::string>()
                                      : std::string();
        const int tabIndex = static_cast<int>(out.size());
        ReferenceTarget* nested = Build(v, where, {}, [&](ReferenceTarget* made) {
            CheckParamSlot(owner, def, made, asked, where, tabIndex);
        });
        out.emplace_back(std::in_place_type<ReferenceTarget*>, nested);
    } else if (base == TYPE_INODE) {
        const std::wstring name = host::FromUtf8(v.get<std::string>());
        if (table && name == EveryRenderable) {
            for (INode* node : names.Renderable())
                addUnique(node, node->GetName());
            return;
        }
        const std::vector<INode*> nodes = names.Nodes(name);
        if (nodes.empty()) FailAt(where, "the scene has no object named " + Quoted(name), true);
        for (std::size_t i = 0; i < (table ? nodes.size() : 1); ++i)
            addUnique(nodes[i], name);
    } else if (base == TYPE_MTL) {
        const std::wstring name = host::FromUtf8(v.get<std::string>());
        const std::vector<Mtl*> mtls = names.Mtls(name);
        if (mtls.empty()) FailAt(where, "the scene has no material named " + Quoted(name), true);
        for (std::size_t i = 0; i < (table ? mtls.size() : 1); ++i)
            addUnique(mtls[i], name);
    } else {
        if (!IsStringType(base)) FailAt(where, "takes " + kind);
        out.emplace_back(std::in_place_type<std::wstring>, host::FromUtf8(v.get<std::string>()));
    }
}

}  // namespace lintrahost
