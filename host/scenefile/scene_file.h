#pragma once
// Scene files of the stand-in host: save, open (load), merge, and the new and reset
// commands, with the host's file notifications around them.
//
// A file holds the nodes under the root with their objects and materials, every object
// those reference (each with its parameter blocks, the chunks it writes itself and its
// references), custom attributes with their owners, the render effects, the render camera
// and the external scenes as their files (read again when the file opens). Loading reads and
// checks the whole file (a file of another format version is refused as such) and lets
// every object read its own chunks before the scene changes: a damaged file fails its load
// with a message and leaves the scene as it was. A merge adds the file's nodes (and what
// they reference) but not its render effects.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

class INode;
struct XRefFileRecord;

namespace host {

// Refused (false, nothing written) when the scene holds an object of a class the host
// cannot save. Broadcasts NOTIFY_FILE_PRE_SAVE before and NOTIFY_FILE_POST_SAVE after.
bool SaveSceneBytes(std::vector<std::uint8_t>& out, std::string& error);
bool SaveSceneFile(const std::filesystem::path& path, std::string& error);

// Replaces the scene and its render effects: NOTIFY_FILE_PRE_OPEN, then the external scenes
// with the scenes they reference in turn (each NOTIFY_EXTERNAL_MERGED), then
// NOTIFY_FILE_POST_OPEN once the scene stands, or NOTIFY_FILE_OPEN_FAILED when it cannot be
// built after the open started. A file whose external scenes cannot be read,
// or whose chain of references comes back to a file on it (the opened file included), is
// refused before anything changes.
bool LoadSceneBytes(std::span<const std::uint8_t> data, std::string& error);
bool LoadSceneFile(const std::filesystem::path& path, std::string& error);

// Adds the file's nodes under `parent` (the root when null) between NOTIFY_FILE_PRE_MERGE
// and NOTIFY_FILE_POST_MERGE. The merge, with what the post-merge handlers add, is one undo
// step "Merge" that brings back the scene as it was before; the step holds what the merge
// added, not a copy of the scene. A merge brings none of the file's external scenes: when
// given, `leftOut` receives those it lists.
bool MergeSceneBytes(std::span<const std::uint8_t> data, std::string& error,
                     INode* parent = nullptr, std::vector<XRefFileRecord>* leftOut = nullptr);
bool MergeSceneFile(const std::filesystem::path& path, std::string& error, INode* parent = nullptr,
                    std::vector<XRefFileRecord>* leftOut = nullptr);

// Adds the file's nodes under `parent` (the root when null) with no notification and no
// undo step: the way external content arrives.
bool AddSceneFileNodes(std::span<const std::uint8_t> data, INode* parent, std::string& error);

// Bytes of scene data written since the process started (saves, and anything else that
// writes the scene whole): what keeping an undo step or a copy of the scene costs.
std::uint64_t SceneBytesWritten();

// File > New: NOTIFY_SYSTEM_PRE_NEW, then every node and render effect goes.
void NewScene();
// File > Reset: NOTIFY_SYSTEM_PRE_RESET, then as New.
void ResetSceneAndEffects();

// The external scene files the scene file lists, each by file and asset id; false (and a
// message) when the data is not a sound scene file.
bool ReadSceneXRefFiles(std::span<const std::uint8_t> data, std::vector<XRefFileRecord>& files,
                        std::string& error);

// The whole file in memory; a file over the limit is refused.
bool ReadSceneFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                        std::string& error);

}  // namespace host
