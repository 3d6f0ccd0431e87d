#include "material/lnt4_mtl_ex.h"

#include <algorithm>

#include "frame/class_desc_accessors.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/superclass_ids.h"
#include "host/shade/light_desc.h"
#include "host/shade/shade_context.h"

namespace {

ParamBlockDesc2 blockDesc0(
    {.id = 0, .internalName = L"basic", .flags = P_AUTO_CONSTRUCT, .refNo = 0});
ParamBlockDesc2* const blockDescs[] = {&blockDesc0};

}  // namespace

CDescLnt4MtlEx::CDescLnt4MtlEx()
    : Lnt4ClassDesc({.internalName = L"Lintra4_MaterialEx",
                     .classId = Class_ID(0x6f223fda, 0x2f974568),
                     .superClassId = MATERIAL_CLASS_ID,
                     .isPublic = false,
                     .displayNameId = 10200}) {}

void* CDescLnt4MtlEx::Create(BOOL /*loading*/) {
    return CreateObject<Lnt4MtlEx>();
}

Lnt4MtlEx::Lnt4MtlEx() : Lnt4BlockObjectOf<Mtl>(*GetLnt4MtlExDesc()) {}

void Lnt4MtlEx::SetValues(const MtlExValues& v) {
    values = v;
    InvalidateLightStrengthTable();
}

void Lnt4MtlEx::AddLights(const std::vector<INode*>& nodes) {
    for (INode* node : nodes) {
        if (!node || std::find(lights.begin(), lights.end(), node) != lights.end()) continue;
        lights.push_back(node);
        if (lightStrengths.size() + 1 == lights.size()) lightStrengths.push_back(100.0f);
    }
}

void Lnt4MtlEx::SetLightStrengths(const std::vector<float>& strengths) {
    lightStrengths = strengths;
}

void Lnt4MtlEx::BuildLightStrengthTable(ShadeContext& sc) {
    if (sc.InMtlEditor() || !values.specificLightsEnable || strengthTableBuilt.load()) return;
    std::lock_guard<std::mutex> lock(strengthTableMutex);
    if (strengthTableBuilt.load()) return;  // another render thread built it meanwhile
    strengthTable.clear();
    for (std::size_t k = 0; k < lights.size(); ++k)
        if (k < lightStrengths.size())
            strengthTable.emplace_back(lights[k], lightStrengths[k] * 0.01f);
    strengthTableBuilt.store(true);
}

float Lnt4MtlEx::LightStrength(LightDesc* light) const {
    auto* objLight = dynamic_cast<ObjLightDesc*>(light);
    if (!objLight || !objLight->inode || !strengthTableBuilt.load()) return 1.0f;
    for (const auto& [node, strength] : strengthTable)
        if (node == objLight->inode) return strength;
    return 1.0f;
}

std::span<ParamBlockDesc2* const> GetLnt4MtlExBlockDescs() {
    return blockDescs;
}
