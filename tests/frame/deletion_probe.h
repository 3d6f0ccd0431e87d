#pragma once
// A reference target that reports its own deletion.

#include "host/ref/reference_target.h"

namespace frame_test {

class DeletionProbe : public ReferenceTarget {
public:
    explicit DeletionProbe(bool& deleted) : deleted(deleted) {}
    ~DeletionProbe() override { deleted = true; }
    void DeleteThis() override { delete this; }

private:
    bool& deleted;
};

}  // namespace frame_test
