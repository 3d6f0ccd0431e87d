#include "host/plugin/plugin_seam.h"

#include "host/base/large_pages.h"
#include "host/pb2/param_map2.h"
#include "host/scenefile/xref_scene.h"

namespace Lnt4HostSeam {
namespace {

std::vector<XRefScene> ScenesOf(const std::vector<host::XRefSceneRecord>& records) {
    std::vector<XRefScene> scenes;
    scenes.reserve(records.size());
    for (const host::XRefSceneRecord& r : records)
        scenes.push_back({r.file.assetId, r.tree, ScenesOf(r.nested)});
    return scenes;
}

}  // namespace

std::vector<XRefScene> XRefScenes() {
    return ScenesOf(host::XRefScenes());
}

bool IsNodeInXRefScene(INode* node) {
    return host::IsNodeInXRefScene(node);
}

IRendParams* RenderEffectsParams() {
    return host::RenderEffectsParams();
}

void AdviseLargePages(void* p, std::size_t bytes) {
    host::AdviseLargePages(p, bytes);
}

}  // namespace Lnt4HostSeam
