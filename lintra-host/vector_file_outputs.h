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

// Points the effect at a new temporary file beside its file, and answers that file. Null
// without an error when no file can be made there (its folder is missing or refuses, or a
// link, a folder or a device stands at the path): the effect then keeps its name, and
// refuses and reports the fault itself when it writes. Null with the error when the run
// cannot go on.
std::unique_ptr<PictureFile> RedirectVectorFile(const VectorFileOutput& output, std::string& error);

}  // namespace lintrahost
