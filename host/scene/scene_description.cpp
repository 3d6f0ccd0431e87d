#include "host/scene/scene_description.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/base/nearest_name.h"
#include "host/base/strings.h"
#include "host/os/regular_file.h"
#include "host/scene/camera_object.h"
#include "host/scene/demo_scene.h"
#include "host/scene/light_object.h"
#include "host/scene/obj_scene.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"

namespace host {

namespace {

using nlohmann::json;

// Thrown while checking; its text becomes the error.
struct DescriptionError {
    std::string text;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw DescriptionError{where + ": " + what};
}

void CheckKeys(const json& j, const std::string& where, std::initializer_list<const char*> keys,
               std::span<const std::string_view> moreKeys = {}) {
    if (!j.is_object()) Fail(where, "must be an object");
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* k : keys)
            known = known || key == k;
        for (std::string_view k : moreKeys)
            known = known || key == k;
        if (known) continue;
        std::vector<std::string> names(keys.begin(), keys.end());
        names.insert(names.end(), moreKeys.begin(), moreKeys.end());
        Fail(where, "unknown key \"" + key + "\"" + DidYouMean(key, names));
    }
}

// One open object or array while the text is parsed.
struct OpenValue {
    bool array = false;
    std::string key;             // an object's member being read
    std::set<std::string> keys;  // an object's members read so far
    std::size_t entries = 0;     // an array's entries begun
};

// The JSON path of the value being read inside the open values.
std::string PathOf(const std::vector<OpenValue>& open) {
    std::string path;
    // The outermost value is the description itself.
    for (std::size_t i = 1; i < open.size(); ++i) {
        const OpenValue& parent = open[i - 1];
        path += parent.array ? "[" + std::to_string(parent.entries - 1) + "]"
                             : (path.empty() ? "" : ".") + parent.key;
    }
    const OpenValue& last = open.back();
    return path + (last.array ? "[" + std::to_string(last.entries - 1) + "]"
                              : (path.empty() ? "" : ".") + last.key);
}

// Parses the text as JSON nested at most MaxDescriptionNesting deep, without a NUL
// character in any key or text (it would cut a name where the plug-in reads it).
json ParseDescription(const std::string& text) {
    std::vector<OpenValue> open;
    auto check = [&](int /*depth*/, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::key:
                open.back().key = parsed.get<std::string>();
                if (open.back().key.find('\0') != std::string::npos)
                    Fail(PathOf(open), "a key holds a NUL character");
                // The reader would keep the last silently, whichever the writer meant.
                if (!open.back().keys.insert(open.back().key).second)
                    Fail(PathOf(open), "is given twice in its object");
                break;
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                if (!open.empty() && open.back().array) ++open.back().entries;
                if (open.size() >= MaxDescriptionNesting)
                    Fail(PathOf(open), "nests more than " + std::to_string(MaxDescriptionNesting) +
                                           " levels deep");
                open.emplace_back().array = event == json::parse_event_t::array_start;
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                open.pop_back();
                break;
            case json::parse_event_t::value:
                if (!open.empty() && open.back().array) ++open.back().entries;
                if (parsed.is_string() &&
                    parsed.get_ref<const std::string&>().find('\0') != std::string::npos)
                    Fail(open.empty() ? std::string("scene") : PathOf(open),
                         "holds a NUL character");
                break;
        }
        return true;
    };
    try {
        return json::parse(text, check);
    } catch (const json::out_of_range& e) {
        // A number beyond any the reader holds (1e400), met before its value was reported:
        // said by the place it fills, an array's next entry or an object's current member.
        if (open.empty()) throw;
        if (open.back().array) ++open.back().entries;
        const std::string what = e.what();
        const std::size_t quote = what.find('\'');
        Fail(PathOf(open), quote == std::string::npos
                               ? "holds a number too large to read"
                               : what.substr(quote) + " is too large a number to read");
    }
}

float Number(const json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "must be a number");
    double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e30) Fail(where, "is out of range");
    return static_cast<float>(v);
}

Point3 Vector(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) Fail(where, "must be an array of three numbers");
    return {Number(j[0], where), Number(j[1], where), Number(j[2], where)};
}

std::optional<Point3> OptionalVector(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) return std::nullopt;
    return Vector(j[key], where + "." + key);
}

std::wstring Name(const json& j, const std::string& where, const wchar_t* fallback) {
    if (!j.contains("name")) return fallback;
    if (!j["name"].is_string()) Fail(where + ".name", "must be a string");
    return FromUtf8(j["name"].get<std::string>());
}

