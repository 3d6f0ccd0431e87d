#pragma once
// Bookkeeping shared by the reference-system sources; not for plug-in code.

#include <memory>
#include <vector>

#include "host/ref/ref_link_list.h"
#include "host/ref/reference_maker.h"
#include "host/ref/reference_target.h"

namespace host::detail {

// slot: the maker's reference index that now points at the target.
void AddDependent(ReferenceTarget* target, ReferenceMaker* maker, int slot);
// Answers false when the maker was not registered with the target.
bool RemoveDependent(ReferenceTarget* target, ReferenceMaker* maker);
// Removes every dependency of the maker on the target, whatever its count.
void RemoveAllDependency(ReferenceTarget* target, ReferenceMaker* maker);
// True when maker is target itself or target reaches maker through its references that
// are real dependencies (ReferenceMaker::IsRealDependency).
bool DependsOn(ReferenceTarget* target, ReferenceMaker* maker);

}  // namespace host::detail
