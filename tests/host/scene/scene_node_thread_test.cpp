#include "host/scene/scene_node.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/scene/scene.h"
#include "host/scene/simple_object.h"

namespace {

// Render threads evaluate one node at once, each at its own time: each keeps the state it
// was answered while the others evaluate, as each render thread of the host does.
TEST(SceneNodeThreads, EachThreadKeepsTheStateItWasAnswered) {
    host::ResetScene();
    host::SceneNode* node = host::CreateNode(L"Moving");
    node->SetObjectRef(new SimpleObject());  // the node's reference owns it
    node->AddNodeTMKey(0, TransMatrix(Point3(0, 0, 0)));
    node->AddNodeTMKey(1000, TransMatrix(Point3(1000, 0, 0)));

    constexpr int Threads = 4;
    constexpr int Rounds = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < Threads; ++k) {
        threads.emplace_back([&, k] {
            const TimeValue t = 100 * (k + 1);
            for (int round = 0; round < Rounds; ++round) {
                const ObjectState& os = node->EvalWorldState(t);
                std::this_thread::yield();  // let the others evaluate in between
                const Matrix3* tm = os.GetTM();
                if (tm == nullptr || tm->GetTrans().x != static_cast<float>(t)) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    host::ResetScene();
}

}  // namespace