bool Flag(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) return false;
    if (!j[key].is_boolean()) Fail(where + "." + key, "must be true or false");
    return j[key].get<bool>();
}

struct PlacedObj {
    std::vector<ObjGroup> groups;
    Matrix3 tm;
};

struct CameraDesc {
    std::wstring name;
    Point3 position, target;
    float fovDeg = 45.0f;
    bool ortho = false;
};

struct DescribedLight {
    std::wstring name;
    LightKind kind = LightKind::Omni;
    Point3 position, target;
    Point3 color{1, 1, 1};
    float intensity = 1.0f;
    bool shadows = false;
};

struct Description {
    bool demo = false;
    std::vector<PlacedObj> objects;
    std::optional<CameraDesc> camera;
    std::vector<DescribedLight> lights;
};

Matrix3 Placement(const json& o, const std::string& where) {
    Point3 scale{1, 1, 1};
    if (o.contains("scale")) {
        if (o["scale"].is_number()) {
            float s = Number(o["scale"], where + ".scale");
            scale = {s, s, s};
        } else {
            scale = Vector(o["scale"], where + ".scale");
        }
        if (scale.x == 0 || scale.y == 0 || scale.z == 0) Fail(where + ".scale", "must not be 0");
    }
    Point3 rot = OptionalVector(o, "rotation", where).value_or(Point3());
    Point3 pos = OptionalVector(o, "position", where).value_or(Point3());
    const float toRad = std::numbers::pi_v<float> / 180.0f;
    return ScaleMatrix(scale) * RotateXMatrix(rot.x * toRad) * RotateYMatrix(rot.y * toRad) *
           RotateZMatrix(rot.z * toRad) * TransMatrix(pos);
}

Description Parse(const json& root, const std::filesystem::path& folder,
                  std::span<const std::string_view> callerKeys, int threadCount,
                  CheckAbortCallback* progress) {
    Description d;
    CheckKeys(root, "scene", {"demo", "objects", "camera", "lights"}, callerKeys);
    d.demo = Flag(root, "demo", "scene");
    if (root.contains("objects")) {
        const json& list = root["objects"];
        if (!list.is_array()) Fail("objects", "must be an array");
        // Each file is read once, however often it is placed: by the file it names, so two
        // spellings of one file share the read too.
        std::map<std::filesystem::path, std::size_t> placedFrom;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "objects[" + std::to_string(i) + "]";
            const json& o = list[i];
            CheckKeys(o, where, {"file", "position", "rotation", "scale"});
            if (!o.contains("file") || !o["file"].is_string())
                Fail(where + ".file", "must name an OBJ file");
            PlacedObj placed;
            placed.tm = Placement(o, where);
            std::filesystem::path file = o["file"].get<std::string>();
            if (file.is_relative()) file = folder / file;
            std::error_code ec;
            std::filesystem::path key = std::filesystem::weakly_canonical(file, ec);
            if (ec) key = file.lexically_normal();
            if (const auto it = placedFrom.find(key); it != placedFrom.end()) {
                placed.groups = d.objects[it->second].groups;
            } else {
                std::string why;
                if (!ReadObjFile(file, placed.groups, why, threadCount, progress)) Fail(where, why);
                placedFrom.emplace(key, d.objects.size());
            }
            d.objects.push_back(std::move(placed));
        }
    }
    if (root.contains("camera")) {
        const json& c = root["camera"];
        CheckKeys(c, "camera", {"name", "position", "target", "fov", "orthographic"});
        CameraDesc cam;
        cam.name = Name(c, "camera", L"Camera");
        if (!c.contains("position") || !c.contains("target"))
            Fail("camera", "needs \"position\" and \"target\"");
        cam.position = Vector(c["position"], "camera.position");
        cam.target = Vector(c["target"], "camera.target");
        if (cam.position == cam.target) Fail("camera", "position and target are the same point");
        if (c.contains("fov")) cam.fovDeg = Number(c["fov"], "camera.fov");
        if (!(cam.fovDeg > 0.0f && cam.fovDeg < 180.0f))
            Fail("camera.fov", "must lie between 0 and 180 degrees");
        cam.ortho = Flag(c, "orthographic", "camera");
        d.camera = cam;
    } else if (!d.demo) {
        Fail("scene", "needs a \"camera\" (or \"demo\": true)");
    }
    if (root.contains("lights")) {
        const json& list = root["lights"];
        if (!list.is_array()) Fail("lights", "must be an array");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "lights[" + std::to_string(i) + "]";
            const json& l = list[i];
            CheckKeys(l, where,
                      {"name", "type", "position", "target", "color", "intensity", "shadows"});
            DescribedLight light;
            light.name = Name(l, where, L"Light");
            std::string type = l.contains("type") && l["type"].is_string()
                                   ? l["type"].get<std::string>()
                                   : std::string("omni");
            if (l.contains("type") && !l["type"].is_string())
                Fail(where + ".type", "must be \"omni\" or \"directional\"");
            if (type == "directional")
                light.kind = LightKind::Directional;
            else if (type != "omni")
                Fail(where + ".type", "must be \"omni\" or \"directional\"");
            if (!l.contains("position")) Fail(where, "needs a \"position\"");
            light.position = Vector(l["position"], where + ".position");
            light.target = OptionalVector(l, "target", where).value_or(Point3());
            if (light.kind == LightKind::Directional && light.target == light.position)
                Fail(where, "a directional light needs a target apart from its position");
            if (auto c = OptionalVector(l, "color", where)) light.color = *c;
            if (l.contains("intensity"))
                light.intensity = Number(l["intensity"], where + ".intensity");
            light.shadows = Flag(l, "shadows", where);
            d.lights.push_back(light);
        }
    }
    return d;
}

