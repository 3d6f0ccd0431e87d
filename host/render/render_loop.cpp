#include "host/render/render_loop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/base/parallel_for.h"
#include "host/base/strings.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/core/log_sys.h"
#include "host/core/render_state.h"
#include "host/notify/notify.h"
#include "host/ref/reference_target.h"
#include "host/ref/single_ref_maker.h"
#include "host/render/check_abort_callback.h"
#include "host/render/host_render_context.h"
#include "host/render/host_render_element_mgr.h"
#include "host/render/pb_bitmap.h"
#include "host/render/render_effect.h"
#include "host/render/render_element.h"
#include "host/render/render_maps_context.h"
#include "host/render/renderer.h"
#include "host/scene/camera_object.h"
#include "host/scene/inode.h"
#include "host/scene/light_object.h"
#include "host/scene/mesh.h"
#include "host/scene/object.h"
#include "host/scene/scene.h"
#include "host/shade/atmospheric.h"
#include "host/shade/mtl.h"
#include "host/shade/std_mtl.h"
#include "host/shade/texmap.h"

namespace host {

namespace {

constexpr float DefaultCameraDistance = 300.0f;

// One frame's scene as the render loop builds it.
struct FrameScene {
    std::vector<SceneLight> worldLights;
    std::vector<std::unique_ptr<SceneLightDesc>> cameraLights;
    std::vector<LightDesc*> lightList;  // cameraLights, which every instance borrows
};

// Every material and map reachable from m, each once, parents before their children.
void CollectMtlBases(MtlBase* m, std::vector<MtlBase*>& list, std::set<MtlBase*>& seen) {
    if (!m || !seen.insert(m).second) return;
    list.push_back(m);
    if (m->SuperClassID() == MATERIAL_CLASS_ID) {
        Mtl* mtl = static_cast<Mtl*>(m);
        for (int i = 0; i < mtl->NumSubMtls(); ++i)
            CollectMtlBases(mtl->GetSubMtl(i), list, seen);
    }
    // Counted once: a material's count may walk all its parts (a toon material's zones).
    const int maps = m->NumSubTexmaps();
    for (int i = 0; i < maps; ++i)
        CollectMtlBases(m->GetSubTexmap(i), list, seen);
}

Object* EvaluatedObject(INode* node, TimeValue t) {
    if (!node->GetObjectRef()) return nullptr;
    return node->EvalWorldState(t).obj;
}

INode* FirstCamera(TimeValue t) {
    INode* found = nullptr;
    WalkNodes(SceneRoot(), [&](INode* node) {
        if (found) return;
        Object* obj = EvaluatedObject(node, t);
        if (obj && obj->SuperClassID() == CAMERA_CLASS_ID) found = node;
    });
    return found;
}

CameraSetup CameraOf(INode* cameraNode, TimeValue t) {
    CameraSetup camera;
    if (!cameraNode) {
        camera.worldToCam = Inverse(TransMatrix(Point3(0.0f, 0.0f, DefaultCameraDistance)));
        camera.targetDistance = DefaultCameraDistance;
        return camera;
    }
    camera.worldToCam = Inverse(cameraNode->GetNodeTM(t));
    Object* obj = EvaluatedObject(cameraNode, t);
    if (obj && obj->SuperClassID() == CAMERA_CLASS_ID) {
        CameraState state;
        Interval valid = FOREVER;
        if (static_cast<CameraObject*>(obj)->EvalCameraState(t, valid, &state) == REF_SUCCEED) {
            camera.parallel = state.isOrtho != FALSE;
            camera.fov = state.fov;
            camera.targetDistance = state.tdist;
            camera.orthoWidth = 2.0f * state.tdist * std::tan(state.fov * 0.5f);
        }
    }
    return camera;
}

std::vector<SceneLight> SceneLights(TimeValue t) {
    std::vector<SceneLight> lights;
    WalkNodes(SceneRoot(), [&](INode* node) {
        Object* obj = EvaluatedObject(node, t);
        if (!obj || obj->SuperClassID() != LIGHT_CLASS_ID) return;
        auto* light = dynamic_cast<LightObject*>(obj);
        if (!light || !light->GetUseLight()) return;
        SceneLight l;
        l.kind = light->Kind() == ::LightKind::Directional ? host::LightKind::Directional
                                                           : host::LightKind::Omni;
        l.color = Color(light->GetRGBColor(t)) * light->GetIntensity(t);
        l.position = LightPosition(node, t);
        l.direction = LightDirection(node, t);
        l.castShadows = light->GetShadow() != FALSE;
        l.node = node;
        lights.push_back(l);
    });
    return lights;
}

// The render instances of the scene's renderable geometry at t, depth-first in child
// order. An object that gives no mesh still gets an instance (without mesh).
void BuildSceneInstances(HostRenderContext& ctx, TimeValue t, Mtl* defaultMtl, int threadCount) {
    std::vector<HostRenderInstance*> added;
    WalkNodes(SceneRoot(), [&](INode* node) {
        if (!node->Renderable() || node->IsNodeHidden()) return;
        ObjectState os = node->GetObjectRef() ? node->EvalWorldState(t) : ObjectState();
        if (!os.obj || os.obj->SuperClassID() != GEOMOBJECT_CLASS_ID || !os.obj->IsRenderable())
            return;
        auto inst = std::make_unique<HostRenderInstance>();
        BOOL needDelete = FALSE;
        Mesh* mesh = static_cast<GeomObject*>(os.obj)->GetRenderMesh(t, node, needDelete);
        if (mesh) {
            // A mesh the object keeps is evaluated and left alone until the next frame.
            if (needDelete) {
                inst->SetOwnedMesh(std::unique_ptr<Mesh>(mesh));
            } else {
                inst->SetSharedMesh(mesh);
            }
        }
        inst->SetNode(node, os.obj);
        Mtl* mtl = node->GetMtl();
        inst->mtl = mtl ? mtl : defaultMtl;
        inst->wireSize = inst->mtl ? inst->mtl->WireSize() : 1.0f;
        const Matrix3* tm = os.GetTM();
        inst->SetTransforms(tm ? *tm : Matrix3(), ctx.worldToCam);
        added.push_back(inst.get());
        ctx.AddInstance(std::move(inst));
    });
    // Large meshes one at a time on every thread, small ones side by side.
    constexpr int LargeMeshFaces = 65536;
    auto large = [&](std::size_t i) {
        return added[i]->mesh && added[i]->mesh->getNumFaces() >= LargeMeshFaces;
    };
    for (std::size_t i = 0; i < added.size(); ++i)
        if (large(i)) added[i]->BuildNormals(threadCount);
    ParallelFor(threadCount, static_cast<int>(added.size()), [&](int i) {
        if (!large(static_cast<std::size_t>(i))) added[static_cast<std::size_t>(i)]->BuildNormals();
    });
}

// A UV sphere of radius r around the origin, with texture coordinates in channel 1.
std::unique_ptr<Mesh> SampleSphere(float r, int segments, int rings) {
    auto mesh = std::make_unique<Mesh>();
    const int columns = segments + 1;
    mesh->setNumVerts(columns * (rings + 1));
    for (int j = 0; j <= rings; ++j) {
        float theta = std::numbers::pi_v<float> * static_cast<float>(j) / rings;
        for (int i = 0; i <= segments; ++i) {
            float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
            mesh->setVert(j * columns + i,
                          Point3(r * std::sin(theta) * std::cos(phi),
                                 r * std::sin(theta) * std::sin(phi), r * std::cos(theta)));
        }
    }
    mesh->setNumFaces(segments * rings * 2);
    mesh->setMapSupport(1);
    mesh->setNumMapVerts(1, columns * (rings + 1));
    UVVert* tv = mesh->mapVerts(1);
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i <= segments; ++i)
            tv[j * columns + i] = UVVert(static_cast<float>(i) / segments,
                                         1.0f - static_cast<float>(j) / rings, 0.0f);
    TVFace* tf = mesh->mapFaces(1);
    int f = 0;
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            DWORD a = static_cast<DWORD>(j * columns + i);
            DWORD b = a + 1;
            DWORD c = a + static_cast<DWORD>(columns);
            DWORD d = c + 1;
            for (auto [v0, v1, v2] :
                 {std::array<DWORD, 3>{a, c, d}, std::array<DWORD, 3>{a, d, b}}) {
                Face& face = mesh->faces[static_cast<std::size_t>(f)];
                face.setVerts(v0, v1, v2);
                face.setSmGroup(1);
                face.setEdgeVisFlags(true, true, false);
                tf[f].setTVerts(v0, v1, v2);
                ++f;
            }
        }
    }
    return mesh;
}

