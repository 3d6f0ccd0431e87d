#include "material/lnt4_mtl_rend_elem.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 elementBlockDesc({.id = 0,
                                  .internalName = L"Lintra4 Material render element parameters",
                                  .flags = P_AUTO_CONSTRUCT,
                                  .refNo = 0});
ParamBlockDesc2* const elementBlockDescs[] = {&elementBlockDesc};

}  // namespace

CDescLnt4MtlRendElem::CDescLnt4MtlRendElem()
    : Lnt4ClassDesc({.internalName = L"Lintra4_MtlRenderElement",
                     .classId = Class_ID(0x1e9625a3, 0x56532b6f),
                     .superClassId = RENDER_ELEMENT_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 17100}) {}

void* CDescLnt4MtlRendElem::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4MtlRendElem>();
}

Lnt4MtlRendElem::Lnt4MtlRendElem() : Lnt4BlockObject(*GetLnt4MtlRendElemDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4MtlRendElemBlockDescs() {
    return elementBlockDescs;
}
