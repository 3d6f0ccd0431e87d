#pragma once
// The per-frame picture of the rendered scene that line effects, line-functions
// materials, toon materials and the transparency tracer share: the engine scene (one
// render object per render instance), the nodes of those objects, and which materials
// may shade which objects' material ids. The info is the engine scene itself, so it is
// handed to the engine wherever a scene is wanted.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <matrix3.h>
#include <tab.h>

#include "engine/scene.h"
#include "frame/reference_holder.h"

class INode;
class Mtl;
class RenderGlobalContext;
class SubRendParams;
class ViewParams;

class Lnt4FrameRenderInfo : public Lnt4Lib::Scene {
public:
    // Faces of render object objectIndex with material id mtlId may be shaded by the key.
    struct MtlUse {
        std::int32_t objectIndex = 0;
        std::int32_t mtlId = 0;
        bool operator==(const MtlUse&) const = default;
    };
    // The first (lowest) render instance of a node wins.
    using NodeIndexMap = std::unordered_map<INode*, std::int32_t>;
    using MtlUseMap = std::unordered_multimap<Mtl*, MtlUse>;

    // Empty, as Clear leaves it.
    Lnt4FrameRenderInfo();

    // Rebuilds the info from the context. An instance without node or mesh, of the skip
    // node, or whose render object cannot be built leaves its slot empty (a hidden object,
    // no node, id count 0). Any other failure leaves the info cleared and answers false.
    // reflection: 0 for the frame, 1 for a reflection map; cameraTransform carries the
    // frame camera's space into the view's.
    bool Initialize(RenderGlobalContext& context, std::int32_t reflection, INode* skipNode,
                    const Matrix3& cameraTransform);
    // No objects, an all-zero camera record with identity matrices, empty tables.
    void Clear();

    // By render instance index; null where the slot is empty.
    Tab<INode*> GetNodes() const;
    const NodeIndexMap& GetNodeIndexMap() const { return nodeIndexMap; }
    const MtlUseMap& GetMtlUseMap() const { return mtlUseMap; }
    // The material ids the node material of object i tells apart; i must be a slot index.
    std::int32_t GetMtlIdCount(int index) const;

private:
    void WalkMaterial(Mtl* mtl, std::int32_t objectIndex, std::int32_t mtlId);
    bool Build(RenderGlobalContext& context, std::int32_t reflection, INode* skipNode,
               const Matrix3& cameraTransform);

    mutable ReferenceHolder<INode> nodes;  // keeps the nodes alive while objects refer to them
    NodeIndexMap nodeIndexMap;
    MtlUseMap mtlUseMap;
    std::vector<std::int32_t> mtlIdCounts;
};

// The frame's own info, which lives from load to unload.
Lnt4FrameRenderInfo* GetMainFrameRenderInfo();
// The frame's own info, or a reflection map's while the map renders.
Lnt4FrameRenderInfo* GetCurrentFrameRenderInfo();
const Lnt4FrameRenderInfo::NodeIndexMap& GetFrameNodeIndexMap();
Tab<INode*> GetFrameNodes();
const Lnt4FrameRenderInfo::MtlUseMap& GetFrameMtlUseMap();
std::int32_t GetFrameMtlIdCount(int index);

// Around the host's render of a reflection/refraction map: builds an info for the map's
// view (without the map's node) and makes it current, then lets the toon materials of
// the render prepare their tables for it. The end makes the frame's own info current
// again. Nothing happens without a context or for a material-editor render.
class RefMapFrameRenderInfoScope {
public:
    RefMapFrameRenderInfoScope(INode* node, RenderGlobalContext* context, const ViewParams& view,
                               const SubRendParams& subRender);
    ~RefMapFrameRenderInfoScope();
    RefMapFrameRenderInfoScope(const RefMapFrameRenderInfoScope&) = delete;
    RefMapFrameRenderInfoScope& operator=(const RefMapFrameRenderInfoScope&) = delete;

    // The temporary info; null when none was built.
    const Lnt4FrameRenderInfo* Info() const { return info.get(); }

private:
    std::shared_ptr<Lnt4FrameRenderInfo> info;
};
