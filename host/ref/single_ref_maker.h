#pragma once
// A reference maker with one reference, for code that wants to hear from one target.

#include "host/ref/reference_maker.h"
#include "host/ref/reference_target.h"

class SingleRefMaker : public ReferenceMaker {
public:
    SingleRefMaker() = default;
    ~SingleRefMaker() override;

    // Replaces the reference (ReplaceReference rules: a loop leaves the old reference, the
    // old target may be auto-deleted); GetRef tells which one holds.
    void SetRef(RefTargetHandle target) { ReplaceReference(0, target); }
    RefTargetHandle GetRef() const { return ref; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? ref : nullptr; }
    void SetReference(int i, RefTargetHandle rtarg) override {
        if (i == 0) ref = rtarg;
    }
    void GetClassName(MSTR& s) override { s = L"SingleRefMaker"; }

private:
    RefTargetHandle ref = nullptr;
};
