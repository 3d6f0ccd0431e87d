#pragma once
// The reference system: ReferenceMaker, ReferenceTarget, RemapDir, SingleRefMaker and reference
// messages.

#include "host/ref/ref_message_suspend.h"
#include "host/ref/ref_types.h"
#include "host/ref/reference_maker.h"
#include "host/ref/reference_target.h"
#include "host/ref/remap_dir.h"
#include "host/ref/single_ref_maker.h"
