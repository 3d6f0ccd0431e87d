#pragma once
// The material-transparency tracer of the toon material: from a shaded point it looks along
// the view ray over a small screen-space kernel, finds the nearest faces behind the point
// that carry listed materials and are not hidden by other surfaces, shades each with its own
// material and blends them into the point's output. Each render thread traces with its own
// tracer, found through a process-wide registry without locking.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <windows.h>

#include "engine/callable_ref.h"
#include "engine/face_tree_query.h"
#include "engine/geometry.h"
#include "engine/texmap_context_3d.h"
#include "frame/notification_registration.h"

class ShadeContext;
class Texmap;

// Which render objects may hold faces of interest (object index). Borrowed for one trace:
// the ray walks ask them per face.
using TraceObjectFilter = Lnt4Lib::CallableRef<bool(int)>;
// Per face (object index, face index, back-facing).
using TraceFaceFilter = Lnt4Lib::CallableRef<bool(int, int, bool)>;
using TraceFaceWeight = Lnt4Lib::CallableRef<float(int, int, bool)>;

// One render thread's tracer over the scene that was current when it was built.
class Lnt4RayTracer {
public:
    static constexpr int KernelSize = 25;
    static constexpr float SampleRadius = 0.5f;  // pixels

    struct KernelSample {
        float x = 0.0f;
        float y = 0.0f;
        float weight = 0.0f;
    };

    // scene may be null: then nothing is ever traced. serial is the scene's change serial
    // at the time (GetTraceSceneSerial).
    Lnt4RayTracer(const Lnt4Lib::Scene* scene, std::uint64_t serial);
    Lnt4RayTracer(const Lnt4RayTracer&) = delete;
    Lnt4RayTracer& operator=(const Lnt4RayTracer&) = delete;

    const Lnt4Lib::Scene* Scene() const { return scene; }
    std::uint64_t Serial() const { return serial; }
    const std::array<KernelSample, KernelSize>& Kernel() const { return kernel; }
    // Empty between top-level traces.
    const std::vector<Lnt4Lib::FaceRef>& Exclusions() const { return exclusions; }
    // How often the candidate objects and the candidate nodes were collected.
    int CoarseCollections() const { return coarseCollections; }
    int FineCollections() const { return fineCollections; }

private:
    friend void TraceMaterialTransparency(Lnt4RayTracer&, ShadeContext&, Texmap*, float,
                                          TraceObjectFilter, TraceFaceFilter, TraceFaceFilter,
                                          TraceFaceWeight);
    // Readies the face query for a point whose samples lie in rect, reusing the last
    // rectangles while rect stays inside them.
    void PrepareQuery(const Lnt4Lib::Box2& rect);

    const Lnt4Lib::Scene* scene;
    std::uint64_t serial;
    Lnt4Lib::Box2 coarseRect;
    Lnt4Lib::Box2 fineRect;
    std::optional<Lnt4Lib::FaceTreeQuery> query;  // none without a scene
    std::optional<Lnt4Lib::TexmapContext3D> hitContext;
    std::vector<Lnt4Lib::FaceHit> hits;
    std::vector<Lnt4Lib::FaceRef> exclusions;
    std::array<KernelSample, KernelSize> kernel{};
    int coarseCollections = 0;
    int fineCollections = 0;
};

// One render thread's entry in the registry.
class Lnt4MtlExtraDataHandler {
public:
    Lnt4MtlExtraDataHandler(DWORD threadId, std::shared_ptr<Lnt4RayTracer> tracer)
        : threadId(threadId), tracer(std::move(tracer)) {}
    virtual ~Lnt4MtlExtraDataHandler() = default;

    const DWORD threadId;
    std::shared_ptr<Lnt4RayTracer> tracer;  // replaced only by its own thread
    std::shared_ptr<Lnt4MtlExtraDataHandler> next;
};

// The render threads' tracers. Lookups walk the list without a lock; only a new thread's
// entry takes the mutex. The frame notifications that change the rendered scene empty it.
class RayTracerRegistry {
public:
    RayTracerRegistry();
    RayTracerRegistry(const RayTracerRegistry&) = delete;
    RayTracerRegistry& operator=(const RayTracerRegistry&) = delete;
    ~RayTracerRegistry();

    // The calling thread's tracer, made at its first call and made again when the scene it
    // was built for is no longer the current one (a reflection map's scene came or went, or
    // the frame's was rebuilt). Valid until the registry is next cleared.
    std::shared_ptr<Lnt4RayTracer>& ThreadTracer();
    // Drops every entry; only while no render thread traces.
    void Clear();
    // Entries in the list, for tests.
    int Count() const;

private:
    static void OnFrameChange(void* param, NotifyInfo* info);

    std::atomic<Lnt4MtlExtraDataHandler*> head{nullptr};
    std::shared_ptr<Lnt4MtlExtraDataHandler> owner;  // keeps the list alive
    std::mutex mutex;
    NotificationRegistration preRenderFrame;
    NotificationRegistration phaseOpen;
    NotificationRegistration phaseClose;
    NotificationRegistration postRenderFrame;
};

RayTracerRegistry& GetRayTracerRegistry();
// The calling thread's tracer, made at its first call.
std::shared_ptr<Lnt4RayTracer>& GetThreadRayTracerHandler(RayTracerRegistry& registry);

// Shows the listed materials behind sc's point through its output; map and mapAmount
// (a fraction, 0 when off) scale what shows through.
void TraceMaterialTransparency(Lnt4RayTracer& tracer, ShadeContext& sc, Texmap* map,
                               float mapAmount, TraceObjectFilter objectFilter,
                               TraceFaceFilter gatherFilter, TraceFaceFilter occluderFilter,
                               TraceFaceWeight hitWeight);