// The maps' view of the render while they build themselves.
class HostRenderMapsContext final : public RenderMapsContext {
public:
    HostRenderMapsContext(HostRenderContext& c, int instance, const ShadingSettings& s)
        : ctx(c), index(instance), settings(s) {}

    INode* GetNode() override {
        RenderInstance* inst = ctx.GetRenderInstance(index);
        return inst ? inst->GetINode() : nullptr;
    }
    int NodeRenderID() override { return index; }
    void GetCurrentViewParams(ViewParams& vp) override { vp = ctx.viewParams; }
    void GetSubRendParams(SubRendParams& srp) override {
        srp = SubRendParams{};
        srp.devWidth = ctx.devWidth;
        srp.devHeight = ctx.devHeight;
        srp.devAspect = ctx.devAspect;
        srp.xmax = ctx.devWidth;
        srp.ymax = ctx.devHeight;
    }
    RenderGlobalContext* GetGlobalContext() override { return &ctx; }
    int SubMtlIndex() override { return subMtl; }
    void SetSubMtlIndex(int mindex) override { subMtl = mindex; }

    void FindMtlPlane(float pl[4]) override {
        Point3 normal, centre;
        float area = 0.0f;
        ForMtlFaces(subMtl, [&](const Point3& a, const Point3& b, const Point3& c) {
            const Point3 a2 = a * Instance()->objToCam, b2 = b * Instance()->objToCam,
                         c2 = c * Instance()->objToCam;
            const Point3 n = CrossProd(b2 - a2, c2 - a2);  // twice the face's area
            const float faceArea = Length(n);
            normal = normal + n;
            centre = centre + (a2 + b2 + c2) * (faceArea / 3.0f);
            area += faceArea;
        });
        if (area <= 0.0f || Length(normal) <= 0.0f) {
            std::fill(pl, pl + 4, 0.0f);
            return;
        }
        normal = Normalize(normal);
        centre = centre * (1.0f / area);
        pl[0] = normal.x, pl[1] = normal.y, pl[2] = normal.z;
        pl[3] = -DotProd(normal, centre);
    }

