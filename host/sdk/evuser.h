#pragma once
// EventUser, a callback for host events such as deletion.

#include "host/notify/event_user.h"
