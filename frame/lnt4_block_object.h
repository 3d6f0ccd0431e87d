#pragma once
// A scene object whose state is its parameter blocks: one reference per block descriptor of
// its class, in the descriptors' order. Classes whose own behaviour is still to come start
// from it, so that the host can already create, reference and delete them.

#include <string>
#include <vector>

#include <ref.h>

class IParamBlock2;
class Lnt4ClassDesc;

class Lnt4BlockObject : public ReferenceTarget {
public:
    // Makes the blocks through the class descriptor.
    explicit Lnt4BlockObject(Lnt4ClassDesc& classDesc);
    ~Lnt4BlockObject() override;

    Class_ID ClassID() override;
    SClass_ID SuperClassID() override;
    void GetClassName(MSTR& s) override;
    void DeleteThis() override { delete this; }

    int NumRefs() override { return static_cast<int>(blocks.size()); }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle target) override;

    int NumSubs() override { return NumRefs(); }
    Animatable* SubAnim(int i) override;
    int NumParamBlocks() override { return NumRefs(); }
    IParamBlock2* GetParamBlock(int i) override;
    IParamBlock2* GetParamBlockByID(short id) override;

private:
    Lnt4ClassDesc& classDesc;
    std::vector<IParamBlock2*> blocks;  // references, by the descriptors' reference number
};
