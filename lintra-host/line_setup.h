#pragma once
// Puts a line effect with its line sets into the scene's effect list, made through the
// loaded module's class descriptors and set up by parameter names, as a script would.

#include <optional>
#include <string>
#include <vector>

#include "lintra-host/lineset_request.h"

namespace lintrahost {

struct LineSetup {
    // Empty: one line set with every renderable object and its default edge kinds.
    std::vector<LinesetRequest> linesets;
    std::optional<int> lineSizeType;  // "lineSizeType": 0 absolute, 1 relative to width 640
    std::optional<bool> multithread;  // "multithread"
};

enum class LineSetupResult : int {
    Added = 0,
    UnknownName = 1,  // a node or material the scene does not hold
    Failed = 2,       // the module lacks the classes or parameters
};

// Call with the scene built. Nothing is added unless the result is Added.
LineSetupResult AddLineEffect(const LineSetup& setup, std::string& error);

}  // namespace lintrahost
