#pragma once
// A host curve as the engine looks it up: sampled once at construction, so the engine's
// many lookups (from several workers at once) never call the host. Later edits of the
// curve reach the engine only through new settings.

#include <array>
#include <cstdint>
#include <memory>

#include <maxtypes.h>

#include "engine/curve_interface.h"

class ICurve;

template <int SampleCount>
class Lnt4CurveInterfacForMax : public Lnt4Lib::CurveInterface {
    static_assert(SampleCount >= 2);

public:
    // Sample i is the curve's value at x = i / (SampleCount - 1) at time t.
    Lnt4CurveInterfacForMax(ICurve* curve, TimeValue t);

    // Linear between samples; below 0 (or NaN) the first sample, from 1 on the last.
    float Evaluate(float x) override {
        if (!(x >= 0.0f)) return samples[0];
        constexpr float last = static_cast<float>(SampleCount - 1);
        const float scaled = x * last;
        const auto k = static_cast<std::int64_t>(scaled);
        if (k > SampleCount - 2) return samples[SampleCount - 1];
        const float f = scaled - static_cast<float>(k);
        return (1.0f - f) * samples[static_cast<std::size_t>(k)] +
               f * samples[static_cast<std::size_t>(k + 1)];
    }

private:
    std::array<float, SampleCount> samples{};
};

extern template class Lnt4CurveInterfacForMax<256>;

// A curve of 256 samples taken at t; a null curve reads as 0 everywhere.
std::shared_ptr<Lnt4Lib::CurveInterface> MakeCurveInterface(ICurve* curve, TimeValue t);
