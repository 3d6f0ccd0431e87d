#pragma once
// Saving and loading: ISave, ILoad and post-load callbacks.

#include "host/ref/post_load_callback.h"
#include "host/scenefile/chunk_io.h"
