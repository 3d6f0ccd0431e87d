#pragma once
// Loads the in-process plug-in once for a test program, as the host does at start-up, with
// the host's folders under a temporary root that the program owns. Including this header
// registers it.

#include <gtest/gtest.h>

#include <memory>

#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/os/file_system.h"
#include "host/res/module_image.h"
#include "tests/support/scratch_folder.h"

class PluginTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        root = std::make_unique<ScratchFolder>("lnt4-plugin-test");
        host::SetFileSystemRoot(root->path);
        DllMain(Lnt4ModuleImage(), 1, nullptr);
        LibInitialize();
    }
    void TearDown() override {
        host::ResetFileSystem();
        root.reset();
    }

private:
    std::unique_ptr<ScratchFolder> root;
};

// An inline variable, so one registration however many of a program's files include this.
inline const auto* const pluginTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new PluginTestEnvironment);  // gtest owns it
