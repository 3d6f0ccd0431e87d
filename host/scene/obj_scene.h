#pragma once
// Wavefront OBJ meshes as scene nodes: one node per OBJ object or group, faces fanned into
// triangles (the inner diagonals invisible), material ids per face from the .mtl
// materials the group uses, smoothing groups from "s", texture coordinates in map
// channel 1.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/base/matrix3.h"
#include "host/scene/inode.h"
#include "host/scene/mesh.h"
#include "host/scene/scene_material.h"

class CheckAbortCallback;

namespace host {

struct ObjGroup {
    std::wstring name;
    Mesh mesh;
    // The group's material: sub-material i for material id i; none when the file has no
    // materials.
    SceneMaterialSpec material;
    bool hasMaterial = false;
};

// Reads an OBJ file (and the .mtl files it names, from its folder). On failure answers
// false with a message naming the file (and the line where one is known); groups is left
// unchanged. Refused besides what does not parse: an OBJ or .mtl that is missing, not a
// regular file or over its cap (ObjFileMaxBytes, MtlFileMaxBytes); an index beyond an
// int; a coordinate beyond a float; a usemtl of a material no .mtl named before defines.
// The file is parsed in blocks on threadCount threads (0: the processor count); the groups
// do not depend on the count. With a progress callback the read tells it, on the calling
// thread, the title "Reading NAME" and its progress in thousandths while it reads, and
// stops (false, "reading OBJ file ... was stopped") when the callback answers stop.
bool ReadObjFile(const std::filesystem::path& path, std::vector<ObjGroup>& groups,
                 std::string& error, int threadCount = 0, CheckAbortCallback* progress = nullptr);
// Calls of ReadObjFile since start-up: a cost a test can bound.
std::int64_t ObjFileReads();

// Makes one node per group under parent (the root when null), placed by tm, with its
// material from maker (standard materials when empty). Answers the nodes in group order.
std::vector<INode*> AddObjNodes(const std::vector<ObjGroup>& groups, const Matrix3& tm,
                                const SceneMaterialMaker& maker = {}, INode* parent = nullptr);
// The same, moving each group's mesh to its node instead of copying it.
std::vector<INode*> AddObjNodes(std::vector<ObjGroup>&& groups, const Matrix3& tm,
                                const SceneMaterialMaker& maker = {}, INode* parent = nullptr);

// ReadObjFile on threadCount threads, then AddObjNodes; nothing is added on failure.
bool LoadObjFile(const std::filesystem::path& path, const Matrix3& tm, std::vector<INode*>& nodes,
                 std::string& error, const SceneMaterialMaker& maker = {}, int threadCount = 0,
                 CheckAbortCallback* progress = nullptr);

}  // namespace host
