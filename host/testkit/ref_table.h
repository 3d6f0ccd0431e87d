#pragma once
// A maker that holds a plain table of references, for tests and benchmarks that need one
// holder of many targets.

#include <cstddef>
#include <vector>

#include "host/ref/reference_maker.h"

namespace host {

class RefTable : public ReferenceMaker {
public:
    explicit RefTable(int size = 0) : refs(static_cast<std::size_t>(size), nullptr) {}
    ~RefTable() override { DeleteAllRefs(); }
    int NumRefs() override { return static_cast<int>(refs.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs[static_cast<std::size_t>(i)] : nullptr;
    }
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs()) refs[static_cast<std::size_t>(i)] = target;
    }

    std::vector<RefTargetHandle> refs;
};

}  // namespace host
