#pragma once
// The plug-in loaded in the benchmark's process, as the host does at start-up, with its
// folders under a temporary root that goes with the object.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/os/file_system.h"
#include "host/res/module_image.h"

namespace benchsupport {

class PluginInProcess {
public:
    explicit PluginInProcess(const std::string& name) {
        root = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        host::SetFileSystemRoot(root);
        DllMain(Lnt4ModuleImage(), 1, nullptr);
        LibInitialize();
    }
    ~PluginInProcess() {
        host::ResetFileSystem();
        std::filesystem::remove_all(root);
    }
    PluginInProcess(const PluginInProcess&) = delete;
    PluginInProcess& operator=(const PluginInProcess&) = delete;

private:
    std::filesystem::path root;
};

}  // namespace benchsupport
