#include "lintra-host/viewport_picture.h"

#include <algorithm>
#include <cmath>

#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/plugin_library.h"
#include "host/render/bitmap.h"
#include "host/render/host_render_context.h"
#include "host/render/render_loop.h"
#include "host/scene/inode.h"
#include "host/scene/mesh.h"
#include "host/scene/modifier.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/object.h"
#include "host/scene/scene.h"
#include "host/scene/viewport_draw.h"
#include "lintra-host/line_raster.h"

namespace lintrahost {

namespace {

// A node's wire colour (0x00BBGGRR) as a drawing colour.
Point3 WireColor(DWORD color) {
    return {static_cast<float>(color & 0xFF) / 255.0f,
            static_cast<float>((color >> 8) & 0xFF) / 255.0f,
            static_cast<float>((color >> 16) & 0xFF) / 255.0f};
}

// The visible edges of the node's evaluated mesh at t, in world space.
void AddMeshEdges(INode* node, TimeValue t, std::vector<host::HostGraphicsWindow::Line>& lines) {
    if (node->IsNodeHidden() || !node->GetObjectRef()) return;
    ObjectState os = node->EvalWorldState(t);
    if (!os.obj || os.obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return;
    BOOL needDelete = FALSE;
    Mesh* mesh = static_cast<GeomObject*>(os.obj)->GetRenderMesh(t, node, needDelete);
    if (!mesh) return;
    const std::unique_ptr<Mesh> owned(needDelete ? mesh : nullptr);
    // As the renderer places the mesh.
    const Matrix3 tm = os.GetTM() ? *os.GetTM() : Matrix3();
    const Point3 color = WireColor(node->GetWireColor());
    const auto vertCount = static_cast<DWORD>(mesh->getNumVerts());
    for (Face face : mesh->faces)  // a copy: Face's getters are not const
        for (int e = 0; e < 3; ++e) {
            const DWORD a = face.getVert(e);
            const DWORD b = face.getVert((e + 1) % 3);
            if (!face.getEdgeVis(e) || a >= vertCount || b >= vertCount) continue;
            lines.push_back({mesh->verts[a] * tm, mesh->verts[b] * tm, color, 0});
        }
}

// The linear value the picture's file writes back as the sRGB value c.
float Linear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

BMM_Color_fl PictureColor(const Point3& c) {
    return {Linear(c.x), Linear(c.y), Linear(c.z), 1.0f};
}

}  // namespace

std::vector<host::HostGraphicsWindow::Line> ViewportLines(TimeValue t) {
    std::vector<host::HostGraphicsWindow::Line> lines;
    host::WalkNodes(host::SceneRoot(), [&](INode* node) { AddMeshEdges(node, t, lines); });
    host::HostViewport vpt;
    host::DrawViewport(vpt, t);
    const std::vector<host::HostGraphicsWindow::Line>& drawn = vpt.getGW()->DrawnLines();
    lines.insert(lines.end(), drawn.begin(), drawn.end());
    return lines;
}

std::unique_ptr<Bitmap> DrawViewportPicture(
    const std::vector<host::HostGraphicsWindow::Line>& lines, TimeValue t, int width, int height) {
    host::HostRenderContext view;
    view.SetCamera(host::SceneCamera(t), width, height);
    auto picture = std::make_unique<Bitmap>(width, height);
    const BMM_Color_fl grey = PictureColor({ViewportGrey, ViewportGrey, ViewportGrey});
    const std::vector<BMM_Color_fl> row(static_cast<std::size_t>(std::max(width, 0)), grey);
    for (int y = 0; y < height; ++y)
        picture->PutPixels(0, y, width, row.data());
    // The camera looks down -z: a perspective view keeps what lies beyond its near depth.
    const bool perspective = view.projType == 0;
    const float nearZ = -std::max(view.viewParams.hither, 1e-4f);
    for (const host::HostGraphicsWindow::Line& line : lines) {
        Point3 a = line.from * view.worldToCam;
        Point3 b = line.to * view.worldToCam;
        if (perspective) {
            if (a.z > nearZ && b.z > nearZ) continue;
            // Cut the part behind the near depth away, so the projection does not fold it.
            if (a.z > nearZ || b.z > nearZ) {
                const float u = (nearZ - a.z) / (b.z - a.z);
                const Point3 cut = a + (b - a) * u;
                (a.z > nearZ ? a : b) = cut;
            }
        }
        DrawLine(*picture, view.MapToScreen(a), view.MapToScreen(b), PictureColor(line.color));
    }
    return picture;
}

bool EditPluginModifier(const std::string& name, const host::PluginLibrary& plugin,
                        std::string& error) {
    const std::wstring wideName = host::FromUtf8(name);
    INode* node = GetCOREInterface()->GetINodeByName(wideName.c_str());
    if (!node) {
        error = "--edit: the scene has no object named \"" + name + "\"";
        return false;
    }
    auto fromPlugin = [&](Modifier* mod) {
        for (int i = 0; i < plugin.NumberClasses(); ++i) {
            ClassDesc* cd = plugin.ClassDescAt(i);
            if (cd && cd->SuperClassID() == mod->SuperClassID() && cd->ClassID() == mod->ClassID())
                return true;
        }
        return false;
    };
    Modifier* found = nullptr;
    for (int i = 0; i < host::NumModifiers(node) && !found; ++i) {
        Modifier* mod = host::GetModifier(node, i);
        if (mod && fromPlugin(mod)) found = mod;
    }
    if (!found) {
        error = "--edit: \"" + name + "\" carries no modifier of the plug-in";
        return false;
    }
    host::WalkNodes(host::SceneRoot(), [](INode* each) {
        if (auto* own = dynamic_cast<host::SceneNode*>(each)) own->SetSelected(false);
    });
    if (auto* own = dynamic_cast<host::SceneNode*>(node)) own->SetSelected(true);
    GetCOREInterface7()->SetCurEditObject(found, node);
    return true;
}

}  // namespace lintrahost
