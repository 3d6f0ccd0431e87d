// What reading an OBJ file asks of the heap: its lists are sized once from what the file
// holds, so the number of allocations does not grow with the size of a mesh (a list that
// grew by doubling would add one per doubling, each a copy into fresh pages). This program
// counts every operator new, so it holds only these tests.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "host/scene/obj_scene.h"

namespace {

std::atomic<std::int64_t> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;

// A grid of side x side vertices with texture coordinates and one normal, two triangles
// per cell, as one object.
fs::path WriteGrid(int side) {
    const fs::path path =
        fs::temp_directory_path() / ("lintra_obj_allocations_" + std::to_string(side) + ".obj");
    std::ofstream out(path, std::ios::binary);
    out << "o Grid\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out << "v " << x << ' ' << y << " 0\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out << "vt " << x << ' ' << y << '\n';
    out << "vn 0 0 1\ns 1\n";
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            const int a = y * side + x + 1, b = a + 1, c = a + side + 1, d = a + side;
            out << "f " << a << '/' << a << "/1 " << b << '/' << b << "/1 " << c << '/' << c
                << "/1\n";
            out << "f " << a << '/' << a << "/1 " << c << '/' << c << "/1 " << d << '/' << d
                << "/1\n";
        }
    }
    return path;
}

// Allocations of one read on one thread (one block: the file stays under the block size).
std::int64_t AllocationsToRead(const fs::path& path, std::size_t& faces) {
    std::vector<host::ObjGroup> groups;
    std::string error;
    const std::int64_t before = allocations.load();
    const bool read = host::ReadObjFile(path, groups, error, 1);
    const std::int64_t after = allocations.load();
    EXPECT_TRUE(read) << error;
    faces = groups.empty() ? 0 : static_cast<std::size_t>(groups[0].mesh.getNumFaces());
    return after - before;
}

TEST(ObjReadAllocations, DoNotGrowWithTheMesh) {
    const fs::path small = WriteGrid(16);
    const fs::path large = WriteGrid(256);
    std::size_t smallFaces = 0, largeFaces = 0;
    const std::int64_t forSmall = AllocationsToRead(small, smallFaces);
    const std::int64_t forLarge = AllocationsToRead(large, largeFaces);
    fs::remove(small);
    fs::remove(large);
    EXPECT_EQ(smallFaces, 2u * 15 * 15);
    EXPECT_EQ(largeFaces, 2u * 255 * 255);
    // 290 times the faces; the counts may differ only by a list or two sized by doubling in
    // the reader's bookkeeping of the file (at most one per size step of 16 x).
    EXPECT_LE(forLarge, forSmall + 4) << forSmall << " allocations for the small grid";
}

}  // namespace
