#include "line/lnt4_curve_interface_for_max.h"

#include <climits>

#include <icurvctl.h>

template <int SampleCount>
Lnt4CurveInterfacForMax<SampleCount>::Lnt4CurveInterfacForMax(ICurve* curve, TimeValue t) {
    if (!curve) return;
    constexpr float step = 1.0f / static_cast<float>(SampleCount - 1);
    for (int i = 0; i < SampleCount; ++i) {
        Interval valid(INT_MIN, INT_MAX);
        // Exact values: the curve's own lookup table would blur the samples twice.
        samples[static_cast<std::size_t>(i)] =
            curve->GetValue(t, static_cast<float>(i) * step, valid, FALSE);
    }
}

template class Lnt4CurveInterfacForMax<256>;

std::shared_ptr<Lnt4Lib::CurveInterface> MakeCurveInterface(ICurve* curve, TimeValue t) {
    return std::make_shared<Lnt4CurveInterfacForMax<256>>(curve, t);
}
