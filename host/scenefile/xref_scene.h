#pragma once
// Externally referenced content, simulated: scenes whose nodes arrive under a tree node of
// their own, and single objects wrapped in an external-reference object. Both are read
// from the stand-in's scene files.

#include <filesystem>
#include <string>
#include <vector>

#include "host/scene/xref_object.h"

class INode;

namespace host {

struct XRefSceneRecord {
    XRefFileRecord file;
    INode* tree = nullptr;  // the node the scene's nodes hang under
    std::vector<XRefSceneRecord> nested;
};

// Reads the file's nodes under a new node named after the file (under the root), lists the
// file among the root's external scenes and broadcasts NOTIFY_EXTERNAL_MERGED. Null (and a
// message) when the file cannot be read; nothing is added then.
INode* XRefSceneFile(const std::filesystem::path& path, const std::wstring& assetId,
                     std::string& error);
// The root's external scenes; a scene whose tree was deleted is no longer listed.
std::vector<XRefSceneRecord> XRefScenes();
// Whether the node lies in the tree of an external scene.
bool IsNodeInXRefScene(INode* node);
// The file's node of that name as an external-reference object on a new node under the
// root, which NOTIFY_EXTERNAL_MERGED_NODE then names. Null (and a message) when the file
// cannot be read or has no such node.
INode* XRefObjectFromFile(const std::filesystem::path& path, const std::wstring& nodeName,
                          const std::wstring& assetId, std::string& error);

}  // namespace host
