#pragma once
// Walks over material trees: how many material ids a material tells apart, and the
// materials under nodes.

#include <cstdint>

class INode;
class Mtl;
class MtlList;
class ReferenceTarget;

// 0 for none or an object that is not a material; otherwise at least 1, the largest count
// of its sub-materials, and for a multi-material at least its sub-material count.
std::int32_t GetMtlIDCount(ReferenceTarget* object);
// Adds the node's material tree and those of all its descendants, each material once.
void AddNodeMtls(INode* node, MtlList& list);
// Adds the material and all its sub-materials, each once.
void AddMtlTree(Mtl* mtl, MtlList& list);
