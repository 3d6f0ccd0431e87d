#include "host/scene/demo_scene.h"

#include <cmath>
#include <numbers>

#include "host/scene/camera_object.h"
#include "host/scene/light_object.h"
#include "host/scene/poly_object.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/simple_object.h"
#include "host/scene/tri_object.h"
#include "host/shade/mtl.h"

namespace host {

namespace {

// A closed cylinder along Z: the side (material 0, smoothing group 1) and flat caps
// (material 1, no smoothing group) as n-gons.
PolyObject* MakeCylinder(float radius, float height, int segments) {
    PolyObject* poly = CreateEditablePolyObject();
    MNMesh& mm = poly->mm;
    for (int ring = 0; ring < 2; ++ring)
        for (int s = 0; s < segments; ++s) {
            float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) /
                      static_cast<float>(segments);
            mm.NewVert({radius * std::cos(a), radius * std::sin(a), ring == 0 ? 0.0f : height});
        }
    for (int s = 0; s < segments; ++s) {
        int n = (s + 1) % segments;
        int quad[4] = {s, n, segments + n, segments + s};
        mm.NewFace(4, quad, 1, 0);
    }
    std::vector<int> bottom, top;
    for (int s = 0; s < segments; ++s) {
        bottom.push_back(segments - 1 - s);  // seen from below
        top.push_back(segments + s);
    }
    mm.NewFace(segments, bottom.data(), 0, 1);
    mm.NewFace(segments, top.data(), 0, 1);
    mm.FillInMesh();
    return poly;
}

SceneMaterialSpec Spec(const wchar_t* name, Color diffuse) {
    SceneMaterialSpec spec;
    spec.name = name;
    spec.diffuse = diffuse;
    return spec;
}

host::SceneNode* AddNode(const wchar_t* name, Object* obj, const Matrix3& tm, Mtl* mtl) {
    auto* node = CreateNode(name);
    node->SetObjectRef(obj);
    node->SetNodeTM(0, tm);
    if (mtl != nullptr) node->SetMtl(mtl);
    return node;
}

}  // namespace

DemoScene BuildDemoScene(const SceneMaterialMaker& maker) {
    const SceneMaterialMaker& make = maker ? maker : SceneMaterialMaker(&MakeStandardSceneMaterial);
    DemoScene scene;

    auto* sphere = new SimpleObject();  // the node's reference owns each object
    sphere->mesh = BuildSphereMesh(30.0f, 32, 16);
    scene.sphere = AddNode(L"Sphere", sphere, TransMatrix({0, 0, 30}),
                           make(Spec(L"Sphere", {0.8f, 0.3f, 0.2f})));

    TriObject* box = CreateNewTriObject();
    box->mesh = BuildBoxMesh(40.0f, 40.0f, 40.0f);
    for (Face& f : box->mesh.faces)
        f.setMatID(0);
    scene.box = AddNode(L"Box", box, RotateZMatrix(0.5f) * TransMatrix({28, -10, 20}),
                        make(Spec(L"Box", {0.3f, 0.5f, 0.8f})));

    SceneMaterialSpec two = Spec(L"TwoMaterials", {0.7f, 0.7f, 0.7f});
    two.subs = {Spec(L"Side", {0.3f, 0.7f, 0.3f}), Spec(L"Caps", {0.9f, 0.8f, 0.2f})};
    scene.twoMaterials = AddNode(L"TwoMaterials", MakeCylinder(18.0f, 50.0f, 24),
                                 TransMatrix({-60, 10, 0}), make(two));

    auto* camera = new host::SimpleCamera();
    camera->SetFOV(45.0f * std::numbers::pi_v<float> / 180.0f);
    const Point3 eye{20, -220, 110}, target{-5, 0, 25};
    camera->SetTDist(Length(target - eye));
    scene.camera = AddNode(L"Camera", camera, LookAtTM(eye, target), nullptr);
    SetRenderCameraNode(scene.camera);

    auto* light = new LightObject(LightKind::Omni);
    scene.light = AddNode(L"Light", light, TransMatrix({-120, -160, 220}), nullptr);
    return scene;
}

}  // namespace host
