#pragma once
// A host curve, as brush and reduction settings use it. Workers call it concurrently.

namespace Lnt4Lib {

class CurveInterface {
public:
    virtual ~CurveInterface() = default;
    virtual float Evaluate(float x) = 0;  // x in 0 to 1
};

}  // namespace Lnt4Lib
