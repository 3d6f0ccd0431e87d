#pragma once
// The toon material's shading of one sample, as the renderer's threads call it.

class Lnt4Mtl;
class ShadeContext;

// Shades sc with the toon material: its Basic Material for the base colour, the gradation
// zones, highlight, shadow blend and background, into sc.out and the material render
// elements. Reads only what the material's last update cached.
void ShadeToonMaterial(Lnt4Mtl& mtl, ShadeContext& sc);
