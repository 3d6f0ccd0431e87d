#include "line/lnt4_frame_render_info.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <hold.h>
#include <imtl.h>
#include <inode.h>
#include <render.h>
#include <windows.h>

#include "engine/large_page_block.h"
#include "engine/render_object.h"
#include "engine/unfilled_array.h"
#include "frame/large_page_source.h"
#include "frame/max_engine_convert.h"
#include "frame/mtl_tree.h"
#include "frame/trace_scene.h"
#include "frame/worker_pool.h"
#include "line/build_uv_mesh.h"
#include "line/line_render_state.h"

namespace {

constexpr float DefaultNearZ = -0.1f;
constexpr float DefaultFarZ = -1.0e30f;
constexpr float NoFarClip = 1.0e30f;
constexpr std::size_t EmptyBucketCount = 8;
// Faces per job of the face copy: large enough that a job's cost hides the hand-out, small
// enough that one big mesh spreads over every worker.
constexpr int FaceRangeSize = 8192;

Lnt4FrameRenderInfo mainInfo;
Lnt4FrameRenderInfo* currentInfo = &mainInfo;

Lnt4Lib::SceneView ClearedView() {
    Lnt4Lib::SceneView view;
    view.scale = {0.0f, 0.0f};
    view.nearZ = 0.0f;
    view.farZ = 0.0f;
    return view;
}

Lnt4Lib::SceneView CameraRecord(RenderGlobalContext& context) {
    Lnt4Lib::SceneView view;
    view.width = context.devWidth;
    view.height = context.devHeight;
    view.projection =
        context.projType != 0 ? Lnt4Lib::ProjectionOrthographic : Lnt4Lib::ProjectionPerspective;
    view.center = {context.xc, context.yc};
    view.scale = {context.xscale, context.yscale};
    view.cameraToWorld = ToAffineMatrix(context.camToWorld);
    view.worldToCamera = ToAffineMatrix(context.worldToCam);
    view.nearZ = DefaultNearZ;
    view.farZ = DefaultFarZ;
    if (const ViewParams* params = context.GetViewParams()) {
        if (context.projType == 1 && params->yon == NoFarClip) {
            view.nearZ = NoFarClip;
            view.farZ = -NoFarClip;
        } else {
            view.nearZ = std::min(DefaultNearZ, -params->hither);
            // A far distance below the near one lies in front of the camera, so nothing
            // passes both planes.
            view.farZ =
                params->yon >= params->hither ? std::max(DefaultFarZ, -params->yon) : params->yon;
        }
    }
    return view;
}

// Sizing leaves the lists unfilled and costs next to nothing, so it runs here; one pass of
// workers then copies each object's vertices and its face ranges. Every job writes only its
// own elements, so the objects come out the same for any worker count, and the fresh pages
// are first touched by the threads that fill them.
void FillObjectsInParallel(std::vector<UVMeshBuilder>& builders) {
    struct Job {
        const UVMeshBuilder* builder;
        int first;  // first face, or -1 for the vertex copy
    };
    std::vector<Job> jobs;
    for (UVMeshBuilder& builder : builders) {
        builder.Allocate();
        jobs.push_back({&builder, -1});
        for (int first = 0; first < builder.FaceCount(); first += FaceRangeSize)
            jobs.push_back({&builder, first});
    }
    PluginWorkers().ForEach(ProcessorCount(), static_cast<int>(jobs.size()), [&](int j) {
        const Job& job = jobs[static_cast<std::size_t>(j)];
        if (job.first < 0)
            job.builder->CopyVertices();
        else
            job.builder->FillFaces(job.first, job.first + FaceRangeSize);
    });
}

}  // namespace

Lnt4FrameRenderInfo::Lnt4FrameRenderInfo() {
    Clear();
}

void Lnt4FrameRenderInfo::Clear() {
    // Tracers that point into the old objects must be built again.
    NoteTraceSceneChanged();
    Setup(ClearedView(), {});
    nodes.SetCount(0);
    nodeIndexMap = NodeIndexMap(EmptyBucketCount);
    mtlUseMap = MtlUseMap(EmptyBucketCount);
    mtlIdCounts.clear();
}

bool Lnt4FrameRenderInfo::Initialize(RenderGlobalContext& context, std::int32_t reflection,
                                     INode* skipNode, const Matrix3& cameraTransform) {
    Clear();
    try {
        if (Build(context, reflection, skipNode, cameraTransform)) {
            NoteTraceSceneChanged();
            return true;
        }
    } catch (const std::exception&) {
        // Host tables out of range or out of memory: the frame goes on without the info.
    }
    Clear();
    return false;
}

