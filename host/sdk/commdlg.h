#pragma once
// Common dialogs: the save-file dialog.

#include "host/ui/save_file_name.h"
