#pragma once
// Everything the window module offers plug-in code, in one include.

#include "host/win/message_box.h"
#include "host/win/message_pump.h"
#include "host/win/messages.h"
#include "host/win/rect.h"
#include "host/win/window.h"
