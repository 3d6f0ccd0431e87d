#pragma once
// Shell folders: SHGetFolderPath.

#include "host/os/file_system.h"
