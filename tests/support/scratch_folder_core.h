#pragma once
// A folder of its own under the system's temporary folder, made under a name no other test or
// run has (mkdtemp), so that runs at once never meet; removed with everything in it when the
// object goes, unless kept. Free of gtest: the benchmarks use it too, and tests and benchmarks
// each report a folder that cannot be made in their own way.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolderCore {
public:
    // `stem` says whose folder it is in the temporary folder's listing. When the folder cannot
    // be made, `path` stays empty and `tried`, `error` say what and why.
    explicit ScratchFolderCore(const std::string& stem)
        : tried((std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string()) {
        std::string name = tried;
        if (mkdtemp(name.data()))
            path = name;
        else
            error = std::error_code(errno, std::generic_category());
    }
    ~ScratchFolderCore() {
        std::error_code ignored;
        if (!path.empty() && !kept) std::filesystem::remove_all(path, ignored);
    }
    ScratchFolderCore(const ScratchFolderCore&) = delete;
    ScratchFolderCore& operator=(const ScratchFolderCore&) = delete;

    // Leaves the folder in place when the object goes: for the files a failure names.
    void Keep() { kept = true; }

    std::filesystem::path path;
    std::string tried;
    std::error_code error;

private:
    bool kept = false;
};
