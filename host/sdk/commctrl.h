#pragma once
// Common controls: image lists, tooltips, tab controls and progress bars.

#include "host/gdi/image_list.h"
#include "host/win/progress_bar.h"
#include "host/win/tab_control.h"
#include "host/win/tooltip.h"
