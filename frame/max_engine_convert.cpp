#include "frame/max_engine_convert.h"

Box3 ToMaxBox3(const Lnt4Lib::Box3& box) {
    Box3 result;
    result.pmin = ToMaxPoint3(box.min);
    result.pmax = ToMaxPoint3(box.max);
    return result;
}

Matrix3 ToMaxMatrix3(const Lnt4Lib::AffineMatrix& m) {
    Matrix3 result(ToMaxPoint3(m.X), ToMaxPoint3(m.Y), ToMaxPoint3(m.Z), ToMaxPoint3(m.T));
    result.ValidateFlags();
    return result;
}

Lnt4Lib::AffineMatrix ToAffineMatrix(const Matrix3& m) {
    return {ToEnginePoint3(m.GetRow(0)), ToEnginePoint3(m.GetRow(1)), ToEnginePoint3(m.GetRow(2)),
            ToEnginePoint3(m.GetRow(3))};
}
