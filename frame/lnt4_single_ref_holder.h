#pragma once
// A reference maker whose only state is a resizable table of references. The host can
// create one by class id; nothing in the plug-in makes one itself.

#include "frame/lnt4_class_desc.h"
#include "frame/target_holder.h"

class CDescLnt4SingleRefHolder : public Lnt4ClassDesc {
public:
    CDescLnt4SingleRefHolder();
    // A holder with one empty slot.
    void* Create(BOOL loading) override;
};

// Its table is a TargetHolder's: resized with SetCount, its references released with undo
// recording suspended when it goes.
class Lnt4SingleRefHolder : public TargetHolder {
public:
    explicit Lnt4SingleRefHolder(Lnt4ClassDesc& classDesc);

    void GetClassName(MSTR& s) override { s = L"Lnt4SingleRefHolder"; }
    Class_ID ClassID() override { return classDesc.ClassID(); }
    SClass_ID SuperClassID() override { return classDesc.SuperClassID(); }
    void DeleteThis() override { delete this; }

private:
    Lnt4ClassDesc& classDesc;
};
