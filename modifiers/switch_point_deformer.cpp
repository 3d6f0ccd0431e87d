#include "modifiers/switch_point_deformer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <bitarray.h>
#include <inode.h>
#include <mesh.h>
#include <mnmesh.h>
#include <plugapi.h>

#include "engine/geometry.h"

namespace {

using Lnt4Lib::DegToRad;
using Lnt4Lib::HalfDegToRad;
// Points on or behind the camera plane count as lying this far in front of it.
constexpr float NearestDepth = 0.000001f;

Point2 OffsetOf(const SWPointValues& v) {
    return Point2(v.offsetHorizontal, v.offsetVartical) * -0.01f;
}

}  // namespace

PathKey LerpPathKey(const PathKey& a, const PathKey& b, float u) {
    PathKey k;
    k.distance = a.distance + (b.distance - a.distance) * u;
    k.halfWidth = a.halfWidth + (b.halfWidth - a.halfWidth) * u;
    k.twist = a.twist + (b.twist - a.twist) * u;
    k.offset.x = a.offset.x + (b.offset.x - a.offset.x) * u;
    k.offset.y = a.offset.y + (b.offset.y - a.offset.y) * u;
    return k;
}

void PerspectiveDeformer::Build(TimeValue t, std::vector<SWPointValues> values, INode* cameraNode,
                                float smoothingIn, Point2 modifierOffset) {
    keys.clear();
    smoothing = std::clamp(smoothingIn, 0.0f, 1.0f);
    if (cameraNode == nullptr || values.empty()) return;
    ObjectState os = cameraNode->EvalWorldState(t);
    if (os.obj == nullptr || os.obj->SuperClassID() != CAMERA_CLASS_ID) return;
    auto* camera = dynamic_cast<CameraObject*>(os.obj);
    if (camera == nullptr) return;
    CameraState state;
    Interval valid = FOREVER;
    if (camera->EvalCameraState(t, valid, &state) != REF_SUCCEED) return;
    Build(t, values, state, cameraNode->GetObjectTM(t), smoothingIn, modifierOffset);
}

void PerspectiveDeformer::Build(TimeValue t, const std::vector<SWPointValues>& values,
                                const CameraState& camera, const Matrix3& tm, float smoothingIn,
                                Point2 modifierOffset) {
    keys.clear();
    smoothing = std::clamp(smoothingIn, 0.0f, 1.0f);
    const std::size_t n = values.size();
    if (n == 0) return;
    cameraState = camera;
    cameraTM = tm;
    const float halfFovTan = std::tan(camera.fov * 0.5f);
    cameraSlope = camera.isOrtho ? 0.0f : halfFovTan;
    cameraIntercept = camera.isOrtho ? camera.tdist * halfFovTan : 0.0f;

    const Point3 cameraZ = cameraTM.GetRow(2);
    const Point3 cameraPos = cameraTM.GetRow(3);
    keys.resize(n + 1);
    float p = 0.0f;
    float s = 0.0f;
    for (std::size_t i = 0; i <= n; ++i) {
        SWPointValues v = values[std::min(i, n - 1)];
        if (i == n) {
            v.rangeNode = nullptr;
            v.rangeValue = n >= 2 ? keys[n - 1].distance - keys[n - 2].distance : keys[0].distance;
        }
        PathKey& key = keys[i];
        if (v.rangeNode != nullptr) {
            const Point3 nodePos = v.rangeNode->GetNodeTM(t).GetTrans();
            const float d = DotProd(cameraZ, cameraPos - nodePos);
            key.distance = d > p ? d : p;
        } else {
            key.distance = v.rangeValue >= 0.0f ? p + v.rangeValue : p;
        }
        key.twist = -(v.twist * DegToRad);
        if (v.fovInitial != 0) {
            s = cameraSlope;
            key.halfWidth = cameraSlope * key.distance + cameraIntercept;
        } else {
            const float a = v.fovInvert != 0 ? -v.fov : v.fov;
            s = std::tan(a * HalfDegToRad);
            if (i == 0) {
                key.halfWidth = s * key.distance;
            } else if (v.fovOrtho != 0) {
                s = 0.0f;
                key.halfWidth = keys[i - 1].halfWidth;
            } else {
                key.halfWidth = s != 0.0f ? (keys[i - 1].halfWidth / s + (key.distance - p)) * s
                                          : keys[i - 1].halfWidth;
            }
        }
        if (i < n) {
            key.offset = OffsetOf(v) * (key.distance - p);
            if (i > 0) key.offset += keys[i - 1].offset;
        } else {
            key.offset =
                n >= 2 ? keys[n - 1].offset * 2.0f - keys[n - 2].offset : keys[0].offset * 2.0f;
        }
        p = key.distance;
    }

    const SWPointValues& first = values[0];
    const bool firstOrtho = first.fovInitial != 0 ? camera.isOrtho != FALSE : first.fovOrtho != 0;
    originKey = PathKey();
    originKey.twist = keys[0].twist;
    originKey.offset = modifierOffset;
    originKey.halfWidth = firstOrtho ? keys[0].halfWidth : 0.0f;
    firstOffsetSlope =
        keys[0].distance != 0.0f ? (keys[0].offset - modifierOffset) / keys[0].distance : Point2();
    lastWidthSlope = s;
    lastOffsetSlope = OffsetOf(values[n - 1]);
}

