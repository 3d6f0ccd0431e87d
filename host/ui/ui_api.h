#pragma once
// Everything the custom-control module offers plug-in code, in one include.

#include "host/ui/color_manager.h"
#include "host/ui/color_swatch.h"
#include "host/ui/cust_button.h"
#include "host/ui/cust_edit.h"
#include "host/ui/custom_controls.h"
#include "host/ui/dad_mgr.h"
#include "host/ui/file_dialog.h"
#include "host/ui/filter_list.h"
#include "host/ui/gamma_mgr.h"
#include "host/ui/host_dialogs.h"
#include "host/ui/rollup_window.h"
#include "host/ui/save_file_name.h"
#include "host/ui/spinner_control.h"
#include "host/ui/ui_helpers.h"
