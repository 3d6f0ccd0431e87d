#pragma once
// The host's custom controls (buttons, spinners, edits, colour swatches), the rollup window and
// drag and drop.

#include "host/ui/color_swatch.h"
#include "host/ui/cust_button.h"
#include "host/ui/cust_edit.h"
#include "host/ui/dad_mgr.h"
#include "host/ui/rollup_window.h"
#include "host/ui/spinner_control.h"