// The reader's own words without the library's "[json.exception.parse_error.101] " tag,
// which means nothing to a user.
std::string WithoutExceptionId(std::string_view what) {
    if (what.starts_with("[json.exception.")) {
        const std::size_t close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    return std::string(what);
}

// A syntax error as "line L, column C: what is wrong", counted from the byte where the
// reader stopped (columns in bytes, from 1).
std::string SyntaxError(const std::string& text, const json::parse_error& e) {
    const std::size_t stop = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < stop; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    std::string what = WithoutExceptionId(e.what());
    // The library's own place ("parse error at line 1, column 2: ") is said once, above.
    if (what.starts_with("parse error")) {
        const std::size_t colon = what.find(": ");
        if (colon != std::string::npos) what.erase(0, colon + 2);
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(stop - lineStart + 1) +
           ": " + what;
}

}  // namespace

bool LoadSceneDescription(const std::filesystem::path& path, std::string& error,
                          const SceneMaterialMaker& maker,
                          std::span<const std::string_view> callerKeys, json* callerPart,
                          int threadCount, CheckAbortCallback* progress) {
    const std::string name = path.string();
    std::string text;
    std::string why;
    if (ReadRegularFile(path, SceneDescriptionMaxBytes, text, why) != FileFault::None) {
        error = "cannot read scene description \"" + name + "\": " + why;
        return false;
    }
    Description d;
    json part = json::object();
    try {
        json root = ParseDescription(text);
        d = Parse(root, path.parent_path(), callerKeys, threadCount, progress);
        for (std::string_view key : callerKeys)
            if (auto it = root.find(key); it != root.end()) part[std::string(key)] = std::move(*it);
    } catch (const json::parse_error& e) {
        error = "bad scene description \"" + name + "\": " + SyntaxError(text, e);
        return false;
    } catch (const json::exception& e) {
        error = "bad scene description \"" + name + "\": " + WithoutExceptionId(e.what());
        return false;
    } catch (const DescriptionError& e) {
        error = "bad scene description \"" + name + "\": " + e.text;
        return false;
    }

    // Everything is known good; now the scene changes.
    if (callerPart) *callerPart = std::move(part);
    if (d.demo) BuildDemoScene(maker);
    for (PlacedObj& o : d.objects)
        AddObjNodes(std::move(o.groups), o.tm, maker);
    if (d.camera) {
        auto* camera = new host::SimpleCamera();  // the node's reference owns it
        camera->SetFOV(d.camera->fovDeg * std::numbers::pi_v<float> / 180.0f);
        camera->SetOrtho(d.camera->ortho);
        camera->SetTDist(Length(d.camera->target - d.camera->position));
        auto* node = CreateNode(d.camera->name.c_str());
        node->SetObjectRef(camera);
        node->SetNodeTM(0, LookAtTM(d.camera->position, d.camera->target));
        SetRenderCameraNode(node);
    }
    for (const DescribedLight& l : d.lights) {
        auto* light = new LightObject(l.kind);  // the node's reference owns it
        light->SetRGBColor(l.color);
        light->SetIntensity(l.intensity);
        light->SetShadow(l.shadows);
        auto* node = CreateNode(l.name.c_str());
        node->SetObjectRef(light);
        node->SetNodeTM(0, l.kind == LightKind::Directional ? LookAtTM(l.position, l.target)
                                                            : TransMatrix(l.position));
    }
    return true;
}

}  // namespace host
