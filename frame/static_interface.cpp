#include "frame/static_interface.h"

namespace {
Lnt4StaticInterface staticInterface;
}  // namespace

// Bound to the toon material's descriptor when the library initialises; listed among the
// host's core interfaces, with functions called on the interface itself.
Lnt4StaticInterface::Lnt4StaticInterface()
    : FPStaticInterface(LNT4_STATIC_INTERFACE_ID, L"Lnt4StaticInterface", 0, nullptr,
                        FP_CORE | FP_STATIC_METHODS, {}) {}

Lnt4StaticInterface* GetLnt4StaticInterface() {
    return &staticInterface;
}
