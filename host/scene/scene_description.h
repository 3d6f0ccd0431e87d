#pragma once
// A small JSON description of a scene for the host program: OBJ meshes placed with a
// transform, the camera and the lights. For example:
//
//   {
//     "demo": false,
//     "objects": [{"file": "teapot.obj", "position": [0, 0, 0], "rotation": [90, 0, 0],
//                  "scale": 10}],
//     "camera": {"position": [0, -200, 80], "target": [0, 0, 20], "fov": 45},
//     "lights": [{"type": "omni", "position": [-100, -150, 200], "color": [1, 1, 1],
//                 "intensity": 1, "shadows": true}]
//   }
//
// "file" is relative to the description's folder. "rotation" is in degrees about X, then
// Y, then Z; "scale" is one number or three; the transform applies scale, rotation, then
// position. "fov" is the horizontal field of view in degrees (0 < fov < 180);
// "orthographic" and "name" are optional. A light is "omni" (placed by "position") or
// "directional" (shining from "position" toward "target"); "shadows" (false by default)
// makes it cast shadows. "demo": true adds the built-in
// demo scene, whose camera is used when the description names none. A description nested
// deeper than MaxDescriptionNesting, or with a NUL character in a key or a text, is refused.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "host/scene/scene_material.h"

class CheckAbortCallback;

namespace host {

// Values nested in values: a real description nests a dozen levels.
constexpr std::size_t MaxDescriptionNesting = 64;

// Checks the whole description and reads every OBJ file before the scene changes; on any
// fault answers false with a message and adds nothing. Top-level keys in `callerKeys` are
// the caller's to read (the host program's plug-in objects): they are not checked here, and
// the members present are copied into `callerPart` (a JSON object) when the load succeeds.
// OBJ files are read on threadCount threads (0: the processor count), each telling the
// progress callback its reading as ReadObjFile does; a stop it answers fails the load.
bool LoadSceneDescription(const std::filesystem::path& path, std::string& error,
                          const SceneMaterialMaker& maker = {},
                          std::span<const std::string_view> callerKeys = {},
                          nlohmann::json* callerPart = nullptr, int threadCount = 0,
                          CheckAbortCallback* progress = nullptr);

}  // namespace host
