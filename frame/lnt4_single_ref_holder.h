#pragma once
// A reference maker whose only state is a resizable table of references. The host can
// create one by class id; nothing in the plug-in makes one itself.

#include <string>
#include <vector>

#include <ref.h>

#include "frame/lnt4_class_desc.h"

class CDescLnt4SingleRefHolder : public Lnt4ClassDesc {
public:
    CDescLnt4SingleRefHolder();
    // A holder with one empty slot.
    void* Create(BOOL loading) override;
};

class Lnt4SingleRefHolder : public ReferenceMaker {
public:
    explicit Lnt4SingleRefHolder(Lnt4ClassDesc& classDesc);
    // Releases every held reference with undo recording suspended.
    ~Lnt4SingleRefHolder() override;

    void GetClassName(MSTR& s) override { s = L"Lnt4SingleRefHolder"; }
    Class_ID ClassID() override { return classDesc.ClassID(); }
    SClass_ID SuperClassID() override { return classDesc.SuperClassID(); }
    void DeleteThis() override { delete this; }

    // Resizes the table; released slots drop their references. Undo recording is
    // suspended, as this is bookkeeping, not a user edit.
    void SetCount(int n);
    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;

private:
    Lnt4ClassDesc& classDesc;
    std::vector<RefTargetHandle> refs;
};
