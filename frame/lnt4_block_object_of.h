#pragma once
// A scene object of a given host base class (render effect, material, render element)
// whose state so far is its parameter blocks: one reference per block descriptor of its
// class, in the descriptors' order. It behaves as Lnt4BlockObject does for plain
// reference targets, so the host can already list, render and delete these objects.

#include <algorithm>
#include <string>
#include <vector>

#include <iparamb2.h>

#include "frame/lnt4_class_desc.h"

template <typename Base>
class Lnt4BlockObjectOf : public Base {
public:
    // Makes the blocks through the class descriptor.
    explicit Lnt4BlockObjectOf(Lnt4ClassDesc& classDesc) : classDesc(classDesc) {
        int refCount = 0;
        for (int i = 0; i < classDesc.NumParamBlockDescs(); ++i)
            refCount = std::max(refCount, classDesc.GetParamBlockDesc(i)->ref_no + 1);
        blocks.resize(static_cast<std::size_t>(refCount), nullptr);
        classDesc.MakeAutoParamBlocks(this);
    }
    ~Lnt4BlockObjectOf() override { this->DeleteAllRefs(); }

    Class_ID ClassID() override { return classDesc.ClassID(); }
    SClass_ID SuperClassID() override { return classDesc.SuperClassID(); }
    void GetClassName(MSTR& s) override {
        const wchar_t* name = classDesc.ClassName();
        s = name ? name : L"";
    }
    void DeleteThis() override { delete this; }

    int NumRefs() override { return static_cast<int>(blocks.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? blocks[static_cast<std::size_t>(i)] : nullptr;
    }
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs())
            blocks[static_cast<std::size_t>(i)] = dynamic_cast<IParamBlock2*>(target);
    }

    int NumSubs() override { return NumRefs(); }
    Animatable* SubAnim(int i) override { return GetReference(i); }
    int NumParamBlocks() override { return NumRefs(); }
    IParamBlock2* GetParamBlock(int i) override {
        return i >= 0 && i < NumRefs() ? blocks[static_cast<std::size_t>(i)] : nullptr;
    }
    IParamBlock2* GetParamBlockByID(short id) override {
        for (IParamBlock2* block : blocks)
            if (block && block->ID() == id) return block;
        return nullptr;
    }

private:
    Lnt4ClassDesc& classDesc;
    std::vector<IParamBlock2*> blocks;  // references, by the descriptors' reference number
};