PathKey PerspectiveDeformer::EvaluatePath(int i, float u) const {
    const int m = static_cast<int>(keys.size());
    if (m == 0) return PathKey();
    if (i < 0) return originKey;
    if (i >= m) return keys.back();
    auto K = [&](int k) -> const PathKey& { return k < 0 ? originKey : keys[k]; };
    u = std::clamp(u, 0.0f, 1.0f);
    const float h = smoothing * 0.5f;
    int c = 0;
    int next = 0;
    if (u < h && i >= 1) {
        c = i - 1;
        next = i;
    } else if (u > 1.0f - h && i < m - 1) {
        c = i;
        next = i + 1;
    } else {
        return LerpPathKey(K(i - 1), K(i), u);
    }
    const PathKey& kc = K(c);
    const PathKey A = LerpPathKey(kc, K(c - 1), h);
    const PathKey B = LerpPathKey(kc, K(next), h);
    // The parameter at which the quadratic Bézier A, Kc, B reaches the wanted depth.
    const double q = static_cast<double>(K(i).distance) +
                     (static_cast<double>(K(i - 1).distance) - K(i).distance) * (1.0 - u) -
                     kc.distance;
    const double a = static_cast<double>(A.distance) - kc.distance;
    const double b = static_cast<double>(B.distance) - kc.distance;
    const double S = a + b;
    double v = 0.0;
    if (std::fabs(S) > 1e-24)
        v = (std::sqrt(S * q - b * a) + a) / S;
    else if (a != 0.0)
        v = (a - q) / (2.0 * a);
    const auto vf = static_cast<float>(v);
    return LerpPathKey(LerpPathKey(A, kc, vf), LerpPathKey(kc, B, vf), vf);
}

Point3 PerspectiveDeformer::DeformPoint(Point3 p, float distortion) const {
    const int m = static_cast<int>(keys.size());
    if (m == 0) return p;
    const float d = std::max(-p.z, NearestDepth);
    int k = 0;
    while (k < m && d > keys[k].distance)
        ++k;
    PathKey key;
    float D = 0.0f;
    if (k < m) {
        float u = 0.0f;
        if (k == 0)
            u = std::max(d / keys[0].distance, 1.1754944e-38f);
        else
            u = (d - keys[k - 1].distance) / (keys[k].distance - keys[k - 1].distance);
        key = EvaluatePath(k, u);
        D = key.distance;
        if (k == 0 && d == NearestDepth) key.offset += firstOffsetSlope * (-p.z - key.distance);
    } else {
        key = EvaluatePath(m - 1, 1.0f);
        key.halfWidth += (d - key.distance) * lastWidthSlope;
        key.offset += lastOffsetSlope * (-p.z - key.distance);
        D = d;
    }
    float x = p.x;
    float y = p.y;
    if (key.twist != 0.0f) {
        const float c = std::cos(key.twist);
        const float sn = std::sin(key.twist);
        x = p.x * c - p.y * sn;
        y = p.y * c + p.x * sn;
    }
    if (key.halfWidth != 0.0f) {
        const float scale = (D * cameraSlope + cameraIntercept) / key.halfWidth;
        p.x = x * scale;
        p.y = y * scale;
    }
    p.x -= key.offset.x;
    p.y -= key.offset.y;
    if (distortion != 0.0f) {
        const float r = std::sqrt(p.x * p.x + p.y * p.y) * 0.70710677f;
        const float w = std::fabs(key.halfWidth);
        if (r < w && r != 0.0f) {
            const float t = r / w;
            const float g =
                distortion > 0.0f ? std::sqrt(t) * (1.0f - t) + t * t : (2.0f - t) * t * t;
            const float f = std::fabs(distortion) * (g - t) / t + 1.0f;
            p.x *= f;
            p.y *= f;
        }
    }
    return p;
}

Point3 PerspectiveDeformer::DeformWorld(const Point3& p, const Matrix3& toCamera,
                                        float distortion) const {
    return cameraTM.PointTransform(DeformPoint(toCamera.PointTransform(p), distortion));
}

