#pragma once
// The files a render writes, told apart by the file each resolves to rather than by its
// spelling: through a link to a folder, "./x" and "a/../x" name the file "x" does. No two
// outputs may be one file, and no output may be a file the run reads: its scene
// description, a mesh or material library, a line settings file, the plug-in's settings
// and defaults, or the plug-in module itself.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lintrahost {

// Where a file that the scene names for writing (a line set's "save", a file output's
// "fileName") lies on this machine. A Windows path (a drive, "C:\out\lines.eps", or a
// leading backslash, "\out\lines.eps") is where the plug-in itself reaches it: on the
// host's disks below the root folder. Any other name reads a backslash as a folder
// separator ("out\lines.eps" is "out/lines.eps"); a relative one is taken from
// `outputFolder`, an absolute one is where it says. A name ending in a separator keeps no
// file name: it names a folder, which the output's file check refuses.
std::filesystem::path OutputFileOnThisMachine(std::string_view name,
                                              const std::filesystem::path& outputFolder);

// The warning for a file the plug-in writes for the run (a vector file, a line settings file)
// that cannot be written, named by the scene's parameter (`role`) and `name` as given, with
// `why`. Such a file is a side output: as in the host, the render goes on without it.
std::string SideFileNotWritten(const std::string& role, std::string_view name,
                               const std::string& why);

// The path with its folder resolved through links as far as the folder exists, and its own
// name kept (a link there is the output, not what it points to). Relative paths are taken
// from the current folder.
std::filesystem::path ResolvedOutputPath(const std::filesystem::path& path);

class RunOutputs {
public:
    // Adds an output under the name messages give it ("--output", "render element 2").
    // False, with the message, when it is the file of an output added before.
    bool Add(const std::filesystem::path& path, const std::string& role, std::string& error);

    // False, with the message, when an output is a file the run has opened to read so far,
    // or one of `alsoRead` (files read by other means).
    bool CheckNoneIsRead(std::span<const std::filesystem::path> alsoRead, std::string& error) const;

    // False, with the message, when an output lies in `folder` or below it, a folder of files
    // the run reads whenever they are there (`what` names it for the message): such a file
    // is an input even while it is missing.
    bool CheckNoneIsIn(const std::filesystem::path& folder, const std::string& what,
                       std::string& error) const;

private:
    struct Output {
        std::filesystem::path given;
        std::filesystem::path resolved;
        std::string role;
    };
    std::vector<Output> outputs;
};

}  // namespace lintrahost
