#include "material/lnt4_mtl_sc_variable.h"

#include <algorithm>
#include <memory>
#include <new>

#include <imtl.h>

namespace {

// The host's defaults, for a wrapper with no light behind it.
const LightDesc NoLight;

}  // namespace

// The base copy takes the wrapped light's switches in one go.
Lnt4LightDesc::Lnt4LightDesc(LightDesc* wrapped, float amount, LightAnswers* answers, int index)
    : LightDesc(wrapped ? *wrapped : NoLight),
      wrapped(wrapped),
      amount(amount),
      answers(index >= 0 && index < LightAnswers::Capacity ? answers : nullptr),
      index(index) {}

BOOL Lnt4LightDesc::Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir,
                               float& dot_nl, float& diffuseCoef) {
    if (!wrapped) return FALSE;
    const Point3 normalIn = normal;
    const BOOL shadow = sc.shadow;
    const BOOL lit = wrapped->Illuminate(sc, normal, color, dir, dot_nl, diffuseCoef);
    if (answers)
        answers->Keep(index, wrapped, normalIn, shadow, lit, color, dir, dot_nl, diffuseCoef);
    color *= amount;
    return lit;
}

Point3 Lnt4LightDesc::LightPosition() {
    return wrapped ? wrapped->LightPosition() : Point3(0.0f, 0.0f, 0.0f);
}

INT_PTR Lnt4LightDesc::Execute(int cmd, UINT_PTR arg1, UINT_PTR arg2, UINT_PTR arg3) {
    return wrapped ? wrapped->Execute(cmd, arg1, arg2, arg3) : 0;
}

BaseInterface* Lnt4LightDesc::GetInterface(Interface_ID id) {
    return wrapped ? wrapped->GetInterface(id) : nullptr;
}

// Inlined into its only caller, so the proxy is built straight in that frame and the
// host's output copies fold into it.
[[gnu::always_inline]] inline Lnt4MtlSC_Variable::Lnt4MtlSC_Variable(ShadeContext& sc, float amount,
                                                                     LightAnswers* answers)
    : ForwardingShadeContext(sc) {
    ambientLight = Color((sc.ambientLight.r - 1.0f) * amount + 1.0f,
                         (sc.ambientLight.g - 1.0f) * amount + 1.0f,
                         (sc.ambientLight.b - 1.0f) * amount + 1.0f);
    const int count = std::max(sc.nLights, 0);
    std::byte* storage = inlineStorage;
    if (count > InlineLights) {
        moreStorage = std::make_unique_for_overwrite<std::byte[]>(static_cast<std::size_t>(count) *
                                                                  sizeof(Lnt4LightDesc));
        storage = moreStorage.get();
    }
    for (int i = 0; i < count; ++i)
        new (storage + static_cast<std::size_t>(i) * sizeof(Lnt4LightDesc))
            Lnt4LightDesc(sc.Light(i), amount, answers, i);
    lights = std::launder(reinterpret_cast<Lnt4LightDesc*>(storage));
    lightCount = count;
}

LightDesc* Lnt4MtlSC_Variable::Light(int n) {
    // The shaded material may change nLights, so a light is answered only below it and
    // only where a wrapper was made.
    if (static_cast<unsigned>(n) >= static_cast<unsigned>(lightCount) || n >= nLights)
        return nullptr;
    return lights + n;
}

void ShadeWithVariable(Mtl& m, ShadeContext& sc, float s, LightAnswers* answers) {
    Lnt4MtlSC_Variable proxy(sc, s, answers);
    m.Shade(proxy);
    // The output's copy never reaches past its element capacity.
    sc.out = proxy.out;
}
