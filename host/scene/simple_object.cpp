#include "host/scene/simple_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/scene/poly_object.h"
#include "host/scene/tri_object.h"

int SimpleObject::CanConvertToType(Class_ID obtype) {
    return obtype == triObjectClassID || obtype == polyObjectClassID ||
                   obtype == patchObjectClassID || obtype == mapObjectClassID ||
                   obtype == defObjectClassID || obtype == ClassID()
               ? 1
               : 0;
}

Object* SimpleObject::ConvertToType(TimeValue /*t*/, Class_ID obtype) {
    if (obtype == ClassID() || obtype == defObjectClassID || obtype == mapObjectClassID)
        return this;
    if (obtype == triObjectClassID) {
        TriObject* tri = CreateNewTriObject();
        tri->mesh = mesh;
        return tri;
    }
    if (obtype == polyObjectClassID) {
        PolyObject* poly = CreateEditablePolyObject();
        poly->mm.SetFromTri(mesh);
        return poly;
    }
    return nullptr;
}

void SimpleObject::GetLocalBoundBox(TimeValue /*t*/, INode* /*node*/, ViewExp* /*vpt*/, Box3& box) {
    box = mesh.getBoundingBox();
}

ReferenceTarget* SimpleObject::Clone(RemapDir& remap) {
    auto* copy = new SimpleObject();  // owned by whoever references the clone
    copy->mesh = mesh;
    BaseClone(this, copy, remap);
    return copy;
}

namespace host {

Mesh BuildSphereMesh(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Mesh mesh;
    // Poles plus (rings - 1) latitude circles.
    const int circleCount = rings - 1;
    mesh.setNumVerts(2 + circleCount * segments);
    mesh.verts[0] = {0, 0, radius};
    for (int r = 1; r <= circleCount; ++r) {
        float theta = std::numbers::pi_v<float> * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s < segments; ++s) {
            float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) /
                        static_cast<float>(segments);
            mesh.verts[static_cast<std::size_t>(1 + (r - 1) * segments + s)] = {
                radius * std::sin(theta) * std::cos(phi), radius * std::sin(theta) * std::sin(phi),
                radius * std::cos(theta)};
        }
    }
    const int south = 1 + circleCount * segments;
    mesh.verts[static_cast<std::size_t>(south)] = {0, 0, -radius};
    auto ring = [&](int r, int s) {
        return static_cast<DWORD>(1 + (r - 1) * segments + s % segments);
    };
    std::vector<Face> faces;
    auto add = [&](DWORD a, DWORD b, DWORD c, bool ab, bool bc, bool ca) {
        Face f;
        f.setVerts(a, b, c);
        f.setSmGroup(1);
        f.setEdgeVisFlags(ab, bc, ca);
        faces.push_back(f);
    };
    for (int s = 0; s < segments; ++s)
        add(0, ring(1, s), ring(1, s + 1), true, true, true);
    for (int r = 1; r < circleCount; ++r)
        for (int s = 0; s < segments; ++s) {
            // Each quad band cell is two triangles; their shared diagonal is hidden.
            add(ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), true, true, false);
            add(ring(r, s), ring(r + 1, s + 1), ring(r, s + 1), false, true, true);
        }
    for (int s = 0; s < segments; ++s)
        add(ring(circleCount, s), static_cast<DWORD>(south), ring(circleCount, s + 1), true, true,
            true);
    mesh.setNumFaces(static_cast<int>(faces.size()));
    mesh.faces.assign(faces.begin(), faces.end());
    // Texture channel 1: spherical (u, v) per vertex, the map faces follow the faces.
    mesh.setMapSupport(1);
    mesh.setNumMapVerts(1, mesh.getNumVerts());
    UVVert* tv = mesh.mapVerts(1);
    for (int i = 0; i < mesh.getNumVerts(); ++i) {
        Point3 p = mesh.verts[static_cast<std::size_t>(i)];
        float u = std::atan2(p.y, p.x) / (2.0f * std::numbers::pi_v<float>)+0.5f;
        float v = std::acos(std::clamp(p.z / radius, -1.0f, 1.0f)) / std::numbers::pi_v<float>;
        tv[i] = {u, 1.0f - v, 0.0f};
    }
    TVFace* tf = mesh.mapFaces(1);
    for (int f = 0; f < mesh.getNumFaces(); ++f) {
        const Face& face = mesh.faces[static_cast<std::size_t>(f)];
        tf[f].setTVerts(face.v[0], face.v[1], face.v[2]);
    }
    return mesh;
}

Mesh BuildBoxMesh(float width, float length, float height) {
    Mesh mesh;
    const float x = width * 0.5f, y = length * 0.5f, z = height * 0.5f;
    mesh.setNumVerts(8);
    for (int i = 0; i < 8; ++i)
        mesh.verts[static_cast<std::size_t>(i)] = {(i & 1) ? x : -x, (i & 2) ? y : -y,
                                                   (i & 4) ? z : -z};
    // Sides as quads (counter-clockwise seen from outside): -Z, +Z, -Y, +X, +Y, -X.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
    mesh.setNumFaces(12);
    for (int side = 0; side < 6; ++side) {
        const int* q = quads[side];
        Face& a = mesh.faces[static_cast<std::size_t>(2 * side)];
        Face& b = mesh.faces[static_cast<std::size_t>(2 * side + 1)];
        a.setVerts(static_cast<DWORD>(q[0]), static_cast<DWORD>(q[1]), static_cast<DWORD>(q[2]));
        b.setVerts(static_cast<DWORD>(q[0]), static_cast<DWORD>(q[2]), static_cast<DWORD>(q[3]));
        a.setEdgeVisFlags(true, true, false);
        b.setEdgeVisFlags(false, true, true);
        for (Face* f : {&a, &b}) {
            f->setSmGroup(DWORD{1} << side);
            f->setMatID(static_cast<MtlID>(side));
        }
    }
    return mesh;
}

}  // namespace host
