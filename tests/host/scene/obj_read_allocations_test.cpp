// What reading an OBJ file asks of the heap: its lists are sized once from what the file
// holds, so the number of allocations does not grow with the size of a mesh (a list that
// grew by doubling would add one per doubling, each a copy into fresh pages), and the bytes
// the reader asks for beyond its groups stay about those of the file on any number of
// threads. This program counts every operator new and its bytes, so it holds only these
// tests.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "host/scene/mesh_normals.h"
#include "host/scene/obj_scene.h"
#include "tests/support/scratch_folder.h"

namespace {

std::atomic<std::int64_t> allocations{0};
std::atomic<std::int64_t> bytesAsked{0};

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytesAsked.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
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
// per cell, as one object, written in `folder`.
fs::path WriteGrid(const ScratchFolder& folder, int side) {
    const fs::path path = folder.path / ("grid_" + std::to_string(side) + ".obj");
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

// `count` boxes, each its own object of quads with v/vt/vn corners and a name past the
// short-string room, as an exporter writes a city of buildings, written in `folder`.
fs::path WriteBoxes(const ScratchFolder& folder, int count) {
    const fs::path path = folder.path / ("boxes_" + std::to_string(count) + ".obj");
    std::ofstream out(path, std::ios::binary);
    constexpr int Quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int b = 0; b < count; ++b) {
        out << "o Building." << b << "\n";
        for (int k = 0; k < 8; ++k)
            out << "v " << b * 2 + (k & 1) << ' ' << (k >> 1 & 1) << ' ' << (k >> 2 & 1) << '\n';
        out << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
        out << "vn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\nvn 0 0 -1\nvn 0 0 1\ns 1\n";
        for (int q = 0; q < 6; ++q) {
            out << 'f';
            for (int k = 0; k < 4; ++k)
                out << ' ' << 8 * b + Quads[q][k] + 1 << '/' << 4 * b + k + 1 << '/'
                    << 6 * b + q + 1;
            out << '\n';
        }
    }
    return path;
}

// Allocations of one read on one thread (one block: the file stays under the block size).
std::int64_t AllocationsToRead(const fs::path& path, std::vector<host::ObjGroup>& groups) {
    std::string error;
    const std::int64_t before = allocations.load();
    const bool read = host::ReadObjFile(path, groups, error, 1);
    const std::int64_t after = allocations.load();
    EXPECT_TRUE(read) << error;
    return after - before;
}

std::int64_t AllocationsToRead(const fs::path& path, std::size_t& faces) {
    std::vector<host::ObjGroup> groups;
    const std::int64_t count = AllocationsToRead(path, groups);
    faces = groups.empty() ? 0 : static_cast<std::size_t>(groups[0].mesh.getNumFaces());
    return count;
}

TEST(ObjReadAllocations, DoNotGrowWithTheMesh) {
    const ScratchFolder folder("lnt4-obj-allocations");
    const fs::path small = WriteGrid(folder, 16);
    const fs::path large = WriteGrid(folder, 256);
    std::size_t smallFaces = 0, largeFaces = 0;
    const std::int64_t forSmall = AllocationsToRead(small, smallFaces);
    const std::int64_t forLarge = AllocationsToRead(large, largeFaces);
    EXPECT_EQ(smallFaces, 2u * 15 * 15);
    EXPECT_EQ(largeFaces, 2u * 255 * 255);
    // 290 times the faces; the counts may differ only by a list or two sized by doubling in
    // the reader's bookkeeping of the file (at most one per size step of 16 x).
    EXPECT_LE(forLarge, forSmall + 4) << forSmall << " allocations for the small grid";
}

// Each object of a file costs the reader no allocation beyond those its group holds (its
// name and its mesh's lists, counted by copying one): the reader's own lists are sized once
// per read, not once per object.
TEST(ObjReadAllocations, PerObjectNoMoreThanTheGroupHolds) {
    constexpr int Few = 20, Many = 420;
    const ScratchFolder folder("lnt4-obj-allocations");
    const fs::path few = WriteBoxes(folder, Few);
    const fs::path many = WriteBoxes(folder, Many);
    std::vector<host::ObjGroup> fewGroups, manyGroups;
    const std::int64_t forFew = AllocationsToRead(few, fewGroups);
    const std::int64_t forMany = AllocationsToRead(many, manyGroups);
    ASSERT_EQ(manyGroups.size(), static_cast<std::size_t>(Many));
    ASSERT_EQ(manyGroups.back().mesh.getNumFaces(), 12);
    const std::int64_t beforeCopy = allocations.load();
    const host::ObjGroup copy = manyGroups.back();
    const std::int64_t held = allocations.load() - beforeCopy;
    EXPECT_EQ(copy.mesh.getNumFaces(), 12);
    // The lists of the whole file (a few grow by doubling) may add a handful.
    EXPECT_LE(forMany - forFew, held * (Many - Few) + 16)
        << held << " allocations held by one group, " << forFew << " to read " << Few << " objects";
}

// The bytes the reader asks for beyond what its groups hold (counted by copying them), on
// one thread and on eight: each block parses into its part of the file's lists, sized from
// what the blocks hold, and a group's first-use tables span the indices it uses. Lists
// reserved for the most each block could hold, values copied once more from the blocks
// into the file, or tables over every value of the file on each thread would each add
// about the file's size again. The file of about 2 MB keeps every list of the reader under
// a large page, so that all come from operator new.
TEST(ObjReadAllocations, ReaderBytesStayNearTheFileOnAnyThreadCount) {
    constexpr int Boxes = 4000;
    const ScratchFolder folder("lnt4-obj-allocations");
    const fs::path path = WriteBoxes(folder, Boxes);
    const auto fileBytes = static_cast<std::int64_t>(fs::file_size(path));
    for (const int threads : {1, 8}) {
        std::vector<host::ObjGroup> groups;
        std::string error;
        const std::int64_t before = bytesAsked.load();
        ASSERT_TRUE(host::ReadObjFile(path, groups, error, threads)) << error;
        const std::int64_t asked = bytesAsked.load() - before;
        ASSERT_EQ(groups.size(), static_cast<std::size_t>(Boxes));
        const std::int64_t beforeCopy = bytesAsked.load();
        const std::vector<host::ObjGroup> copy = groups;
        const std::int64_t held = bytesAsked.load() - beforeCopy;
        EXPECT_LE(asked - held, fileBytes + fileBytes / 2)
            << "on " << threads << " threads, for a file of " << fileBytes
            << " bytes whose groups hold " << held;
    }
}

// A mesh the reader fills comes on large pages wherever a list fills half a large page or
// more: such a list starts on a large page of its own, so that filling it faults in a few
// large pages instead of a page every 4 KiB.
TEST(ObjReadAllocations, LargeMeshListsStartOnALargePage) {
    const ScratchFolder folder("lnt4-obj-allocations");
    const fs::path path = WriteGrid(folder, 256);
    std::vector<host::ObjGroup> groups;
    std::string error;
    ASSERT_TRUE(host::ReadObjFile(path, groups, error, 2)) << error;
    ASSERT_EQ(groups.size(), 1u);
    Mesh& mesh = groups[0].mesh;
    MeshNormalSpec* spec = mesh.GetSpecifiedNormals();
    ASSERT_NE(spec, nullptr);
    ASSERT_NE(mesh.mapFaces(1), nullptr);
    constexpr std::size_t LargePage = std::size_t{2} << 20;
    const std::size_t faces = 2u * 255 * 255;
    struct List {
        const char* name;
        const void* data;
        std::size_t bytes;
    };
    const List lists[] = {{"faces", mesh.faces.data(), faces * sizeof(Face)},
                          {"map faces", mesh.mapFaces(1), faces * sizeof(TVFace)},
                          {"normal faces", &spec->Face(0), faces * sizeof(MeshNormalFace)}};
    for (const List& list : lists) {
        ASSERT_GE(list.bytes, LargePage / 2) << list.name;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.data) % LargePage, 0u) << list.name;
    }
}

}  // namespace
