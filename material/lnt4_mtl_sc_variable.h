#pragma once
// A shade context that stands in front of the renderer's while the toon material's Basic
// Material is shaded with a Shade amount below 1: its lights arrive scaled by the amount
// and its ambient light is pulled towards white, so at amount 0 the Basic Material shows
// its flat colour and near 1 it is shaded almost normally.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include <imtl.h>

#include "material/forwarding_shade_context.h"

class Mtl;

// What a light answered for one normal and shadow switch, before any scaling. The toon
// material lights a sample with the same lights and normal as its Basic Material, so it
// takes these answers instead of asking every light (and casting its shadow ray) again.
struct LightAnswer {
    LightDesc* light = nullptr;  // the renderer's light
    Point3 normalIn;
    BOOL shadow = FALSE;
    BOOL lit = FALSE;
    Color colour;
    Point3 dir;
    float dotNL = 0.0f;
    float diffuseCoef = 0.0f;
};

// The answers of a sample's first lights, kept by the proxy's light wrappers. Entries are
// made only when a light answers, always with its light: a list is made for every sample.
class LightAnswers {
public:
    static constexpr int Capacity = 8;

    LightAnswers() {}
    LightAnswers(const LightAnswers&) = delete;
    LightAnswers& operator=(const LightAnswers&) = delete;

    // Light i's answer when light l was asked it with normal n under sc's shadow switch.
    const LightAnswer* Find(int i, const LightDesc* l, const Point3& n, BOOL scShadow) const {
        if (i < 0 || i >= Capacity || !(answered >> i & 1u)) return nullptr;
        const LightAnswer& a = items[i];
        return a.light == l && a.normalIn == n && a.shadow == scShadow ? &a : nullptr;
    }

private:
    friend class Lnt4LightDesc;  // the only keeper; its index is checked once, when made

    // Light i's latest answer, made in place: this runs for every light of every sample.
    // i is in [0, Capacity) and light is never null.
    void Keep(int i, LightDesc* light, const Point3& normalIn, BOOL shadow, BOOL lit,
              const Color& colour, const Point3& dir, float dotNL, float diffuseCoef) {
        new (&items[i]) LightAnswer{light, normalIn, shadow, lit, colour, dir, dotNL, diffuseCoef};
        answered |= 1u << i;
    }

    static_assert(std::is_trivially_destructible_v<LightAnswer>, "answers are dropped unrun");
    union {
        LightAnswer items[Capacity];
    };
    unsigned answered = 0;  // bit i: items[i] is made
};

// Light i of the wrapped context with its colour scaled by the amount. It only borrows
// the renderer's light, which must never be deleted through it.
// It holds nothing to release: the proxy drops its wrappers without ending them.
class Lnt4LightDesc final : public LightDesc {
public:
    Lnt4LightDesc() = default;
    // With answers, each answer of the wrapped light is kept there as light index's (when
    // the index lies within their capacity).
    Lnt4LightDesc(LightDesc* wrapped, float amount, LightAnswers* answers = nullptr, int index = 0);

    BOOL Illuminate(ShadeContext& sc, Point3& normal, Color& color, Point3& dir, float& dot_nl,
                    float& diffuseCoef) override;
    Point3 LightPosition() override;
    INT_PTR Execute(int cmd, UINT_PTR arg1 = 0, UINT_PTR arg2 = 0, UINT_PTR arg3 = 0) override;
    BaseInterface* GetInterface(Interface_ID id) override;

private:
    LightDesc* wrapped = nullptr;  // may be null when the context had no light there
    float amount = 1.0f;
    LightAnswers* answers = nullptr;  // set only with an index below their capacity
    int index = 0;
};

// Shades m through a proxy of sc with amount s and copies the proxy's output back into
// sc.out. With answers, what sc's lights answered m is kept there.
void ShadeWithVariable(Mtl& m, ShadeContext& sc, float s, LightAnswers* answers = nullptr);

// The proxy. Only ShadeWithVariable makes one: it is built in that call's own frame, as a
// proxy is made for every sample.
class Lnt4MtlSC_Variable final : public ForwardingShadeContext {
public:
    Lnt4MtlSC_Variable(const Lnt4MtlSC_Variable&) = delete;
    Lnt4MtlSC_Variable& operator=(const Lnt4MtlSC_Variable&) = delete;

    // The proxy's own answer; the rest is the wrapped context's.
    LightDesc* Light(int n) override;

    // ResetOutput and DiffuseIllum keep the base behaviour: the output is the proxy's
    // own, and the diffuse light must come through the scaled lights.

private:
    friend void ShadeWithVariable(Mtl& m, ShadeContext& sc, float s, LightAnswers* answers);

    // Copies sc's public state and output and wraps each of its lights; amount in [0, 1).
    // With answers, what the lights answer is kept there.
    Lnt4MtlSC_Variable(ShadeContext& sc, float amount, LightAnswers* answers);

    static constexpr int InlineLights = 8;  // most scenes; more go to the heap

    // The wrappers, one per light of the wrapped context. A proxy is made for every
    // sample, so they live in place; being plain, they are dropped without being ended.
    alignas(Lnt4LightDesc) std::byte inlineStorage[InlineLights * sizeof(Lnt4LightDesc)];
    std::unique_ptr<std::byte[]> moreStorage;
    Lnt4LightDesc* lights;  // set by the constructor
    int lightCount = 0;
};
