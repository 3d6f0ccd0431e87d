#include "frame/select_edge_mark.h"

#include <bit>

bool IsSelectEdgeMark(const float a[3], const float b[3]) {
    for (int k = 0; k < 3; ++k) {
        if (a[k] >= 1.0f && b[k] >= 1.0f && a[k] == b[k] &&
            (std::bit_cast<std::uint32_t>(a[k]) & SelectEdgeMarkBits) == SelectEdgeMarkBits)
            return true;
    }
    return false;
}

// TODO: the stand-in host's nodes carry no modifier stacks yet, so no node can hold a
// select edge modifier; the stack walk arrives with them.
int GetSelectEdgeChannel(INode* /*node*/) {
    return -1;
}
