// Face queries run by several workers at once, each with its own query object, while the
// face trees are built lazily by whichever worker asks first: the answers are bit-identical
// for every worker count.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/face_tree_query.h"
#include "engine/thread_manager.h"
#include "tests/engine/face_tree_fixtures.h"

namespace Lnt4Lib {
namespace {

using namespace TestScenes;

constexpr int ChunkCount = 48;
constexpr int ProbesPerChunk = 64;

// The answers of one chunk of probes, kept as bits so that comparisons are exact.
struct ChunkAnswers {
    std::vector<std::uint32_t> values;
    bool operator==(const ChunkAnswers&) const = default;
};

// Every chunk looks at its own 64 x 64 tile, and asks each question at 64 points in it.
void AnswerChunk(FaceTreeQuery& query, const Scene& scene, const LineDetectionSettings& settings,
                 int chunk, ChunkAnswers& out) {
    Rng rng(static_cast<std::uint64_t>(chunk) + 100);
    const float x0 = static_cast<float>((chunk % 8) * 80);
    const float y0 = static_cast<float>((chunk / 8) * 80);
    query.SetQueryRect({{x0 - 8, y0 - 8}, {x0 + 72, y0 + 72}});
    const ObjectMask mask = {true, false, true, true};
    const std::vector<FaceRef> exclusions = {{0, 3}};
    std::int32_t hint = 0;
    for (int i = 0; i < ProbesPerChunk; ++i) {
        const Point2 s{x0 + rng.Uniform(0, 64), y0 + rng.Uniform(0, 64)};
        query.CollectCandidatesNearSegment(s.x, s.y, s.x + 2, s.y + 1, 0.5f);
        Point3 origin, dir;
        ViewRay(scene.view, s, origin, dir);
        const Point3 end = origin + rng.Uniform(1.0f, 40.0f) * dir;
        out.values.push_back(std::bit_cast<std::uint32_t>(
            query.NearestDepth(s, dir, origin, mask, exclusions, settings.clipPlanes)));
        out.values.push_back(
            query.IsOccluded(s, origin, end, exclusions, settings.clipPlanes, &hint, settings));
        out.values.push_back(static_cast<std::uint32_t>(hint));
        out.values.push_back(
            query.IsMaskedAsHidden(s, origin, end, settings, 0, exclusions, settings.clipPlanes));
        out.values.push_back(
            query.HasFaceUnderPoint(s, dir, origin, mask, exclusions, settings.clipPlanes));
        out.values.push_back(static_cast<std::uint32_t>(query.Candidates().size()));
    }
}

std::vector<ChunkAnswers> RunQueries(int workers) {
    // A fresh scene each time, so the trees are built on the workers.
    auto scene = MakeRandomScene(77, 4, 3000, ProjectionPerspective);
    const LineDetectionSettings settings = MakeFlagSettings(4);
    for (const auto& object : scene->objects)
        object->info->Update(scene.get(), &settings);

    auto pool = CreateThreadManager(workers);
    std::vector<std::unique_ptr<FaceTreeQuery>> queries(static_cast<std::size_t>(workers));
    std::vector<ChunkAnswers> answers(ChunkCount);  // one slot per chunk
    pool->Run(
        [&](int chunk, int threadIndex, int) {
            if (chunk >= ChunkCount) return false;
            auto& query = queries[static_cast<std::size_t>(threadIndex)];
            if (!query) query = std::make_unique<FaceTreeQuery>(scene.get());
            AnswerChunk(*query, *scene, settings, chunk, answers[static_cast<std::size_t>(chunk)]);
            return true;
        },
        true);
    pool->Wait();
    return answers;
}

class FaceTreeQueryThreads : public ::testing::TestWithParam<int> {};

TEST_P(FaceTreeQueryThreads, AnswersDoNotDependOnTheWorkerCount) {
    static const std::vector<ChunkAnswers> reference = RunQueries(1);
    int found = 0;
    for (const ChunkAnswers& chunk : reference) {
        for (std::size_t i = 0; i < chunk.values.size(); i += 6)
            found += chunk.values[i] != std::bit_cast<std::uint32_t>(FloatMax);
    }
    ASSERT_GT(found, ChunkCount * ProbesPerChunk / 4);
    const std::vector<ChunkAnswers> answers = RunQueries(GetParam());
    ASSERT_EQ(answers.size(), reference.size());
    for (std::size_t c = 0; c < answers.size(); ++c)
        EXPECT_EQ(answers[c], reference[c]) << "chunk " << c;
}

INSTANTIATE_TEST_SUITE_P(Workers, FaceTreeQueryThreads, ::testing::Values(1, 2, 3, 8));

}  // namespace
}  // namespace Lnt4Lib
