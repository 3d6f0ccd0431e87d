#pragma once
// Puts a line effect with its line sets into the scene's effect list: the options become
// the effect's entry of a scene description (plugin_objects.h), made and placed the same way.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
    Interrupted = 3,  // the run was interrupted while the objects were made
};

// The effect's entry in a scene description's "effects".
nlohmann::json LineEffectDescription(const LineSetup& setup);

// Call with the scene built. Nothing is added unless the result is Added.
LineSetupResult AddLineEffect(const LineSetup& setup, std::string& error);

}  // namespace lintrahost
