#pragma once
// Class descriptors, the class directory, superclass ids and the host's own class ids.

#include "host/plugin/builtin_class_ids.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/plugin/superclass_ids.h"
