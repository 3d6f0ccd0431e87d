#pragma once
// The curve controls of reductions (a brush detail's size and alpha reductions along a
// stroke, a reduction settings map's reduction by distance): one curve over x and y from 0
// to 1, made through the host's class directory and set up alike.

class ICurveCtl;
class ReferenceMaker;

// Entries of the lookup table of every reduction curve.
inline constexpr int ReductionCurveLookupTableSize = 128;

// The curve control in reference `ref` of the owner, made (with undo suspended) when the
// reference is empty, then set up: the owner as its resource maker, the reduction controls'
// flags, x range 0 to 1 (keys rescaled), y range 0 to 1, only curve 0 shown, one curve.
// Null when the reference holds no curve control.
ICurveCtl* SetUpReductionCurveControl(ReferenceMaker& owner, int ref);
