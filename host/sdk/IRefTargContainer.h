#pragma once
// IIndirectRefTargContainer, a list of indirect references.

#include "host/ref/indirect_ref_targ_container.h"
