#include "host/shade/shade_output.h"

int ShadeOutput::NewElementVal() {
    int n = NElementVals();
    if (n >= N_MAX_RENDER_ELEMENTS) return -1;
    elementVals[n] = AColor(0.0f, 0.0f, 0.0f, 0.0f);
    nElements = n + 1;
    return n;
}

void ShadeOutput::SetElementVal(int n, const AColor& v) {
    if (n >= 0 && n < N_MAX_RENDER_ELEMENTS) elementVals[n] = v;
}

void ShadeOutput::AccumElementVal(int n, const AColor& v) {
    if (n >= 0 && n < N_MAX_RENDER_ELEMENTS) elementVals[n] += v;
}

AColor ShadeOutput::GetElementVal(int n) const {
    if (n >= 0 && n < N_MAX_RENDER_ELEMENTS) return elementVals[n];
    return AColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void ShadeOutput::Scale(const Color& s) {
    c *= s;
    t *= s;
    float mean = (s.r + s.g + s.b) / 3.0f;
    for (int i = 0; i < NElementVals(); ++i) {
        AColor& e = elementVals[i];
        e = AColor(e.r * s.r, e.g * s.g, e.b * s.b, e.a * mean);
    }
}

void ShadeOutput::Sum(const ShadeOutput& o) {
    c += o.c;
    t += o.t;
    for (int i = 0; i < NElementVals(); ++i)
        elementVals[i] += o.GetElementVal(i);
}

void ShadeOutput::MixIn(const ShadeOutput& o, float f) {
    float s = 1.0f - f;
    c = c * s + o.c * f;
    t = t * s + o.t * f;
    ior = ior * s + o.ior * f;
    for (int i = 0; i < NElementVals(); ++i)
        elementVals[i] = elementVals[i] * s + o.GetElementVal(i) * f;
}
