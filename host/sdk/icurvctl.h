#pragma once
// The curve control: ICurveCtl, ICurve and CurvePoint.

#include "host/shade/curve_ctl.h"
