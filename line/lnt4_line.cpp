#include "line/lnt4_line.h"

#include <utility>

#include "engine/line_effect.h"
#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"main", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4Line::CDescLnt4Line()
    : Lnt4ClassDesc({.internalName = L"Lintra4_Line",
                     .classId = Class_ID(0x20150208, 0x0814032e),
                     .superClassId = RENDER_EFFECT_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 11100}) {}

void* CDescLnt4Line::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4Line>();
}

Lnt4Line::Lnt4Line() : Lnt4BlockObjectOf<Effect>(*GetLnt4LineDesc()) {}

void Lnt4Line::SetEngineLineEffect(std::shared_ptr<Lnt4Lib::LineEffect> effect) {
    lineEffect = std::move(effect);
}

void ReleaseLineEffect(Lnt4Line* line) {
    if (line) line->SetEngineLineEffect(nullptr);
}

std::span<ParamBlockDesc2* const> GetLnt4LineBlockDescs() {
    return blockDescs;
}
