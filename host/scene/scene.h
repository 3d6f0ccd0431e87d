#pragma once
// The host's scene: one root node and the tree under it. The scene keeps every node it
// made alive until DeleteNode or ResetScene.

#include <functional>
#include <vector>

#include "host/scene/scene_node.h"

namespace host {
// The root node; it always exists and is never deleted.
SceneNode* SceneRoot();
// A new node named name under parent (the root when null). The scene owns it.
SceneNode* CreateNode(const wchar_t* name, INode* parent = nullptr);
// Deletes a node made by CreateNode: its children move to its parent, the node is
// broadcast as NOTIFY_SCENE_PRE_DELETED_NODE, its references are released, its
// dependents get REFMSG_TARGET_DELETED and lose their references to it. Answers false for
// the root, null or a node the scene does not hold.
bool DeleteNode(INode* node);
// The first node with that name, depth-first from the root in child order (the root
// itself is not matched); null when none.
SceneNode* FindNodeByName(const wchar_t* name);
// Visits every node below node (not node itself), depth-first in child order.
void WalkNodes(INode* node, const std::function<void(INode*)>& visit);
// Deletes every node under the root, children before parents, and forgets the render
// camera.
void ResetScene();
// Takes the tree under and including `top` out of the scene without deleting it: the nodes
// keep their references and children. Answers holds on every node taken out, which keep
// them alive until PutBackNodes; empty when the scene does not hold top. For undo.
std::vector<TargetKeepAlive> TakeOutNodes(INode* top);
// Hangs a tree taken out under parent again (the root when null or no longer in the scene).
void PutBackNodes(INode* top, INode* parent, std::vector<TargetKeepAlive> holds);
// Whether the node is in the scene's tree (the root included).
bool IsInScene(INode* node);
// The camera node the host renders from; null when none is set or it was deleted.
INode* RenderCameraNode();
void SetRenderCameraNode(INode* node);
}  // namespace host
