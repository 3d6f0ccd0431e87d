#pragma once
// The plug-in loaded in the benchmark's process, as the host does at start-up, with its
// folders under a temporary root that goes with the object.

#include <string>

#include "bench/support/scratch_folder.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/os/file_system.h"
#include "host/res/module_image.h"

namespace benchsupport {

class PluginInProcess {
public:
    explicit PluginInProcess(const std::string& name) : root(name) {
        host::SetFileSystemRoot(root.path);
        DllMain(Lnt4ModuleImage(), 1, nullptr);
        LibInitialize();
    }
    ~PluginInProcess() { host::ResetFileSystem(); }
    PluginInProcess(const PluginInProcess&) = delete;
    PluginInProcess& operator=(const PluginInProcess&) = delete;

private:
    ScratchFolder root;  // removed after the file system let go of it
};

}  // namespace benchsupport
