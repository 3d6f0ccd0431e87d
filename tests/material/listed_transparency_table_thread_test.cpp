#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/module_seams.h"
#include "host/pb2/iparam_block2.h"
#include "host/render/host_render_context.h"
#include "host/render/host_render_instance.h"
#include "host/scene/mesh.h"
#include "host/shade/default_shade_context.h"
#include "host/shade/std_mtl.h"
#include "host/testkit/owned.h"
#include "material/listed_transparency_table.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_ex.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/material/split_over_threads.h"

namespace listed_transparency_table_thread_test {
namespace {

constexpr int InstanceCount = 24;
constexpr int FaceCount = 16;

// What the tracer's four questions answer for one face seen from one side.
struct Answers {
    bool object = false;
    bool gather = false;
    bool occluder = false;
    float weight = 0.0f;
    bool operator==(const Answers&) const = default;
};

// Render threads ask the table of one frame about the faces of every instance at once:
// instances wear the listed material, the toon material itself or an unlisted one.
class SpecificTranspThreads : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        mtl.reset(static_cast<Lnt4Mtl*>(GetLnt4MtlDesc()->Create(FALSE)));
        listed.reset(NewDefaultStdMat());
        plain.reset(NewDefaultStdMat());
        auto* advanced = static_cast<Lnt4MtlEx*>(mtl->GetSubMtl(1));
        advanced->GetParamBlock(0)->SetValue(mtlex_specificTranspEnable, 0, 1);
        advanced->AddMaterials({listed.get()});
        advanced->SetTranspMaterialValues({60.0f});
        Mtl* worn[] = {listed.get(), mtl.get(), plain.get()};
        for (int i = 0; i < InstanceCount; ++i) {
            auto instance = std::make_unique<host::HostRenderInstance>();
            auto mesh = std::make_unique<Mesh>();
            mesh->setNumFaces(FaceCount);
            for (int f = 0; f < FaceCount; ++f)
                mesh->setFaceMtlIndex(f, static_cast<MtlID>((f * 7 + i) % 5));
            instance->mtl = worn[i % 3];
            instance->SetOwnedMesh(std::move(mesh));
            context.AddInstance(std::move(instance));
        }
        Interval valid = FOREVER;
        mtl->Update(0, valid);
        mtl->PrepareSpecificTranspTable(&context);
        ASSERT_EQ(mtl->GetSpecificTranspTable().size(), static_cast<std::size_t>(InstanceCount));
    }

    Answers Ask(int point) {
        host::DefaultShadeContext sc;
        sc.globContext = &context;
        const int object = point / (FaceCount * 2);
        const int face = point / 2 % FaceCount;
        const bool back = point % 2 != 0;
        const SpecificTranspTable& table = mtl->GetSpecificTranspTable();
        return {SpecificTranspObjectFilter(table, object),
                SpecificTranspGatherFilter(table, sc, object, face, back),
                SpecificTranspOccluderFilter(table, sc, object, face, back),
                SpecificTranspHitWeight(table, sc, object, face, back)};
    }

    std::vector<Answers> AskAll(int workerCount) {
        return material_test::SplitOverThreads(workerCount, InstanceCount * FaceCount * 2,
                                               [&](int i) { return Ask(i); });
    }

    host::Owned<Lnt4Mtl> mtl;
    host::Owned<Mtl> listed;
    host::Owned<Mtl> plain;
    host::HostRenderContext context;
};

TEST_P(SpecificTranspThreads, SameAnswersForAnyWorkerCount) {
    const std::vector<Answers> one = AskAll(1);
    EXPECT_TRUE(one[0].gather);
    EXPECT_FALSE(one[FaceCount * 2].occluder);  // the toon material's own face
    EXPECT_EQ(AskAll(GetParam()), one);
}

INSTANTIATE_TEST_SUITE_P(Workers, SpecificTranspThreads, ::testing::Values(1, 2, 3, 8));

}  // namespace
}  // namespace listed_transparency_table_thread_test
