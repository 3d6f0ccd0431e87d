#include "host/ref/remap_dir.h"

#include "host/ref/reference_target.h"

RefTargetHandle RemapDir::CloneRef(RefTargetHandle oldTarg) {
    if (oldTarg == nullptr) return nullptr;
    if (RefTargetHandle done = FindMapping(oldTarg)) return done;
    RefTargetHandle clone = oldTarg->Clone(*this);
    if (clone != nullptr) clones[oldTarg] = clone;
    return clone;
}

RefTargetHandle RemapDir::FindMapping(RefTargetHandle from) {
    auto it = clones.find(from);
    return it != clones.end() ? it->second : nullptr;
}

void RemapDir::AddEntry(RefTargetHandle hfrom, RefTargetHandle hto) {
    if (hfrom != nullptr && hto != nullptr) clones[hfrom] = hto;
}

RefTargetHandle CloneRefHierarchy(RefTargetHandle rt) {
    DefaultRemapDir remap;
    return remap.CloneRef(rt);
}
