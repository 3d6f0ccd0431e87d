#pragma once
// The marks the select edge modifier writes into its map channel, the channel a node's
// modifier writes them into, and the test the line effect applies to two map vertices of
// an edge.

#include <cstdint>

#include <maxtypes.h>

class INode;

// The select edge modifier's class.
inline constexpr Class_ID SelectEdgeModClassID(0x0cba427d, 0x0143402f);

// Bit pattern of the mark value 3.9999998f.
constexpr std::uint32_t SelectEdgeMarkBits = 0x407FFFFF;

// True when, in some component, both vertices carry the same mark value of at least 1.0.
bool IsSelectEdgeMark(const float a[3], const float b[3]);

// The map channel into which the first active select edge modifier on the node writes its
// marks; -1 when the node has none.
int GetSelectEdgeChannel(INode* node);
