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
    std::wstring fileName;       // as the effect holds it: a path on the host's disks
    std::filesystem::path file;  // the file that path names on this machine
    std::string Role() const;    // for messages: effects[2].lintra4_fileout.fileName
};

// The file output effects of the scene's effect list that are on at t and name a file.
std::vector<VectorFileOutput> FindVectorFileOutputs(TimeValue t);

// A vector file under way: the file to put in place, and the names the effect had and has.
struct RedirectedVectorFile {
    std::unique_ptr<PictureFile> file;
    std::string fileName;       // the effect's own, UTF-8
    std::string temporaryName;  // the one it writes to for the render, UTF-8
};

// Points the effect at a new temporary file beside its file, and answers that file. No file
// and no error when none can be made there (its folder is missing or refuses, or a link, a
// folder or a device stands at the path): the effect then keeps its name, and refuses and
// reports the fault itself when it writes. No file with the error when the run cannot go on.
RedirectedVectorFile RedirectVectorFile(const VectorFileOutput& output, std::string& error);

// For a file whose folder is missing, which the effect then cannot write: where its name
// lies on this machine and why, for a warning before the render (a name beginning with / is
// one of the host's drive C:, below --root, not a path of this machine). Empty otherwise.
std::string MissingFolderNote(const VectorFileOutput& output);

// The plug-in's message with each temporary name given back its file's own name.
std::string WithOwnNames(std::string message, const std::vector<RedirectedVectorFile>& files);

}  // namespace lintrahost
