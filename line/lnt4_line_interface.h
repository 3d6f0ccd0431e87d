#pragma once
// The line effect's function-published interface "Lnt4Line". Its functions arrive with the
// line effect's own behaviour; until then it only carries its identity.

#include "host/pb2/function_publishing.h"

inline constexpr Interface_ID LNT4_LINE_INTERFACE_ID(0x73DC283A, 0x4D4178B2);

FPInterfaceDesc* GetLnt4LineInterfaceDesc();
