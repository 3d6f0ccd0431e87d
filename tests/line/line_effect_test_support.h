#pragma once
// Shared bits of the line set and progress window tests: the in-process plug-in, loaded
// once whichever test program file comes first, and host-deleted objects.

#include <initializer_list>
#include <memory>

#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/base/tab.h"
#include "host/res/module_image.h"
#include "host/shade/curve_ctl.h"
#include "host/testkit/owned.h"

namespace linesettest {

// With the host's curve control class, which brush details and reductions make.
inline void EnsurePluginLoaded() {
    host::RegisterCurveControlClass();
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

using host::Owned;

}  // namespace linesettest
