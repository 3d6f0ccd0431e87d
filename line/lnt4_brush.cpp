#include "line/lnt4_brush.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4Brush::CDescLnt4Brush()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Brush",
                     .classId = Class_ID(0x73ff07c0, 0x251f4b0f),
                     .superClassId = TEXMAP_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 11300}) {}

void* CDescLnt4Brush::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4Brush>();
}

Lnt4Brush::Lnt4Brush() : Lnt4BlockObject(*GetLnt4BrushDesc()) {}

std::span<ParamBlockDesc2* const> GetLnt4BrushBlockDescs() {
    return blockDescs;
}
