#pragma once
// Fills one engine render object from a host render instance: vertices, faces with their
// flags, corner normals, map channels, selected-edge marks, transforms, box and
// visibility.

#include <cstdint>
#include <vector>

#include <matrix3.h>

class Mesh;
class Point3;
class RenderInstance;
class TVFace;
namespace Lnt4Lib {
class RenderObject;
class UVMesh;
}  // namespace Lnt4Lib

// Which node visibility decides whether the object is drawn.
constexpr std::int32_t VisibilityCamera = 0;
constexpr std::int32_t VisibilityReflection = 1;  // any value other than 0

// Builds one object in three steps: Begin asks the host's materials and node on the
// calling thread (they are not safe to ask from workers) and sets what is per object;
// Allocate sizes the object's lists without filling them, which costs next to nothing, so
// the pages are first touched by the threads that fill them; CopyVertices and FillFaces
// then write disjoint parts, each only its own elements, so the object is the same however
// the steps are spread over threads.
class UVMeshBuilder {
public:
    // reference: the frame's own object of the same node when a reflection map's scene is
    // built (its transforms replace the instance's), else null. transform carries the frame
    // camera's space into the map camera's (identity for the frame). False when the
    // instance has no mesh or its material gives no material id.
    bool Begin(Lnt4Lib::RenderObject& object, RenderInstance& instance,
               const Lnt4Lib::RenderObject* reference, const Matrix3& transform,
               std::int32_t visibility);
    int FaceCount() const { return faceCount; }
    // After Begin, before the copies.
    void Allocate();
    // The vertices of the object and of its map channels, once after Allocate.
    void CopyVertices() const;
    // Faces [first, end) of the object Begin set up; the builder must outlive the calls.
    void FillFaces(int first, int end) const;

private:
    struct Channel {
        const TVFace* mapFaces = nullptr;  // one per mesh face
        const Point3* mapVerts = nullptr;  // as many as out->vertices
        Lnt4Lib::UVMesh* out = nullptr;
    };
    Lnt4Lib::RenderObject* object = nullptr;
    RenderInstance* instance = nullptr;
    Mesh* mesh = nullptr;
    int faceCount = 0;
    std::uint32_t idCount = 0;
    std::vector<std::uint32_t> twoSided;  // TwoSided flag per material id
    std::vector<int> usableChannels;
    std::vector<Channel> channels;
    int selectChannel = -1;  // map channel of the select edge marks, -1 without
};
