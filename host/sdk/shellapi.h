#pragma once
// Shell execution.

#include "host/os/shell.h"
