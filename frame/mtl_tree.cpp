#include "frame/mtl_tree.h"

#include <algorithm>

#include <imtl.h>
#include <inode.h>
#include <plugapi.h>

std::int32_t GetMtlIDCount(ReferenceTarget* object) {
    if (!object || object->SuperClassID() != MATERIAL_CLASS_ID) return 0;
    Mtl* mtl = static_cast<Mtl*>(object);
    std::int32_t count = 1;
    const int subCount = mtl->NumSubMtls();
    for (int i = 0; i < subCount; ++i)
        count = std::max(count, GetMtlIDCount(mtl->GetSubMtl(i)));
    if (mtl->IsMultiMtl()) count = std::max(count, static_cast<std::int32_t>(subCount));
    return count;
}

void AddNodeMtls(INode* node, MtlList& list) {
    if (!node) return;
    AddMtlTree(node->GetMtl(), list);
    for (int i = 0; i < node->NumberOfChildren(); ++i)
        AddNodeMtls(node->GetChildNode(i), list);
}

void AddMtlTree(Mtl* mtl, MtlList& list) {
    if (!mtl) return;
    list.AddMtl(mtl, TRUE);
    for (int i = 0; i < mtl->NumSubMtls(); ++i)
        AddMtlTree(mtl->GetSubMtl(i), list);
}
