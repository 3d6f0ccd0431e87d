#pragma once
// Writing a vector file so that a failure never leaves half a file behind and never writes
// through a link: the text goes to a new file beside the target, which replaces the target
// in one step only once it is complete. A link, a folder or a device at the target is
// refused, as the host's own picture outputs refuse them. A failure is one debug-output
// line with the path and the system's reason.

#include <string>

#include "line/vector_image.h"

// Text mode, so each "\n" reaches the disk as CR LF.
VectorWriteResult WriteVectorFile(const wchar_t* path, const std::string& text);
