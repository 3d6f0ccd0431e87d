#pragma once
// Interface, the host's core interface, and what it hands out (time change callbacks, pick modes,
// hit-by-name dialogs, file filters).

#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/core/render_state.h"
#include "host/notify/time_change_callback.h"
#include "host/scene/scene.h"
#include "host/ui/filter_list.h"
#include "host/ui/host_dialogs.h"
#include "host/ui/pick_mode.h"
