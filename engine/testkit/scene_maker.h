#pragma once
// Scenes made in code for the engine's tests and benchmarks: views, tori and boxes.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.h"
#include "engine/render_object.h"
#include "engine/scene_view.h"

namespace Lnt4Lib::SceneMaker {

struct ViewSetup {
    int width = 640;   // pixels
    int height = 480;  // pixels
    std::int32_t projection = ProjectionPerspective;
    // Pixels per camera unit (at depth 1 in perspective); 0 takes 0.625 * width, the same
    // framing at every size (400 at 640 wide).
    float scale = 0.0f;
    float nearZ = -1.0f;  // camera space
    float farZ = -100.0f;
};

// A camera on the centre of the image; x runs left and y up on the screen at negative depth.
SceneView MakeView(const ViewSetup& setup = {});

// Turned about x so that the top of an object leans towards the camera, then moved to `at`.
AffineMatrix Tilted(Point3 at);

// An object of these vertices (object space) and faces at `toCamera`, its box around its
// vertices.
std::shared_ptr<RenderObject> MakeObject(std::vector<Point3> vertices,
                                         std::vector<RenderFace> faces,
                                         const AffineMatrix& toCamera = {});

// The two triangles of each quad (ring r, segment s): TubeFirst is (r, s) (r, s + 1)
// (r + 1, s + 1) and (r, s) (r + 1, s + 1) (r + 1, s); RingFirst is the other winding.
enum class TorusWinding { TubeFirst, RingFirst };

// A torus around the y axis, radii 2 and 0.7, of rings x segments quads.
struct TorusShape {
    int rings = 3;     // >= 3
    int segments = 3;  // >= 3
    TorusWinding winding = TorusWinding::TubeFirst;
    std::uint32_t faceFlags = 0;                          // RenderFaceFlag bits of every face
    std::uint32_t smoothingGroups = 0;                    // of every face
    std::function<std::uint16_t(int ring)> ringMaterial;  // material id per ring; empty: 0
};

// rings x segments of about `triangles` triangles (at least 3 x 3).
TorusShape TorusOfAbout(std::int64_t triangles);
// The same with smoothing group 1 and material 1 on every other run of four rings, so that
// material edges run round it.
TorusShape BandedTorusOfAbout(std::int64_t triangles);

std::shared_ptr<RenderObject> MakeTorus(const TorusShape& shape, const AffineMatrix& toCamera);

// A box of half size h, two triangles per side, no edge flags, smoothing group or material.
std::shared_ptr<RenderObject> MakeBox(Point3 h, const AffineMatrix& toCamera);

// One square of half size h in the object's xy plane, given `copies` times over on its four
// shared corners (two triangles each): a stack of coincident faces, as doubled geometry or
// a decal gives.
std::shared_ptr<RenderObject> MakeQuadStack(int copies, float h, const AffineMatrix& toCamera);

// A 20 x 20 grid of small boxes, each turned its own way, filling a view of MakeView's
// framing at depth about 8.
std::vector<std::shared_ptr<RenderObject>> MakeBoxGrid();

}  // namespace Lnt4Lib::SceneMaker
