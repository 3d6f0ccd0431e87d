#pragma once
// Shared bits of the line set and progress window tests: the in-process plug-in, loaded
// once whichever test program file comes first, and host-deleted objects.

#include <memory>

#include "frame/module_entry.h"
#include "host/res/module_image.h"

namespace linesettest {

inline void EnsurePluginLoaded() {
    if (ModuleInstanceHandle) return;
    DllMain(Lnt4ModuleImage(), 1, nullptr);
    LibInitialize();
}

template <typename T>
struct HostDeleter {
    void operator()(T* object) const { object->DeleteThis(); }
};
template <typename T>
using Owned = std::unique_ptr<T, HostDeleter<T>>;

}  // namespace linesettest
