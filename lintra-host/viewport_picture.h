#pragma once
// The wireframe viewport picture: the scene seen through the render camera, every mesh's
// visible edges in its node's wire colour, then what the host's viewport drawing shows
// (objects drawing themselves, edited modifiers' gizmos and paths) in the colours they drew
// with, as plain 1-pixel lines over a dark grey background.

#include <memory>
#include <string>
#include <vector>

#include "host/base/max_types.h"
#include "host/scene/host_viewport.h"

class Bitmap;
class INode;
class Modifier;

namespace host {
class PluginLibrary;
}

namespace lintrahost {

// The viewport's background, as the picture's file holds it (sRGB, 0..1).
inline constexpr float ViewportGrey = 40.0f / 255.0f;

// The lines a viewport shows at t, in world space, in drawing order: the meshes' edges
// first, so that modifiers' drawings lie over them.
std::vector<host::HostGraphicsWindow::Line> ViewportLines(TimeValue t);

// The lines as the render at t sees them, in a width x height picture whose pixels hold the
// lines' colours as the picture's file is to show them. Parts behind the camera are cut off.
std::unique_ptr<Bitmap> DrawViewportPicture(
    const std::vector<host::HostGraphicsWindow::Line>& lines, TimeValue t, int width, int height);

// Puts the first modifier on the node named `name` that the plug-in module made into the
// modify panel and selects the node alone, so that the modifier draws in viewports. False
// with a message when the scene has no such node or the node no such modifier.
bool EditPluginModifier(const std::string& name, const host::PluginLibrary& plugin,
                        std::string& error);

}  // namespace lintrahost
