#include "host/ref/post_load_callback.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<PostLoadCallback*>& Pending() {
    static auto* pending = new std::vector<PostLoadCallback*>();  // never destroyed
    return *pending;
}

}  // namespace

namespace host {

void RegisterPostLoadCallback(PostLoadCallback* cb) {
    if (cb != nullptr) Pending().push_back(cb);
}

void RunPostLoadCallbacks(ILoad* iload) {
    auto& pending = Pending();
    while (!pending.empty()) {
        // The first of the lowest priority runs next; it may register more.
        auto next = std::min_element(
            pending.begin(), pending.end(),
            [](PostLoadCallback* a, PostLoadCallback* b) { return a->Priority() < b->Priority(); });
        PostLoadCallback* cb = *next;
        pending.erase(next);
        cb->proc(iload);
    }
}

std::size_t PendingPostLoadCallbackCount() {
    return Pending().size();
}

void ClearPostLoadCallbacks() {
    Pending().clear();
}

}  // namespace host
