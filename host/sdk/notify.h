#pragma once
// Host notifications: registration and their codes.

#include "host/notify/notify.h"
