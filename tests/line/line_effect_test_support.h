#pragma once
// Shared bits of the line set and progress window tests: the in-process plug-in, loaded
// once whichever test program file comes first, and host-deleted objects.

#include <initializer_list>
#include <memory>

#include "frame/module_entry.h"
#include "host/base/tab.h"
#include "host/res/module_image.h"

namespace linesettest {

inline void EnsurePluginLoaded() {
    if (ModuleInstanceHandle) return;
    DllMain(Lnt4ModuleImage(), 1, nullptr);
    LibInitialize();
}

// A host table of the items, in order.
template <typename T>
Tab<T*> TabOf(std::initializer_list<T*> items) {
    Tab<T*> tab;
    tab.SetCount(static_cast<int>(items.size()));
    int i = 0;
    for (T* item : items)
        tab[i++] = item;
    return tab;
}

template <typename T>
struct HostDeleter {
    void operator()(T* object) const { object->DeleteThis(); }
};
template <typename T>
using Owned = std::unique_ptr<T, HostDeleter<T>>;

}  // namespace linesettest
