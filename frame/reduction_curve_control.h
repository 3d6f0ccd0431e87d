#pragma once
// The curve controls of reductions (a brush detail's and a stroke map's size and alpha
// reductions along a stroke, a reduction settings map's reduction by distance): one curve
// over x and y from 0 to 1, made through the host's class directory and set up alike.

#include <windows.h>

class ICurveCtl;
class ReferenceTarget;

// Entries of the lookup table of every reduction curve.
inline constexpr int ReductionCurveLookupTableSize = 128;

// Control flags of the line objects' reduction curves: bits 0, 1, 2, 4, 9, 11 to 16 and 18.
inline constexpr DWORD ReductionCurveControlFlags = 0x0005FA17;
// Control flags of the stroke map's curves: bits 0 to 4, 9 and 17.
inline constexpr DWORD StrokeCurveControlFlags = 0x0004021F;

// The curve control in reference `ref` of the owner, made (with undo suspended) when the
// reference is empty, then set up: the owner as its resource maker, the control flags, x range
// 0 to 1 (keys rescaled), y range 0 to 1, only curve 0 shown, one curve. Null when the
// reference holds no curve control.
ICurveCtl* SetUpReductionCurveControl(ReferenceTarget& owner, int ref,
                                      DWORD flags = ReductionCurveControlFlags);
