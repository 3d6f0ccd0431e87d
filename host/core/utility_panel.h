#pragma once
// The host's utility panel, one of the core interfaces a plug-in looks up by id: it opens a
// utility plug-in by its class descriptor. Opening is recorded, never shown.

#include <vector>

#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/pb2/function_publishing.h"

class ClassDesc;

inline constexpr Interface_ID UtilityPanelInterfaceId(0x7476DC, 0x4364DC);

class IUtilityPanel : public FPStaticInterface {
public:
    DECLARE_DESCRIPTOR(IUtilityPanel)
    // Opens the utility in the panel; FALSE for null or a class that is not a utility.
    virtual BOOL OpenUtility(ClassDesc* utility);
};

// The host's core interface with that id, or null when the host has none: the utility
// panel (while a test has not taken it away) and every registered FP_CORE interface.
FPInterface* GetCOREInterface(Interface_ID id);

namespace host {

// Whether the host offers the utility panel (true by default).
void SetUtilityPanelAvailable(bool available);
// Utilities opened since the last reset, in order.
std::vector<ClassDesc*> OpenedUtilities();
// The panel is available again and has opened nothing.
void ResetUtilityPanel();

}  // namespace host
