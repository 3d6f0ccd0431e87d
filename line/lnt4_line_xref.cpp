#include "line/lnt4_line_xref.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "line/lnt4_line.h"

namespace {

ParamBlockDesc2 lineXrefBlockDesc0(
    {.id = 0, .internalName = L"main", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const lineXrefBlockDescs[] = {&lineXrefBlockDesc0};

}  // namespace

CDescLnt4LineXref::CDescLnt4LineXref()
    : Lnt4ClassDesc({.internalName = L"Lintra4_LineXref",
                     .classId = Class_ID(0x49cb07e4, 0x0e6e4702),
                     .superClassId = RENDER_EFFECT_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 11900}) {}

void* CDescLnt4LineXref::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4LineXref>();
}

Lnt4LineXref::Lnt4LineXref() : Lnt4BlockObjectOf<Effect>(*GetLnt4LineXrefDesc()) {}

void ReleaseXrefLineEffects(Lnt4LineXref* xref) {
    if (!xref) return;
    const Tab<Lnt4Line*> lines = xref->GetLineEffects();
    for (int i = 0; i < lines.Count(); ++i)
        ReleaseLineEffect(lines[i]);
}

std::span<ParamBlockDesc2* const> GetLnt4LineXrefBlockDescs() {
    return lineXrefBlockDescs;
}
