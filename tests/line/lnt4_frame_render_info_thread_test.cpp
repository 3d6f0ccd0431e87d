#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render_object.h"
#include "host/base/system.h"
#include "host/render/host_render_instance.h"
#include "host/scene/inode.h"
#include "line/build_uv_mesh.h"
#include "line/lnt4_frame_render_info.h"
#include "tests/line/render_glue_test_scene.h"

namespace {

// A wavy grid of side * side quads, with smoothing groups in stripes, a map channel and
// edge flags that vary per face: more faces than one copy job takes, so the copy spreads
// over the workers.
std::unique_ptr<Mesh> MakeWavyGrid(int side) {
    auto mesh = std::make_unique<Mesh>();
    const int row = side + 1;
    mesh->setNumVerts(row * row);
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            mesh->setVert(y * row + x, Point3(static_cast<float>(x), static_cast<float>(y),
                                              std::sin(0.3f * static_cast<float>(x)) *
                                                  std::cos(0.2f * static_cast<float>(y))));
    mesh->setNumFaces(2 * side * side);
    mesh->setMapSupport(1);
    mesh->setNumMapVerts(1, row * row);
    for (int v = 0; v < row * row; ++v)
        mesh->mapVerts(1)[v] = UVVert(static_cast<float>(v % row), static_cast<float>(v / row), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const auto a = static_cast<DWORD>(y * row + x);
            const DWORD b = a + 1;
            const auto c = static_cast<DWORD>(a + row);
            const DWORD d = c + 1;
            const int f = 2 * (y * side + x);
            mesh->faces[f].setVerts(a, b, d);
            mesh->faces[f + 1].setVerts(a, d, c);
            for (int k : {f, f + 1}) {
                mesh->faces[k].setSmGroup(1u << (y % 3));
                mesh->faces[k].setEdgeVisFlags(k % 2 == 0, k % 3 == 0, true);
                mesh->faces[k].setMatID(static_cast<MtlID>(x % 2));
                mesh->mapFaces(1)[k] =
                    TVFace(mesh->faces[k].v[0], mesh->faces[k].v[1], mesh->faces[k].v[2]);
            }
        }
    return mesh;
}

class FrameRenderInfoWorkers : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { gluetest::SetDefaultCamera(context); }
    void TearDown() override {
        host::SetProcessorCountOverride(0);
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
    }

    host::HostRenderContext context;
};

// The copy in face ranges on any number of workers gives what one whole copy gives.
TEST_P(FrameRenderInfoWorkers, ObjectsMatchAWholeBuildOfEachInstance) {
    std::vector<Lnt4Lib::RenderObject> whole(3);
    for (int i = 0; i < 3; ++i) {
        INode* node = gluetest::MakeNode(L"Grid");
        host::HostRenderInstance& instance =
            gluetest::AddInstance(context, node, MakeWavyGrid(70 + 10 * i), node->GetMtl(),
                                  TransMatrix(Point3(0, 0, -40.0f - 5.0f * static_cast<float>(i))));
        ASSERT_TRUE(BuildUVMesh(whole[static_cast<std::size_t>(i)], instance, nullptr, Matrix3(),
                                VisibilityCamera));
    }
    host::SetProcessorCountOverride(GetParam());
    Lnt4FrameRenderInfo info;
    ASSERT_TRUE(info.Initialize(context, 0, nullptr, Matrix3()));
    ASSERT_EQ(info.objects.size(), 3u);
    for (std::size_t i = 0; i < info.objects.size(); ++i) {
        SCOPED_TRACE(i);
        const Lnt4Lib::RenderObject& a = whole[i];
        const Lnt4Lib::RenderObject& b = *info.objects[i];
        ASSERT_GT(b.faces.size(), 8192u);
        EXPECT_EQ(b.vertices, a.vertices);
        EXPECT_EQ(b.faces, a.faces);
        EXPECT_EQ(b.cornerNormals, a.cornerNormals);
        ASSERT_EQ(b.mapChannels.size(), 2u);
        EXPECT_EQ(b.mapChannels[1]->faces, a.mapChannels[1]->faces);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, FrameRenderInfoWorkers, ::testing::Values(1, 2, 3, 8));

}  // namespace
