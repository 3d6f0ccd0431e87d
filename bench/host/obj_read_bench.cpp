// Reading an OBJ file into groups (parse and mesh building) and making their nodes, for
// tori of 10^4 to 10^6 triangles written as an exporter writes them (v/vt/vn on every
// corner, one normal per face), on 1 to 8 threads; and a city of 2 x 10^3 to 5 x 10^4
// boxes, one object each, whose CPU time per object must stay flat as the count grows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/scratch_folder.h"
#include "engine/testkit/scene_maker.h"
#include "host/base/geom.h"
#include "host/base/matrix3.h"
#include "host/scene/obj_scene.h"
#include "host/scene/scene.h"

namespace {

namespace fs = std::filesystem;

// Files written once per size in a folder of the run's own; removed at exit.
class BenchFiles {
public:
    using Writer = fs::path (*)(const fs::path& folder, std::int64_t size);
    explicit BenchFiles(Writer write) : write(write) {}
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;
    const fs::path& Of(std::int64_t size) {
        auto [it, added] = files.try_emplace(size);
        if (added) it->second = write(folder.path, size);
        return it->second;
    }

private:
    Writer write;
    benchsupport::ScratchFolder folder{"lnt4-obj-read-bench"};
    std::map<std::int64_t, fs::path> files;
};

// A torus of about `triangles` triangles.
fs::path WriteTorus(const fs::path& folder, std::int64_t triangles) {
    const std::shared_ptr<Lnt4Lib::RenderObject> torus =
        Lnt4Lib::SceneMaker::MakeTorus(Lnt4Lib::SceneMaker::TorusOfAbout(triangles), {});
    const fs::path path = folder / ("torus_" + std::to_string(triangles) + ".obj");
    std::ofstream out(path, std::ios::binary);
    out << "o Torus\n";
    char line[128];
    for (const Lnt4Lib::Point3& p : torus->vertices) {
        std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", p.x, p.y, p.z);
        out << line;
    }
    for (const Lnt4Lib::Point3& p : torus->vertices) {
        std::snprintf(line, sizeof line, "vt %.6f %.6f\n", p.x * 0.25f + 0.5f, p.y * 0.25f + 0.5f);
        out << line;
    }
    for (const Lnt4Lib::RenderFace& f : torus->faces) {
        const auto corner = [&](int k) {
            const Lnt4Lib::Point3& p = torus->vertices[f.v[static_cast<std::size_t>(k)]];
            return ::Point3(p.x, p.y, p.z);
        };
        const ::Point3 n = Normalize(CrossProd(corner(1) - corner(0), corner(2) - corner(0)));
        std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f\n", n.x, n.y, n.z);
        out << line;
    }
    out << "s 0\n";
    for (std::size_t i = 0; i < torus->faces.size(); ++i) {
        const auto& v = torus->faces[i].v;
        std::snprintf(line, sizeof line, "f %u/%u/%zu %u/%u/%zu %u/%u/%zu\n", v[0] + 1, v[0] + 1,
                      i + 1, v[1] + 1, v[1] + 1, i + 1, v[2] + 1, v[2] + 1, i + 1);
        out << line;
    }
    return path;
}

BenchFiles& Files() {
    static BenchFiles files(&WriteTorus);
    return files;
}

// Boxes in rows, each its own object of quads with v/vt/vn corners, as an exporter writes a
// city of buildings.
fs::path WriteCity(const fs::path& folder, std::int64_t boxes) {
    const fs::path path = folder / ("city_" + std::to_string(boxes) + ".obj");
    std::ofstream out(path, std::ios::binary);
    // Corner k of a unit box: bit 0 -> x, bit 1 -> y, bit 2 -> z.
    constexpr int Quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    char line[128];
    for (std::int64_t b = 0; b < boxes; ++b) {
        out << "o Box." << b << "\n";
        const float x = static_cast<float>(b % 100) * 2.0f;
        const float y = static_cast<float>(b / 100) * 2.0f;
        for (int k = 0; k < 8; ++k) {
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x + (k & 1), y + (k >> 1 & 1),
                          static_cast<float>(k >> 2 & 1) * 3.0f);
            out << line;
        }
        out << "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
        out << "vn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\nvn 0 0 -1\nvn 0 0 1\n";
        out << "s 0\n";
        const std::int64_t v0 = 8 * b + 1, t0 = 4 * b + 1, n0 = 6 * b + 1;
        for (int q = 0; q < 6; ++q) {
            out << "f";
            for (int k = 0; k < 4; ++k)
                out << ' ' << v0 + Quads[q][k] << '/' << t0 + k << '/' << n0 + q;
            out << "\n";
        }
    }
    return path;
}

// Reads the file of size range(0) on range(1) threads.
void ReadEachIteration(benchmark::State& state, BenchFiles& files) {
    const fs::path& path = files.Of(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        std::vector<host::ObjGroup> groups;
        std::string error;
        if (!host::ReadObjFile(path, groups, error, threads)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(groups.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadObjFile(benchmark::State& state) {
    ReadEachIteration(state, Files());
}
BENCHMARK(BM_ReadObjFile)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Many small objects: the work per object must not grow with their count.
void BM_ReadManyObjects(benchmark::State& state) {
    static BenchFiles files(&WriteCity);
    ReadEachIteration(state, files);
}
BENCHMARK(BM_ReadManyObjects)
    ->ArgsProduct({{2'000, 20'000, 50'000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The nodes the host program makes from the groups: the mesh copy and the node.
void BM_AddObjNodes(benchmark::State& state) {
    std::vector<host::ObjGroup> groups;
    std::string error;
    if (!host::ReadObjFile(Files().Of(state.range(0)), groups, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(host::AddObjNodes(groups, Matrix3()).data());
        state.PauseTiming();
        host::ResetScene();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddObjNodes)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
