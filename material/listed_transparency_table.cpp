#include "material/listed_transparency_table.h"

#include <algorithm>

#include <imtl.h>
#include <mesh.h>
#include <render.h>

namespace {

const SpecificTranspEntry* FindEntry(const SpecificTranspTable& table, int object) {
    return object >= 0 && static_cast<std::size_t>(object) < table.size()
               ? &table[static_cast<std::size_t>(object)]
               : nullptr;
}

// The face's material id as the entry keys it, or -1 when the entry tells no ids apart or
// the face cannot be found.
int FaceMtlId(const SpecificTranspEntry& entry, ShadeContext& sc, int object, int face) {
    if (entry.idCount <= 0 || !sc.globContext) return -1;
    RenderInstance* instance = sc.globContext->GetRenderInstance(object);
    if (!instance || !instance->mesh || face < 0 || face >= instance->mesh->getNumFaces())
        return -1;
    return static_cast<int>(instance->mesh->getFaceMtlIndex(face)) % entry.idCount;
}

const std::pair<int, float>* FindListed(const SpecificTranspEntry& entry, ShadeContext& sc,
                                        int object, int face, bool back) {
    const int id = FaceMtlId(entry, sc, object, face);
    if (id < 0) return nullptr;
    const auto& listed = back ? entry.backListed : entry.frontListed;
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [id](const std::pair<int, float>& p) { return p.first == id; });
    return found != listed.end() ? &*found : nullptr;
}

}  // namespace

bool SpecificTranspObjectFilter(const SpecificTranspTable& table, int object) {
    const SpecificTranspEntry* entry = FindEntry(table, object);
    return entry && (!entry->frontListed.empty() || !entry->backListed.empty());
}

bool SpecificTranspGatherFilter(const SpecificTranspTable& table, ShadeContext& sc, int object,
                                int face, bool back) {
    const SpecificTranspEntry* entry = FindEntry(table, object);
    return entry && FindListed(*entry, sc, object, face, back);
}

bool SpecificTranspOccluderFilter(const SpecificTranspTable& table, ShadeContext& sc, int object,
                                  int face, bool back) {
    const SpecificTranspEntry* entry = FindEntry(table, object);
    if (!entry) return true;
    const int id = FaceMtlId(*entry, sc, object, face);
    if (id < 0) return true;
    const std::vector<int>& own = back ? entry->backOwn : entry->frontOwn;
    return std::find(own.begin(), own.end(), id) == own.end();
}

float SpecificTranspHitWeight(const SpecificTranspTable& table, ShadeContext& sc, int object,
                              int face, bool back) {
    const SpecificTranspEntry* entry = FindEntry(table, object);
    const std::pair<int, float>* listed =
        entry ? FindListed(*entry, sc, object, face, back) : nullptr;
    return listed ? listed->second : 0.0f;
}
