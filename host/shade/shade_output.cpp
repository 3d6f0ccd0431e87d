#include "host/shade/shade_output.h"

int ShadeOutput::NewElementVal() {
    int n = NElementVals();
    if (n >= N_MAX_RENDER_ELEMENTS) return -1;
    elementVals[n] = AColor(0.0f, 0.0f, 0.0f, 0.0f);
    nElements = n + 1;
    return n;
}

void ShadeOutput::SetElementVal(int n, AColor color) {
    if (n >= 0 && n < N_MAX_RENDER_ELEMENTS) elementVals[n] = color;
}

void ShadeOutput::AccumElementVal(int n, AColor color) {
    if (n >= 0 && n < N_MAX_RENDER_ELEMENTS) elementVals[n] += color;
}

AColor ShadeOutput::ElementVal(int n) const {
    if (n >= 0 && n < N_MAX_RENDER_ELEMENTS) return elementVals[n];
    return AColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void ShadeOutput::Scale(float x) {
    c *= x;
    t *= x;
    for (int i = 0; i < NElementVals(); ++i)
        elementVals[i] = elementVals[i] * x;
}

ShadeOutput& ShadeOutput::operator*=(Color x) {
    c *= x;
    t *= x;
    float mean = (x.r + x.g + x.b) / 3.0f;
    for (int i = 0; i < NElementVals(); ++i) {
        AColor& e = elementVals[i];
        e = AColor(e.r * x.r, e.g * x.g, e.b * x.b, e.a * mean);
    }
    return *this;
}

void ShadeOutput::Sum(ShadeOutput* pSample) {
    if (pSample == nullptr) return;
    c += pSample->c;
    t += pSample->t;
    for (int i = 0; i < NElementVals(); ++i)
        elementVals[i] += pSample->ElementVal(i);
}

void ShadeOutput::MixIn(ShadeOutput& a, float f) {
    float s = 1.0f - f;
    c = c * s + a.c * f;
    t = t * s + a.t * f;
    ior = ior * s + a.ior * f;
    for (int i = 0; i < NElementVals(); ++i)
        elementVals[i] = elementVals[i] * s + a.ElementVal(i) * f;
}
