#include "frame/lnt4_block_object.h"

#include <algorithm>

#include <iparamb2.h>

#include "frame/lnt4_class_desc.h"

Lnt4BlockObject::Lnt4BlockObject(Lnt4ClassDesc& classDesc) : classDesc(classDesc) {
    int refCount = 0;
    for (int i = 0; i < classDesc.NumParamBlockDescs(); ++i)
        refCount = std::max(refCount, classDesc.GetParamBlockDesc(i)->ref_no + 1);
    blocks.resize(refCount, nullptr);
    classDesc.MakeAutoParamBlocks(this);
}

Lnt4BlockObject::~Lnt4BlockObject() {
    DeleteAllRefs();
}

Class_ID Lnt4BlockObject::ClassID() {
    return classDesc.ClassID();
}

SClass_ID Lnt4BlockObject::SuperClassID() {
    return classDesc.SuperClassID();
}

void Lnt4BlockObject::GetClassName(MSTR& s) {
    const wchar_t* name = classDesc.ClassName();
    s = name ? name : L"";
}

RefTargetHandle Lnt4BlockObject::GetReference(int i) {
    return i >= 0 && i < NumRefs() ? blocks[i] : nullptr;
}

void Lnt4BlockObject::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < NumRefs()) blocks[i] = dynamic_cast<IParamBlock2*>(target);
}

Animatable* Lnt4BlockObject::SubAnim(int i) {
    return GetReference(i);
}

IParamBlock2* Lnt4BlockObject::GetParamBlock(int i) {
    return i >= 0 && i < NumRefs() ? blocks[i] : nullptr;
}

IParamBlock2* Lnt4BlockObject::GetParamBlockByID(short id) {
    for (IParamBlock2* block : blocks)
        if (block && block->ID() == id) return block;
    return nullptr;
}
