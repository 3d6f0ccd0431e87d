#include "host/scene/scene_material.h"

#include "host/shade/multi_mtl.h"
#include "host/shade/std_mtl.h"

namespace host {

namespace {

StdMat* MakeStd(const SceneMaterialSpec& spec) {
    StdMat* m = NewDefaultStdMat();
    m->SetName(spec.name.c_str());
    m->SetDiffuse(spec.diffuse, 0);
    m->SetAmbient(spec.diffuse * 0.2f, 0);
    m->SetSpecular(spec.specular, 0);
    m->SetShininess(spec.glossiness, 0);
    return m;
}

}  // namespace

Mtl* MakeStandardSceneMaterial(const SceneMaterialSpec& spec) {
    if (spec.subs.empty()) return MakeStd(spec);
    MultiSubMtl* multi = NewMultiSubMtl(static_cast<int>(spec.subs.size()));
    multi->SetName(spec.name.c_str());
    for (std::size_t i = 0; i < spec.subs.size(); ++i) {
        multi->SetSubMtl(static_cast<int>(i), MakeStd(spec.subs[i]));
        multi->SetSubMtlName(static_cast<int>(i), spec.subs[i].name);
    }
    return multi;
}

}  // namespace host
