#pragma once
// The perspective deformation: a path of keys along a camera's view depth, built from the
// camera modifier's switch points, and the movement of points and meshes along it. A point
// at depth d is turned, scaled and shifted so that the view frame of the path at d fills
// the camera's own frame at d.

#include <array>
#include <vector>

#include <bitarray.h>
#include <matrix3.h>
#include <object.h>
#include <point2.h>

class INode;
class Mesh;
class MNMesh;

// The evaluated values of one switch point at one time.
struct SWPointValues {
    float rangeValue = 0.0f;        // when its range is given by value, else 0
    INode* rangeNode = nullptr;     // when its range is given by an object
    float fov = 0.0f;               // degrees
    int fovInitial = 0;             // use the camera's own field of view
    int fovOrtho = 0;               // keep the previous width
    int fovInvert = 0;              // negate the angle
    float twist = 0.0f;             // degrees
    float offsetHorizontal = 0.0f;  // percent
    float offsetVartical = 0.0f;    // percent
};

struct PathKey {
    float distance = 0.0f;   // depth in front of the camera, scene units
    float halfWidth = 0.0f;  // half the width of the view frame at that depth
    float twist = 0.0f;      // radians
    Point2 offset;           // scene units
};

// Each of the five floats of a goes toward b by u.
PathKey LerpPathKey(const PathKey& a, const PathKey& b, float u);

class PerspectiveDeformer {
public:
    // Builds the path; it stays empty without a camera node, without entries, or when the
    // node does not evaluate to a camera with a state.
    void Build(TimeValue t, std::vector<SWPointValues> values, INode* cameraNode, float smoothing,
               Point2 modifierOffset);
    // The same from a camera's state and object transform at t.
    void Build(TimeValue t, const std::vector<SWPointValues>& values, const CameraState& camera,
               const Matrix3& cameraTM, float smoothing, Point2 modifierOffset);

    bool Empty() const { return keys.empty(); }
    const std::vector<PathKey>& Keys() const { return keys; }
    const Matrix3& CameraTM() const { return cameraTM; }

    // The key at parameter u (0..1) of segment i, the segment from key i - 1 (the origin
    // key for i = 0) to key i, with Bézier corners around the keys.
    PathKey EvaluatePath(int i, float u) const;
    // p in camera space (the camera looks down -Z); z never changes.
    Point3 DeformPoint(Point3 p, float distortion) const;
    // Move the selected vertices of a world-space mesh.
    void DeformMesh(Mesh& mesh, float distortion) const;
    void DeformMNMesh(MNMesh& mesh, float distortion) const;

private:
    Point3 DeformWorld(const Point3& p, const Matrix3& toCamera, float distortion) const;
    // Moves the vertices: all, or those whose bit is set, or blended by soft weights.
    template <class GetPoint, class SetPoint>
    void MoveVertices(int count, const BitArray* selected, const float* weights, float distortion,
                      GetPoint get, SetPoint set) const;

    float smoothing = 0.0f;  // 0..1
    std::vector<PathKey> keys;
    PathKey originKey;
    CameraState cameraState;
    Matrix3 cameraTM;
    float cameraSlope = 0.0f;
    float cameraIntercept = 0.0f;
    Point2 firstOffsetSlope;
    Point2 lastOffsetSlope;
    float lastWidthSlope = 0.0f;
};

// The four corners of the view frame of a key in camera space, for a render aspect
// (width / height).
std::array<Point3, 4> GetSWPointFrameCorners(const PathKey& key, float aspect);
