#pragma once
// What the frame's floating editors ask of a line effect: the entries of its line-set
// table, so that an editor whose brush no line effect reaches any more can close.

#include <tab.h>

class ReferenceTarget;

class LinesetHolder {
public:
    // Every entry in table order, empty ones included.
    virtual void GetLinesets(Tab<ReferenceTarget*>& out) = 0;

protected:
    // Implementers are host objects deleted through the host; never through this interface.
    LinesetHolder() = default;
    LinesetHolder(const LinesetHolder&) = default;
    LinesetHolder& operator=(const LinesetHolder&) = default;
    ~LinesetHolder() = default;
};
