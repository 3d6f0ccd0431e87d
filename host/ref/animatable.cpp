#include "host/ref/animatable.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "host/ref/cust_attrib.h"

namespace {

// Every animatable that exists. Never destroyed: module globals are animatables too, and
// some outlive the program's own static objects.
struct LiveAnimatables {
    std::mutex mutex;
    std::unordered_set<Animatable*> all;
    std::uint64_t made = 0;
};

LiveAnimatables& Live() {
    static LiveAnimatables* live = new LiveAnimatables();  // intentionally never deleted
    return *live;
}

}  // namespace

Animatable::Animatable() {
    LiveAnimatables& live = Live();
    std::lock_guard lock(live.mutex);
    live.all.insert(this);
    ++live.made;
}

// Objects the host deletes are heap objects made by a class descriptor or the host.
void Animatable::DeleteThis() {
    delete this;
}

Animatable::~Animatable() {
    DeleteCustAttribContainer();
    LiveAnimatables& live = Live();
    std::lock_guard lock(live.mutex);
    live.all.erase(this);
}

void Animatable::EnumerateAllAnimatables(EnumAnimList& enumProcObject) {
    LiveAnimatables& live = Live();
    std::vector<Animatable*> snapshot;
    {
        std::lock_guard lock(live.mutex);
        snapshot.assign(live.all.begin(), live.all.end());
    }
    for (Animatable* anim : snapshot) {
        {
            // A proc may destroy animatables the snapshot still names.
            std::lock_guard lock(live.mutex);
            if (live.all.count(anim) == 0) continue;
        }
        if (!enumProcObject.proc(anim)) return;
    }
}

void Animatable::AllocCustAttribContainer() {
    if (!custAttribs)
        custAttribs = new host::CustAttribContainer(this);  // deleted with this object
}

void Animatable::DeleteCustAttribContainer() {
    ICustAttribContainer* c = custAttribs;
    custAttribs = nullptr;
    if (c) c->DeleteThis();
}

namespace host {

std::uint64_t AnimatablesMade() {
    LiveAnimatables& live = Live();
    std::lock_guard lock(live.mutex);
    return live.made;
}

}  // namespace host
