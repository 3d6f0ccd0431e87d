#pragma once
// What one shading call produces: colour, transparency, index of refraction, the
// G-buffer id and one value per render element. The element array has a fixed
// capacity, so copies and sums never reach past it whatever count a caller stored.

#include <algorithm>

#include "host/base/geom.h"
#include "host/base/win_types.h"

inline constexpr int N_MAX_RENDER_ELEMENTS = 32;

class ShadeOutput {
public:
    ULONG flags = 0;
    Color c;            // shaded colour
    Color t;            // transparency per channel, 0 = opaque
    float ior = 1.0f;   // index of refraction
    int gbufId = 0;     // material effects channel
    int nElements = 0;  // 0..N_MAX_RENDER_ELEMENTS values in use
    AColor elementVals[N_MAX_RENDER_ELEMENTS];

    ShadeOutput() = default;
    explicit ShadeOutput(int nEle) { Reset(nEle); }
    // Copies at most the capacity, even when the source's count lies outside it; the
    // values past the count are zero in the copy.
    ShadeOutput(const ShadeOutput& o) { *this = o; }
    // Copies the values in use only, so the values past the count keep this output's.
    ShadeOutput& operator=(const ShadeOutput& o);

    // Clears colour, transparency, flags and the G-buffer id, sets ior to 1 and, when
    // nEle >= 0, makes that many element values (clamped to the capacity) zero. With
    // nEle < 0 the element count stays and its values are zeroed.
    void Reset(int nEle = -1);
    // Element count clamped to 0..capacity; what every loop over the values uses.
    int NElementVals() { return UsedElementVals(); }
    // Adds one element value; answers its index, or -1 when the capacity is used up.
    int NewElementVal();
    // Out-of-range indices are ignored (ElementVal answers transparent black).
    void SetElementVal(int n, AColor color);
    void AccumElementVal(int n, AColor color);
    AColor ElementVal(int n) const;

    // Colour, transparency and every channel of the element values multiplied by x.
    void Scale(float x);
    // Colour, transparency and element values multiplied by x (alpha of the element
    // values by the mean of x).
    ShadeOutput& operator*=(Color x);
    // Adds another output's colour, transparency and element values (over this
    // output's element count); null adds nothing.
    void Sum(ShadeOutput* pSample);
    // this = this × (1 - f) + a × f, for colour, transparency, ior and element values.
    void MixIn(ShadeOutput& a, float f);

private:
    int UsedElementVals() const { return std::clamp(nElements, 0, N_MAX_RENDER_ELEMENTS); }
};

// Copies, Reset and the count are inline: the renderer and the material wrappers use them
// for every sample.
inline ShadeOutput& ShadeOutput::operator=(const ShadeOutput& o) {
    if (this == &o) return *this;
    flags = o.flags;
    c = o.c;
    t = o.t;
    ior = o.ior;
    gbufId = o.gbufId;
    nElements = o.UsedElementVals();
    std::copy(o.elementVals, o.elementVals + nElements, elementVals);
    return *this;
}

inline void ShadeOutput::Reset(int nEle) {
    flags = 0;
    c = Color();
    t = Color();
    ior = 1.0f;
    gbufId = 0;
    if (nEle >= 0) nElements = nEle;
    nElements = NElementVals();
    std::fill(elementVals, elementVals + nElements, AColor(0.0f, 0.0f, 0.0f, 0.0f));
}
