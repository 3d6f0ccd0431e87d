#pragma once
// The distinct face geometries below each node of a face tree. Stacked copies of a face
// (decals, doubled geometry) give a node many faces with one geometry; a node lists up to
// MaxNodeFaceKinds positions of distinct geometry below it, so a walk answers for all copies
// at once.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/geometry.h"
#include "engine/isect_tree.h"
#include "engine/render_object.h"

namespace Lnt4Lib {

constexpr std::int32_t MaxNodeFaceKinds = 4;

struct NodeFaceKinds {
    std::array<std::int32_t, MaxNodeFaceKinds> positions{};  // tree positions
    std::int32_t count = -1;                                 // -1: more kinds than listed
    // Of the node's box and depth range and the listed geometry, equal for nodes of equal
    // bits in any object; only with count >= 0.
    std::uint64_t hash = 0;
};

// Adds the bytes of value to an FNV-1a hash.
template <typename T>
void HashBits(std::uint64_t& hash, const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (const unsigned char byte : bytes)
        hash = (hash ^ byte) * 0x100000001b3ull;
}

constexpr std::uint64_t HashSeed = 0xcbf29ce484222325ull;

// Bits, not values, so that equal data answers every test alike (NaNs and signed zeros too).
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// One entry per tree node. Faces count as one geometry when their screen triangle, plane
// normal and first corner (camera space) are bit-identical.
std::vector<NodeFaceKinds> ListFaceKinds(const ISectTree& tree, const RenderFace* faces,
                                         const Point3* normals, const Point3* cameraVertices);

}  // namespace Lnt4Lib
