#pragma once
// A folder of the test's own under the system's temporary folder (ScratchFolderCore); a folder
// that cannot be made fails the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_folder_core.h"

class ScratchFolder : public ScratchFolderCore {
public:
    explicit ScratchFolder(const std::string& stem) : ScratchFolderCore(stem) {
        if (path.empty()) ADD_FAILURE() << "cannot make a folder like " << tried;
    }

    // Writes `bytes` as the file `name` in the folder; answers its path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};
