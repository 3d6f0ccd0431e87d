#include "tests/material/toon_scene.h"

#include <cmath>
#include <numbers>

#include "frame/module_seams.h"
#include "host/base/tab.h"
#include "host/scene/camera_object.h"
#include "host/scene/inode.h"
#include "host/scene/light_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/std_mtl.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_zone.h"

namespace toonscene {
namespace {

constexpr float CameraDistance = 200.0f;

host::SceneNode* AddNode(const wchar_t* name, Object* obj, const Matrix3& tm, Mtl* mtl) {
    auto* node = host::CreateNode(name);
    node->SetObjectRef(obj);  // the node's reference owns the object
    node->SetNodeTM(0, tm);
    if (mtl) node->SetMtl(mtl);
    return node;
}

host::SceneNode* AddCamera(const Point3& eye, const Point3& target, float fovDeg) {
    auto* camera = new host::SimpleCamera();
    camera->SetFOV(fovDeg * std::numbers::pi_v<float> / 180.0f);
    camera->SetTDist(Length(target - eye));
    host::SceneNode* node = AddNode(L"Camera", camera, host::LookAtTM(eye, target), nullptr);
    host::SetRenderCameraNode(node);
    return node;
}

host::SceneNode* AddDirectionalLight(const Point3& toLight, bool shadows) {
    auto* light = new LightObject(LightKind::Directional);
    light->SetShadow(shadows);
    const Point3 at = toLight * 400.0f;
    return AddNode(L"Light", light, host::LookAtTM(at, Point3(0, 0, 0)), nullptr);
}

void SetZone(Lnt4Zone& zone, const ZoneSpec& spec) {
    UnlinkedZone unlinked(&zone);
    zone.SetPosMin(spec.posMin);
    zone.SetPosMax(spec.posMax);
    zone.SetZoneColor(spec.color, 0);
    zone.SetZoneID(spec.id);
    zone.SetBlendMode(spec.blendMode, 0);
}

}  // namespace

std::vector<ZoneSpec> ThreeZones() {
    return {{0.0f, 30.0f, Color(0.2f, 0.1f, 0.4f)},
            {30.0f, 70.0f, Color(0.3f, 0.6f, 0.5f)},
            {70.0f, 100.0f, Color(0.95f, 0.85f, 0.6f)}};
}

Lnt4Mtl* MakeToonMtl(const std::vector<ZoneSpec>& zones, Color basicDiffuse) {
    auto* mtl = static_cast<Lnt4Mtl*>(GetLnt4MtlDesc()->Create(FALSE));
    StdMat* basic = NewDefaultStdMat();
    basic->SetDiffuse(basicDiffuse, 0);
    basic->SetAmbient(basicDiffuse, 0);
    mtl->SetSubMtl(0, basic);
    Tab<Lnt4Zone*> made;
    for (const ZoneSpec& spec : zones) {
        auto* zone = static_cast<Lnt4Zone*>(GetLnt4ZoneDesc()->Create(FALSE));
        SetZone(*zone, spec);
        made.Append(1, &zone);
    }
    mtl->SetZones(made);
    return mtl;
}

void MoveZones(Lnt4Mtl& mtl, const std::vector<ZoneSpec>& zones) {
    for (int i = 0; i < mtl.GetZoneCount() && i < static_cast<int>(zones.size()); ++i)
        if (Lnt4Zone* zone = mtl.GetZone(i)) SetZone(*zone, zones[static_cast<std::size_t>(i)]);
}

SphereScene BuildSphereScene(Mtl* mtl, const Point3& toLight, bool shadows) {
    SphereScene scene;
    auto* sphere = new SimpleObject();
    sphere->mesh = host::BuildSphereMesh(SphereRadius, 64, 32);
    scene.sphere = AddNode(L"Sphere", sphere, Matrix3(), mtl);
    scene.camera = AddCamera(Point3(0, -CameraDistance, 0), Point3(0, 0, 0), 36.0f);
    scene.light = AddDirectionalLight(toLight, shadows);
    return scene;
}

INode* AddOccluder(const Point3& toLight) {
    TriObject* box = CreateNewTriObject();
    box->mesh = host::BuildBoxMesh(24.0f, 24.0f, 24.0f);
    // Well outside the sphere on the light's side, so it casts onto the lit cap without
    // hiding the sphere from the camera.
    const Point3 at = toLight * (SphereRadius * 2.2f);
    return AddNode(L"Occluder", box, TransMatrix(at), nullptr);
}

void BuildSphereGrid(Mtl* mtl, int cols, int rows) {
    const float spacing = 2.1f * SphereRadius;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto* sphere = new SimpleObject();
            sphere->mesh = host::BuildSphereMesh(SphereRadius, 48, 24);
            const Point3 at(
                (static_cast<float>(c) - 0.5f * static_cast<float>(cols - 1)) * spacing, 0.0f,
                (static_cast<float>(r) - 0.5f * static_cast<float>(rows - 1)) * spacing);
            AddNode(L"Sphere", sphere, TransMatrix(at), mtl);
        }
    const float width = spacing * static_cast<float>(cols);
    // A horizontal field of view that just takes the grid in.
    const float distance = 3.0f * width;
    const float fovDeg =
        2.0f * std::atan(0.5f * width / distance) * 180.0f / std::numbers::pi_v<float>;
    AddCamera(Point3(0, -distance, 0), Point3(0, 0, 0), fovDeg);
    AddDirectionalLight(Normalize(Point3(-0.5f, -1.0f, 0.6f)), false);
}

}  // namespace toonscene
