#pragma once
// The OBJ reader as it was before the file was parsed in blocks: tinyobjloader's LoadObj on
// the whole text, then the same checks and group building. The block reader must build
// the same groups and report the same faults.

#include <filesystem>
#include <string>
#include <vector>

#include "host/scene/obj_scene.h"

namespace objtest {

bool ReadObjFileWithLoader(const std::filesystem::path& path, std::vector<host::ObjGroup>& groups,
                           std::string& error);

}  // namespace objtest
