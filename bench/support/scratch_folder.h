#pragma once
// A folder of the benchmark's own under the system's temporary folder (ScratchFolderCore); a
// folder that cannot be made stops the benchmark.

#include <filesystem>
#include <string>

#include "tests/support/scratch_folder_core.h"

namespace benchsupport {

class ScratchFolder : public ScratchFolderCore {
public:
    explicit ScratchFolder(const std::string& stem) : ScratchFolderCore(stem) {
        if (path.empty())
            throw std::filesystem::filesystem_error("cannot make a folder", tried, error);
    }
};

}  // namespace benchsupport
