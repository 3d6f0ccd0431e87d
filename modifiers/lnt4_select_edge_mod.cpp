#include "modifiers/lnt4_select_edge_mod.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 selectEdgeBlockDesc0(
    {.id = 0, .internalName = L"main", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const selectEdgeBlockDescs[] = {&selectEdgeBlockDesc0};

}  // namespace

CDescLnt4SelectEdgeMod::CDescLnt4SelectEdgeMod()
    : Lnt4ClassDesc({.internalName = L"Lintra4_SelectEdgeMod",
                     .classId = Class_ID(0x0cba427d, 0x0143402f),
                     .superClassId = OSM_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 18000}) {}

void* CDescLnt4SelectEdgeMod::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4SelectEdgeMod>();
}

Lnt4SelectEdgeMod::Lnt4SelectEdgeMod() : Lnt4BlockObject(*GetLnt4SelectEdgeModDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4SelectEdgeModBlockDescs() {
    return selectEdgeBlockDescs;
}
