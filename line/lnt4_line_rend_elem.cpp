#include "line/lnt4_line_rend_elem.h"

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "host/render/pb_bitmap.h"
#include "line/line_effect_raster_for_bitmap.h"

namespace {

ParamBlockDesc2 lineElementBlockDesc0({.id = 0,
                                       .internalName = L"Lintra4 Line render element parameters",
                                       .flags = P_AUTO_CONSTRUCT,
                                       .refNo = 0});
ParamBlockDesc2* const lineElementBlockDescs[] = {&lineElementBlockDesc0};

}  // namespace

CDescLnt4LineRendElem::CDescLnt4LineRendElem()
    : Lnt4ClassDesc({.internalName = L"Lintra4_LineRenderElement",
                     .classId = Class_ID(0x5fe949af, 0x20671f95),
                     .superClassId = RENDER_ELEMENT_CLASS_ID,
                     .isPublic = true,
                     .displayNameId = 17000}) {}

void* CDescLnt4LineRendElem::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4LineRendElem>();
}

Lnt4LineRendElem::Lnt4LineRendElem()
    : Lnt4BlockObjectOf<BaseRenderElement>(*GetLnt4LineRendElemDesc()) {}

Lnt4Lib::ColorFloat Lnt4LineRendElem::GetBackgroundColor(TimeValue /*t*/) {
    if (!backgroundEnable) return {};
    return {backgroundColor.r, backgroundColor.g, backgroundColor.b, 0.0f};
}

void Lnt4LineRendElem::SetBackground(bool enable, const Color& color) {
    backgroundEnable = enable;
    backgroundColor = color;
}

std::span<ParamBlockDesc2* const> GetLnt4LineRendElemBlockDescs() {
    return lineElementBlockDescs;
}

Lnt4Lib::RenderElementOutput BuildLineElementFilter(Lnt4LineRendElem& element, TimeValue /*t*/) {
    Lnt4Lib::RenderElementOutput output;
    PBBitmap* bitmap = element.GetPBBitmap();
    if (bitmap && bitmap->bm) output.raster = ConvertToLineEffectRaster(bitmap->bm);
    return output;
}
