#pragma once
// IIndirectReferenceMaker, references the host does not own.

#include "host/ref/indirect_reference.h"
