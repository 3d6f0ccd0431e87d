#pragma once
// The vector files that the scene's file output effects write during a render. Each is
// written as the picture is: the effect's file name points at a temporary file beside its
// own for the render, and that file is put in place together with the pictures, only when
// the whole run has succeeded. A file the effect did not write (it says why on its debug
// channel) is not put in place, and what is there stays as it was.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/base/max_types.h"
#include "lintra-host/picture_file.h"

class Effect;

namespace lintrahost {

struct VectorFileOutput {
    Effect* effect = nullptr;
    int effectIndex = 0;         // in the scene's effect list, as in the description
    std::wstring fileName;       // as the effect holds it
    std::filesystem::path file;  // the file it names on this machine (OutputFileOnThisMachine)
    std::string Role() const;    // for messages: effects[2].lintra4_fileout.fileName
};

// The file output effects of the scene's effect list that are on at t and name a file, each
// name taken as a line set's "save" takes it (OutputFileOnThisMachine).
std::vector<VectorFileOutput> FindVectorFileOutputs(TimeValue t,
                                                    const std::filesystem::path& outputFolder);

// The effects reach their files by names relative to the host's current folder while they
// write: a folder that holds `outputFolder` and the folder of every file.
std::filesystem::path VectorFilesFolder(const std::vector<VectorFileOutput>& outputs,
                                        const std::filesystem::path& outputFolder);

// A vector file under way: the file to put in place (none when the effect cannot write
// there), and the names the effect had and has.
struct RedirectedVectorFile {
    std::unique_ptr<PictureFile> file;
    std::string fileName;       // the effect's own, UTF-8
    std::string temporaryName;  // the one it writes to for the render, UTF-8
};

// Points the effect, by a name relative to the host's current folder, at a new temporary file
// beside its file, and answers that file. When none can be made there (its folder is missing
// or refuses, a link, a folder or a device stands at the path), `cannot` says why and the
// effect is pointed at the file itself, where it meets the same fault and reports it when it
// writes; a file it cannot be pointed at, it does not write. No file with the error when
// the run cannot go on.
RedirectedVectorFile RedirectVectorFile(const VectorFileOutput& output, std::string& cannot,
                                        std::string& error);

// The plug-in's message with each temporary name given back its file's own name.
std::string WithOwnNames(std::string message, const std::vector<RedirectedVectorFile>& files);

}  // namespace lintrahost
