#pragma once
// Externally referenced content, simulated: scenes whose nodes arrive under a tree node of
// their own, and single objects wrapped in an external-reference object. Both are read
// from the stand-in's scene files.
//
// A referenced scene file may reference scenes in turn, as the host's do: each arrives
// under a tree of its own (every tree hangs under the root) and is listed in the nested
// list of the scene that references it, so the root's list is a tree of files.

#include <cstdint>
#include <filesystem>
#include <memory>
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

// An external scene file read and checked, with the files it references in turn.
struct XRefSceneChain {
    XRefFileRecord file;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // shared by repeats of a file
    std::vector<XRefSceneChain> nested;
};

// At most this many scenes arrive through one referenced file, nested ones included: a
// file that names another twice at every level would otherwise double at each.
inline constexpr std::size_t MaxXRefScenesPerFile = 1024;

// Reads and checks the file and, depth first, every file it references. `openedFrom` is
// the scene file being opened that references it, when there is one: a chain of references
// that comes back to a file already on it is refused, naming the chain. False (and a
// message) for a file that is missing or damaged too; nothing changes in the scene.
bool ReadXRefSceneChain(const XRefFileRecord& file, const std::filesystem::path* openedFrom,
                        XRefSceneChain& chain, std::string& error);
// Brings a chain that was read into the scene: the file's nodes under a new node named
// after the file (under the root), the file listed among the root's external scenes and
// NOTIFY_EXTERNAL_MERGED broadcast, then each nested file the same way, listed in its
// referencing scene's nested list. Answers the file's tree, or null (and a message) when a
// scene cannot be built; the trees added by the call are taken out again then.
INode* AddXRefSceneChain(const XRefSceneChain& chain, std::string& error);

// Reads the chain of the file and brings it in. Null (and a message) when the file or one
// it references cannot be read, or the references make a loop; nothing is added then.
INode* XRefSceneFile(const std::filesystem::path& path, const std::wstring& assetId,
                     std::string& error);
// The root's external scenes, each with its nested list; a scene whose tree was deleted is
// no longer listed, and the scenes it referenced take its place in the list that held it.
std::vector<XRefSceneRecord> XRefScenes();
// Whether the node lies in the tree of an external scene, nested ones included.
bool IsNodeInXRefScene(INode* node);
// The external scenes a node lists (INode::GetXRefFileCount): the root's own, or those
// the scene whose tree the node is references in turn; null for any other node. Valid
// until the next scene arrives or a tree is deleted.
const std::vector<XRefSceneRecord>* XRefScenesListedAt(INode* node);
// The file's node of that name as an external-reference object on a new node under the
// root, which NOTIFY_EXTERNAL_MERGED_NODE then names. Null (and a message) when the file
// cannot be read or has no such node.
INode* XRefObjectFromFile(const std::filesystem::path& path, const std::wstring& nodeName,
                          const std::wstring& assetId, std::string& error);

}  // namespace host
