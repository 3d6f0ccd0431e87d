#pragma once
// A folder of the test's own under the system's temporary folder.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// Made fresh under a name no other test or run has (mkdtemp), and removed with everything in
// it when the object goes, unless kept.
class ScratchFolder {
public:
    // `stem` says whose folder it is in the temporary folder's listing.
    explicit ScratchFolder(const std::string& stem) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()))
            path = pattern;
        else
            ADD_FAILURE() << "cannot make a folder like " << pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty() && !kept) std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes `bytes` as the file `name` in the folder; answers its path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // Leaves the folder in place when the object goes: for the files a failure names.
    void Keep() { kept = true; }

    std::filesystem::path path;

private:
    bool kept = false;
};
