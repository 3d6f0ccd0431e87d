#include "frame/target_holder.h"

#include <hold.h>

TargetHolder::~TargetHolder() {
    SetCount(0);
}

void TargetHolder::Keep(RefTargetHandle target) {
    refs.push_back(nullptr);
    if (!target) return;
    SuspendAll noUndo(TRUE, FALSE);
    ReplaceReference(NumRefs() - 1, target);
}

void TargetHolder::SetCount(int n) {
    if (n < 0) n = 0;
    SuspendAll noUndo(TRUE, FALSE);
    for (int i = NumRefs() - 1; i >= n; --i)
        ReplaceReference(i, nullptr);
    refs.resize(static_cast<std::size_t>(n), nullptr);
}

RefTargetHandle TargetHolder::GetReference(int i) {
    return i >= 0 && i < NumRefs() ? refs[i] : nullptr;
}

void TargetHolder::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < NumRefs()) refs[i] = target;
}
