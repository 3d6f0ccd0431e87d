#pragma once
// Fixed-point coordinates of the brush-tip sampler: 8 fractional bits. The texel is
// value >> SubTexelShift, the fraction value & SubTexelMask, and adding SubTexelHalf moves
// a sample to the texel centre.

namespace Lnt4Lib {

constexpr int SubTexelShift = 8;
constexpr int SubTexelOne = 1 << SubTexelShift;  // 256
constexpr int SubTexelHalf = SubTexelOne >> 1;   // 128
constexpr int SubTexelMask = SubTexelOne - 1;    // 255

}  // namespace Lnt4Lib
