#pragma once
// A shade context that stands in front of the renderer's while the toon material's Basic
// Material is shaded with a Shade amount below 1: its lights arrive scaled by the amount
// and its ambient light is pulled towards white, so at amount 0 the Basic Material shows
// its flat colour and near 1 it is shaded almost normally.

#include <cstddef>
#include <new>
#include <vector>

#include "host/shade/light_desc.h"
#include "material/forwarding_shade_context.h"

class Mtl;

// Light i of the wrapped context with its colour scaled by the amount. It only borrows
// the renderer's light, which must never be deleted through it.
// Final, so that the proxy's destructor ends its lights without a virtual call.
class Lnt4LightDesc final : public LightDesc {
public:
    Lnt4LightDesc() = default;
    Lnt4LightDesc(LightDesc* wrapped, float amount);

    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dot_nl,
                    float& diffuseCoef) override;
    Point3 LightPosition() override;
    INT_PTR Execute(int cmd, UINT_PTR arg1 = 0, UINT_PTR arg2 = 0, UINT_PTR arg3 = 0) override;
    BaseInterface* GetInterface(Interface_ID id) override;

private:
    LightDesc* wrapped = nullptr;  // may be null when the context had no light there
    float amount = 1.0f;
};

class Lnt4MtlSC_Variable final : public ForwardingShadeContext {
public:
    // Copies sc's public state and output and wraps each of its lights; amount in [0, 1).
    Lnt4MtlSC_Variable(ShadeContext& sc, float amount);
    Lnt4MtlSC_Variable(const Lnt4MtlSC_Variable&) = delete;
    Lnt4MtlSC_Variable& operator=(const Lnt4MtlSC_Variable&) = delete;

    // The proxy's own answer; the rest is the wrapped context's.
    LightDesc* Light(int n) override;

    // ResetOutput and DiffuseIllum keep the base behaviour: the output is the proxy's
    // own, and the diffuse light must come through the scaled lights.

    ~Lnt4MtlSC_Variable() override;

private:
    static constexpr int InlineLights = 8;  // most scenes; more spill into a vector

    Lnt4LightDesc* InlineLight(int i) {
        return std::launder(reinterpret_cast<Lnt4LightDesc*>(inlineStorage)) + i;
    }

    // Only the context's own lights are built here: a proxy is made for every sample,
    // and building all the slots cost more than wrapping the one or two lights used.
    alignas(Lnt4LightDesc) std::byte inlineStorage[InlineLights * sizeof(Lnt4LightDesc)];
    int inlineCount = 0;
    std::vector<Lnt4LightDesc> moreLights;
};

// Shades m through a proxy of sc with amount s and copies the proxy's output back into
// sc.out.
void ShadeWithVariable(Mtl& m, ShadeContext& sc, float s);