    void FindMtlScreenBox(Rect& sbox, Matrix3* viewTM, int mtlIndex) override {
        sbox.SetEmpty();
        RenderInstance* inst = Instance();
        if (!inst) return;
        const Matrix3 toCam = viewTM ? *viewTM : inst->objToCam;
        ForMtlFaces(mtlIndex >= 0 ? mtlIndex : subMtl,
                    [&](const Point3& a, const Point3& b, const Point3& c) {
                        for (const Point3& p : {a, b, c}) {
                            const Point2 s = ctx.MapToScreen(p * toCam);
                            sbox += POINT{static_cast<LONG>(std::floor(s.x)),
                                          static_cast<LONG>(std::floor(s.y))};
                        }
                    });
    }

    Box3 CameraSpaceBoundingBox() override {
        RenderInstance* inst = Instance();
        return inst ? inst->obBox * inst->objToCam : Box3();
    }
    Box3 ObjectSpaceBoundingBox() override {
        RenderInstance* inst = Instance();
        return inst ? inst->obBox : Box3();
    }
    Matrix3 ObjectToWorldTM() override {
        RenderInstance* inst = Instance();
        return inst ? inst->objToWorld : Matrix3();
    }

    int Render(Bitmap* bm, ViewParams& vp, SubRendParams& srp, Point4* clipPlanes,
               int nClipPlanes) override {
        if (!bm || !bm->Storage() || srp.devWidth <= 0 || srp.devHeight <= 0) return 0;
        RenderView view;
        view.worldToCam = vp.affineTM;
        view.projType = vp.projType;
        view.width = srp.devWidth;
        view.height = srp.devHeight;
        const float w = static_cast<float>(srp.devWidth);
        if (vp.projType != 0) {
            view.xscale = 0.0025f / (vp.zoom != 0.0f ? vp.zoom : 1.0f) * w;
        } else {
            view.xscale = static_cast<float>(1.0 / std::tan(vp.fov * 0.5)) * w * -0.5f;
        }
        view.yscale = -(view.xscale * (srp.devAspect > 0.0f ? srp.devAspect : 1.0f));
        view.xc = w * 0.5f - static_cast<float>(srp.xorg);
        view.yc = static_cast<float>(srp.devHeight) * 0.5f - static_cast<float>(srp.yorg);
        view.hither = vp.hither > 0.0f ? vp.hither : 0.001f;
        view.yon = vp.yon;
        if (clipPlanes && nClipPlanes > 0)
            view.clipPlanes.assign(clipPlanes, clipPlanes + nClipPlanes);
        view.skipInstance = index;
        view.secondary = true;
        ShadingResult r = ShadeView(ctx, view, settings, bm, {});
        return r.completed ? 1 : 0;
    }

private:
    RenderInstance* Instance() { return ctx.GetRenderInstance(index); }
    // Calls visit with the object-space corners of each face of sub-material mtlIndex
    // (every face for -1).
    template <typename Visit>
    void ForMtlFaces(int mtlIndex, Visit visit) {
        RenderInstance* inst = Instance();
        if (!inst || !inst->mesh) return;
        const Mesh& mesh = *inst->mesh;
        for (int f = 0; f < mesh.getNumFaces(); ++f) {
            Face face = mesh.faces[static_cast<std::size_t>(f)];
            if (mtlIndex >= 0 && face.getMatID() != mtlIndex) continue;
            visit(mesh.verts[face.v[0]], mesh.verts[face.v[1]], mesh.verts[face.v[2]]);
        }
    }

