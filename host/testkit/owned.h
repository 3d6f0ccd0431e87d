#pragma once
// Tests' ownership of host objects, which end through DeleteThis rather than delete.

#include <memory>

namespace host {

template <typename T>
struct DeleteThisDeleter {
    void operator()(T* object) const { object->DeleteThis(); }
};

template <typename T>
using Owned = std::unique_ptr<T, DeleteThisDeleter<T>>;

}  // namespace host
