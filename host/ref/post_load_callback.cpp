#include "host/ref/post_load_callback.h"

#include <cstdint>
#include <functional>
#include <queue>
#include <tuple>
#include <vector>

namespace {

std::vector<PostLoadCallback*>& Pending() {
    static auto* pending = new std::vector<PostLoadCallback*>();  // never destroyed
    return *pending;
}

// A callback waiting in the pass: its priority, asked once, and its place in registration
// order, which breaks ties.
using Queued = std::tuple<int, std::uint64_t, PostLoadCallback*>;
using RunQueue = std::priority_queue<Queued, std::vector<Queued>, std::greater<Queued>>;

}  // namespace

namespace host {

void RegisterPostLoadCallback(PostLoadCallback* cb) {
    if (cb != nullptr) Pending().push_back(cb);
}

// A scene file registers a few callbacks per object, tens of thousands in a large one: each
// is queued once and taken from a heap, so the pass grows with the file.
void RunPostLoadCallbacks(ILoad* iload) {
    auto& pending = Pending();
    RunQueue queue;
    std::uint64_t registered = 0;
    auto takePending = [&] {
        for (PostLoadCallback* cb : pending)
            queue.emplace(cb->Priority(), registered++, cb);
        pending.clear();
    };
    takePending();
    while (!queue.empty()) {
        PostLoadCallback* cb = std::get<2>(queue.top());
        queue.pop();
        cb->proc(iload);
        takePending();  // what it registered runs in the same pass
    }
}

std::size_t PendingPostLoadCallbackCount() {
    return Pending().size();
}

void ClearPostLoadCallbacks() {
    Pending().clear();
}

}  // namespace host