    HostRenderContext& ctx;
    int index;
    const ShadingSettings& settings;
    int subMtl = -1;
};

// The render elements of one render: output indices, and the bitmaps the loop lends to
// enabled elements that have none.
class ElementOutputs {
public:
    ElementOutputs(IRenderElementMgr* mgr, int width, int height, bool lendBitmaps) {
        const int count = mgr ? mgr->NumRenderElements() : 0;
        targets.resize(static_cast<std::size_t>(count), nullptr);
        for (int i = 0; i < count; ++i) {
            IRenderElement* e = mgr->GetRenderElement(i);
            if (!e) continue;
            if (auto* me = dynamic_cast<MaxRenderElement*>(e)) me->SetShadeOutputIndex(i);
            if (!e->IsEnabled()) continue;
            PBBitmap* pb = host::ElementBitmap(*e);
            if ((!pb || !pb->bm) && lendBitmaps) {
                auto& lent = loans.emplace_back();
                lent.element = e;
                lent.bitmap = std::make_unique<Bitmap>(width, height);
                lent.record = std::make_unique<PBBitmap>(lent.bitmap.get());
                e->SetPBBitmap(lent.record.get());
                pb = lent.record.get();
            }
            if (pb) targets[static_cast<std::size_t>(i)] = pb->bm;
        }
    }
    ~ElementOutputs() {
        // The element must not keep a record this render frees.
        for (Loan& l : loans)
            if (host::ElementBitmap(*l.element) == l.record.get()) l.element->SetPBBitmap(nullptr);
    }
    void ClearLent() {
        for (Loan& l : loans)
            l.bitmap->Fill({});
    }
    const std::vector<Bitmap*>& Targets() const { return targets; }

private:
    struct Loan {
        IRenderElement* element = nullptr;
        std::unique_ptr<Bitmap> bitmap;
        std::unique_ptr<PBBitmap> record;
    };
    std::vector<Bitmap*> targets;  // by element index
    std::vector<Loan> loans;
};

std::unique_ptr<Bitmap> CopyOf(const Bitmap& b) {
    auto copy = std::make_unique<Bitmap>(b.Width(), b.Height());
    std::vector<BMM_Color_fl> row(static_cast<std::size_t>(b.Width()));
    for (int y = 0; y < b.Height(); ++y) {
        b.GetPixels(0, y, b.Width(), row.data());
        copy->PutPixels(0, y, b.Width(), row.data());
    }
    return copy;
}

// The text of the last error logged from entry first on.
std::optional<std::string> LoggedErrorSince(std::size_t first) {
    const std::vector<LogRecord> records = LogRecords();
    for (std::size_t i = records.size(); i > first; --i)
        if (records[i - 1].type == SYSLOG_ERROR) return ToUtf8(records[i - 1].text);
    return std::nullopt;
}

// What differs between a scene render and a material editor sample.
struct FrameSource {
    bool mtlEditor = false;
    Mtl* sampleMtl = nullptr;
};