template <class GetPoint, class SetPoint>
void PerspectiveDeformer::MoveVertices(int count, const BitArray* selected, const float* weights,
                                       float distortion, GetPoint get, SetPoint set) const {
    const Matrix3 toCamera = Inverse(cameraTM);
    for (int i = 0; i < count; ++i) {
        if (weights == nullptr && selected != nullptr && !(*selected)[i]) continue;
        const Point3 from = get(i);
        const Point3 moved = DeformWorld(from, toCamera, distortion);
        if (weights == nullptr || weights[i] == 1.0f)
            set(i, moved);
        else
            set(i, from + (moved - from) * weights[i]);
    }
}

void PerspectiveDeformer::DeformMesh(Mesh& mesh, float distortion) const {
    if (keys.empty()) return;
    const int nv = mesh.getNumVerts();
    auto get = [&](int i) { return mesh.verts[static_cast<std::size_t>(i)]; };
    auto set = [&](int i, const Point3& p) { mesh.verts[static_cast<std::size_t>(i)] = p; };
    if (mesh.vDataSupport(VDATA_SELECT) && mesh.vertexFloat(VDATA_SELECT) != nullptr) {
        MoveVertices(nv, nullptr, mesh.vertexFloat(VDATA_SELECT), distortion, get, set);
        return;
    }
    if ((mesh.selLevel & MESH_VERTEX) != 0) {
        MoveVertices(nv, &mesh.vertSel, nullptr, distortion, get, set);
        return;
    }
    if ((mesh.selLevel & (MESH_FACE | MESH_EDGE)) == 0) {
        MoveVertices(nv, nullptr, nullptr, distortion, get, set);
        return;
    }
    // Each vertex moves once, however many selected faces or edges share it.
    BitArray moving(nv);
    if (moving.GetSize() != nv) return;
    const int nf = mesh.getNumFaces();
    for (int f = 0; f < nf; ++f) {
        const Face& face = mesh.faces[static_cast<std::size_t>(f)];
        for (int e = 0; e < 3; ++e) {
            const bool take = (mesh.selLevel & MESH_FACE) != 0 ? mesh.faceSel[f] != 0
                                                               : mesh.edgeSel[3 * f + e] != 0;
            if (!take) continue;
            moving.Set(static_cast<int>(face.v[e]));
            moving.Set(static_cast<int>(face.v[(e + 1) % 3]));
        }
    }
    MoveVertices(nv, &moving, nullptr, distortion, get, set);
}

void PerspectiveDeformer::DeformMNMesh(MNMesh& mesh, float distortion) const {
    if (keys.empty()) return;
    const int nv = mesh.VNum();
    auto get = [&](int i) { return mesh.v[static_cast<std::size_t>(i)].p; };
    auto set = [&](int i, const Point3& p) { mesh.v[static_cast<std::size_t>(i)].p = p; };
    if (mesh.vDataSupport(VDATA_SELECT) && mesh.vertexFloat(VDATA_SELECT) != nullptr) {
        MoveVertices(nv, nullptr, mesh.vertexFloat(VDATA_SELECT), distortion, get, set);
        return;
    }
    BitArray moving;
    switch (mesh.selLevel) {
        case MNM_SL_VERTEX:
            if (!mesh.getVerticesByFlag(moving, MN_SEL) || moving.GetSize() != nv) return;
            break;
        case MNM_SL_EDGE: {
            BitArray edges;
            if (!mesh.getEdgesByFlag(edges, MN_SEL) || edges.GetSize() != mesh.ENum()) return;
            moving.SetSize(nv);
            for (int e = 0; e < mesh.ENum(); ++e)
                if (edges[e]) {
                    moving.Set(mesh.e[static_cast<std::size_t>(e)].v1);
                    moving.Set(mesh.e[static_cast<std::size_t>(e)].v2);
                }
            break;
        }
        case MNM_SL_FACE: {
            BitArray faces;
            if (!mesh.getFacesByFlag(faces, MN_SEL) || faces.GetSize() != mesh.FNum()) return;
            moving.SetSize(nv);
            for (int f = 0; f < mesh.FNum(); ++f)
                if (faces[f])
                    for (int vtx : mesh.f[static_cast<std::size_t>(f)].vtx)
                        moving.Set(vtx);
            break;
        }
        default:
            MoveVertices(nv, nullptr, nullptr, distortion, get, set);
            return;
    }
    MoveVertices(nv, &moving, nullptr, distortion, get, set);
}

std::array<Point3, 4> GetSWPointFrameCorners(const PathKey& key, float aspect) {
    const float hw = key.halfWidth;
    const float hh = hw / std::max(aspect, 0.000001f);
    const Point3 X = Point3(std::cos(key.twist), std::sin(key.twist), 0.0f) * hw;
    const Point3 Y = Point3(-std::sin(key.twist), std::cos(key.twist), 0.0f) * hh;
    const Point3 O(key.offset.x, key.offset.y, key.distance);
    return {-X - Y - O, X - Y - O, X + Y - O, -X + Y - O};
}