bool Lnt4FrameRenderInfo::Build(RenderGlobalContext& context, std::int32_t reflection,
                                INode* skipNode, const Matrix3& cameraTransform) {
    SuspendAll suspend(TRUE, TRUE);  // holding the nodes is bookkeeping, not an edit
    // The engine cannot ask the system itself; its big lists (the objects' faces and normals,
    // the drawing layers' slabs) then fault in large pages instead of one fault per 4 KiB.
    Lnt4Lib::SetLargePageSource(SystemLargePageSource());
    const int count = std::max(0, context.NumRenderInstances());
    nodes.SetCount(count);
    std::vector<std::shared_ptr<Lnt4Lib::RenderObject>> slots(static_cast<std::size_t>(count));
    nodeIndexMap.reserve(static_cast<std::size_t>(count));
    mtlUseMap.reserve(static_cast<std::size_t>(count));
    mtlIdCounts.assign(static_cast<std::size_t>(count), 0);

    // The host's materials and nodes are asked here, on this thread; the faces are copied
    // afterwards in ranges on the workers.
    std::vector<UVMeshBuilder> builders;
    builders.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        RenderInstance* instance = context.GetRenderInstance(i);
        if (!instance) continue;
        INode* node = instance->GetINode();
        if (!node || !instance->mesh || node == skipNode) continue;

        // A reflection map's objects keep the transforms of the frame's own objects.
        const Lnt4Lib::RenderObject* base = nullptr;
        if (this != &mainInfo) {
            const auto found = mainInfo.nodeIndexMap.find(node);
            if (found != mainInfo.nodeIndexMap.end() && found->second >= 0 &&
                found->second < mainInfo.objectCount) {
                base = mainInfo.objects[static_cast<std::size_t>(found->second)].get();
            }
        }
        auto object = std::make_shared<Lnt4Lib::RenderObject>();
        // An object that cannot be built (no material ids) leaves an empty slot; the
        // rest of the frame still gets its lines.
        UVMeshBuilder& builder = builders.emplace_back();
        if (!builder.Begin(*object, *instance, base, cameraTransform, reflection)) {
            builders.pop_back();
            continue;
        }

        slots[static_cast<std::size_t>(i)] = std::move(object);
        nodes.ReplaceReference(i, node);
        nodeIndexMap.emplace(node, i);
        Mtl* mtl = node->GetMtl();
        const std::int32_t idCount = GetMtlIDCount(mtl);
        mtlIdCounts[static_cast<std::size_t>(i)] = idCount;
        for (std::int32_t j = 0; j < idCount; ++j)
            WalkMaterial(mtl, i, j);
    }
    FillObjectsInParallel(builders);
    return Setup(CameraRecord(context), std::move(slots));
}

void Lnt4FrameRenderInfo::WalkMaterial(Mtl* mtl, std::int32_t objectIndex, std::int32_t mtlId) {
    if (!mtl) return;
    mtlUseMap.emplace(mtl, MtlUse{objectIndex, mtlId});
    const int subCount = mtl->NumSubMtls();
    if (mtl->IsMultiMtl()) {
        if (subCount > 0) WalkMaterial(mtl->GetSubMtl(mtlId % subCount), objectIndex, mtlId);
        return;
    }
    for (int k = 0; k < subCount; ++k)
        WalkMaterial(mtl->GetSubMtl(k), objectIndex, mtlId);
}

Tab<INode*> Lnt4FrameRenderInfo::GetNodes() const {
    Tab<INode*> result;
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* node = nodes.Get(i);
        result.Append(1, &node);
    }
    return result;
}

std::int32_t Lnt4FrameRenderInfo::GetMtlIdCount(int index) const {
    return mtlIdCounts.at(static_cast<std::size_t>(index));
}

Lnt4FrameRenderInfo* GetMainFrameRenderInfo() {
    return &mainInfo;
}

Lnt4FrameRenderInfo* GetCurrentFrameRenderInfo() {
    return currentInfo;
}

const Lnt4FrameRenderInfo::NodeIndexMap& GetFrameNodeIndexMap() {
    return currentInfo->GetNodeIndexMap();
}

Tab<INode*> GetFrameNodes() {
    return currentInfo->GetNodes();
}

const Lnt4FrameRenderInfo::MtlUseMap& GetFrameMtlUseMap() {
    return currentInfo->GetMtlUseMap();
}

std::int32_t GetFrameMtlIdCount(int index) {
    return currentInfo->GetMtlIdCount(index);
}

RefMapFrameRenderInfoScope::RefMapFrameRenderInfoScope(INode* node, RenderGlobalContext* context,
                                                       const ViewParams& view,
                                                       const SubRendParams& subRender) {
    if (!context || context->inMtlEdit) return;
    const RenderGlobalContext saved = *context;

    // The host's context describes the map's view while the map's info is built and the
    // toon materials prepare for it; it keeps the frame's own camera matrices.
    const int width = subRender.devWidth;
    const int height = subRender.devHeight;
    context->devWidth = width;
    context->devHeight = height;
    context->devAspect = subRender.devAspect;
    context->projType = view.projType;
    if (view.projType == 1) {
        context->xscale = 0.0025f / view.zoom * static_cast<float>(width);
    } else {
        const float focal = static_cast<float>(1.0 / std::tan(static_cast<double>(view.fov) * 0.5));
        context->xscale = focal * static_cast<float>(width) * -0.5f;
    }
    context->yscale = -(context->xscale * context->devAspect);
    context->xc = static_cast<float>(width) * 0.5f - static_cast<float>(subRender.xorg);
    context->yc = static_cast<float>(height) * 0.5f - static_cast<float>(subRender.yorg);

    try {
        const Matrix3 transform = Inverse(context->worldToCam) * view.affineTM;
        auto temporary = std::make_shared<Lnt4FrameRenderInfo>();
        if (temporary->Initialize(*context, 1, node, transform)) {
            info = std::move(temporary);
            currentInfo = info.get();
            NoteTraceSceneChanged();
            PrepareSpecificTranspTables(context);
        }
    } catch (...) {
        // The destructor does not run for a failed constructor: undo everything here.
        currentInfo = &mainInfo;
        NoteTraceSceneChanged();
        static_cast<RenderGlobalContext&>(*context) = saved;
        throw;
    }
    static_cast<RenderGlobalContext&>(*context) = saved;
}

RefMapFrameRenderInfoScope::~RefMapFrameRenderInfoScope() {
    currentInfo = &mainInfo;
    NoteTraceSceneChanged();
    info.reset();
}