RenderResult RunRender(const FrameSource& source, const RenderOptions& options) {
    RenderResult result;
    ScriptedAbortCallback hostAbort;
    CheckAbortCallback* abort = options.abort ? options.abort : &hostAbort;
    ClearRenderAbort();
    const std::size_t logStart = LogRecordCount();
    const int width = std::max(options.width, 1);
    const int height = std::max(options.height, 1);
    result.output = std::make_unique<Bitmap>(width, height, options.outputType);

    // The default material lives for the render through this reference.
    SingleRefMaker defaultMtl;
    defaultMtl.SetRef(NewDefaultStdMat());
    Mtl* fallback = static_cast<Mtl*>(defaultMtl.GetRef());

    BroadcastNotification(NOTIFY_PRE_RENDER);
    {
        IRenderElementMgr* mgr = source.mtlEditor ? nullptr : RenderElementManager();
        ElementOutputs elements(mgr, width, height, options.elementBitmaps);
        const int step = std::max(GetTicksPerFrame(), 1);
        const TimeValue last = std::max(options.start, options.end);
        bool ok = true;
        for (TimeValue t = options.start; ok && t <= last; t += step) {
            if (abort->Check() || GetCOREInterface()->CheckForRenderAbort()) {
                result.error = "render aborted";
                ok = false;
                break;
            }
            HostRenderContext ctx;
            ctx.time = t;
            ctx.inMtlEdit = source.mtlEditor ? TRUE : FALSE;
            ctx.renderElementMgr = mgr;
            ctx.antialias = options.supersample ? TRUE : FALSE;
            ctx.envMap = options.envMap;
            ctx.atmos = options.atmos;
            ShadingSettings settings;
            settings.threadCount = options.threadCount;
            settings.supersample = options.supersample;
            settings.inMtlEditor = source.mtlEditor;
            settings.background = options.background;
            settings.ambient = options.ambient;

            // 1. Render instances.
            abort->SetTitle(StatusText(StatusTitle::PreparingObjects).c_str());
            if (source.mtlEditor) {
                CameraSetup camera;
                camera.worldToCam = Inverse(TransMatrix(Point3(0.0f, 0.0f, 100.0f)));
                camera.fov = 0.5f;
                camera.targetDistance = 100.0f;
                ctx.SetCamera(camera, width, height, options.pixelAspect);
                auto inst = std::make_unique<HostRenderInstance>();
                inst->SetOwnedMesh(SampleSphere(25.0f, 24, 12));
                inst->mtl = source.sampleMtl ? source.sampleMtl : fallback;
                inst->SetTransforms(Matrix3(), ctx.worldToCam);
                inst->BuildNormals();
                ctx.AddInstance(std::move(inst));
                SceneLight key;
                key.kind = host::LightKind::Omni;
                key.position = Point3(-100.0f, 100.0f, 150.0f);
                settings.worldLights.push_back(key);
            } else {
                ctx.SetCamera(SceneCamera(t, options.camera), width, height, options.pixelAspect);
                BuildSceneInstances(ctx, t, fallback, options.threadCount);
                settings.worldLights = SceneLights(t);
                if (settings.worldLights.empty() && options.defaultLight) {
                    SceneLight head;
                    head.kind = host::LightKind::Directional;
                    head.direction = Normalize(ctx.camToWorld.VectorTransform(Point3(0, 0, -1)));
                    settings.worldLights.push_back(head);
                }
            }
            FrameScene frame;
            for (const SceneLight& world : settings.worldLights) {
                SceneLight l = world;
                l.position = world.position * ctx.worldToCam;
                l.direction = Normalize(ctx.worldToCam.VectorTransform(world.direction));
                frame.cameraLights.push_back(std::make_unique<SceneLightDesc>(l));
                frame.lightList.push_back(frame.cameraLights.back().get());
            }
            for (int i = 0; i < ctx.NumRenderInstances(); ++i)
                ctx.Instance(i)->SetLights(frame.lightList);

            // 2. Update every reachable material and map on this thread.
            std::vector<MtlBase*> mtlBases;
            std::set<MtlBase*> seen;
            for (int i = 0; i < ctx.NumRenderInstances(); ++i)
                CollectMtlBases(ctx.GetRenderInstance(i)->mtl, mtlBases, seen);
            CollectMtlBases(options.envMap, mtlBases, seen);
            {
                // An update may drop another from its slot (a material putting back the
                // sub-material it held), which would delete that one before its turn: each
                // held by another stays until the pass ends. One held by none is dropped
                // by none.
                std::vector<TargetKeepAlive> kept;
                for (MtlBase* m : mtlBases)
                    if (m->HasDependents()) kept.emplace_back(m);
                for (MtlBase* m : mtlBases) {
                    Interval valid = FOREVER;
                    m->Update(t, valid);
                }
            }
            if (options.atmos) {
                Interval valid = FOREVER;
                options.atmos->Update(t, valid);
            }

            void* param = options.withContext ? static_cast<RenderGlobalContext*>(&ctx) : nullptr;
            BroadcastNotification(NOTIFY_PRE_RENDERFRAME, param);
            BroadcastNotification(NOTIFY_RENDER_PHASE_OPEN);

            // 5. Map building, per instance for the materials and maps on it.
            for (int i = 0; ok && i < ctx.NumRenderInstances(); ++i) {
                std::vector<MtlBase*> onNode;
                std::set<MtlBase*> seenOnNode;
                CollectMtlBases(ctx.GetRenderInstance(i)->mtl, onNode, seenOnNode);
                HostRenderMapsContext rmc(ctx, i, settings);
                for (MtlBase* m : onNode) {
                    if (m->BuildMaps(t, rmc) == 0) {
                        result.error = "map building aborted the render";
                        ok = false;
                        break;
                    }
                }
            }
            BroadcastNotification(NOTIFY_RENDER_PHASE_CLOSE, param);
            if (!ok) break;

            // 7. Shading on the render threads.
            elements.ClearLent();
            abort->SetTitle(StatusText(StatusTitle::RenderingImage).c_str());
            ShadingResult shaded = ShadeView(ctx, ViewOfContext(ctx), settings, result.output.get(),
                                             elements.Targets(), abort);
            if (!shaded.completed) {
                result.error = shaded.error.empty() ? "render aborted" : shaded.error;
                ok = false;
                break;
            }

            BroadcastNotification(NOTIFY_POST_RENDERFRAME, param);
            if (!source.mtlEditor) {
                Interface* core = GetCOREInterface();
                RenderGlobalContext* gc = options.withContext ? &ctx : nullptr;
                // Effects may change the list while they run (one may remove another): apply
                // the list as it stood, keeping each entry alive until all have run.
                std::vector<Effect*> effects;
                std::vector<TargetKeepAlive> keep;
                for (int i = 0; i < core->NumEffects(); ++i) {
                    effects.push_back(core->GetEffect(i));
                    keep.emplace_back(effects.back());
                }
                for (Effect* e : effects) {
                    if (!e || !e->Active(t)) continue;
                    // Its own step: an effect may work a while (a line effect builds its
                    // scene) before it shows progress of its own.
                    const std::wstring name = e->GetName() ? e->GetName() : L"";
                    abort->SetTitle(StatusText(StatusTitle::Applying, name).c_str());
                    e->Apply(t, result.output.get(), gc, abort);
                }
            }
            // An effect that stops on abort returns normally with its work cut short, so the
            // frame counts as done only when nobody asked to stop while it ran. One that
            // failed logs why before it aborts.
            if (abort->Check() || GetCOREInterface()->CheckForRenderAbort()) {
                result.error = LoggedErrorSince(logStart).value_or("render aborted");
                ok = false;
                break;
            }
            ++result.framesDone;
            if (options.frameDone) options.frameDone(t, *result.output);
        }
        result.completed = ok;
        result.elements.resize(elements.Targets().size());
        for (std::size_t i = 0; i < elements.Targets().size(); ++i)
            if (Bitmap* b = elements.Targets()[i]) result.elements[i] = CopyOf(*b);
    }
    BroadcastNotification(NOTIFY_POST_RENDER);
    return result;
}

}  // namespace

CameraSetup SceneCamera(TimeValue t, INode* camera) {
    INode* cameraNode = camera ? camera : RenderCameraNode();
    if (!cameraNode) cameraNode = FirstCamera(t);
    return CameraOf(cameraNode, t);
}

RenderResult RenderScene(const RenderOptions& options) {
    return RunRender(FrameSource{}, options);
}

RenderResult RenderMtlEditorSample(Mtl* mtl, const RenderOptions& options) {
    FrameSource source;
    source.mtlEditor = true;
    source.sampleMtl = mtl;
    return RunRender(source, options);
}

}  // namespace host
