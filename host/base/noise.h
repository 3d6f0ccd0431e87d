#pragma once
// The host's one-dimensional gradient noise: smooth, deterministic, 0 at every integer and
// within -1 to 1, repeating every 256 units.

float noise1(float x);
