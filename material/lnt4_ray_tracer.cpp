/*
 * Implements the per-thread tracer, its registry and the trace. TraceMaterialTransparency projects
 * the shaded point to screen space and has PrepareQuery refresh the cached query rectangles. It
 * then gathers candidate faces, casts one ray per kernel sample and merges the hits per face. Each
 * hit face is then shaded with its own material, and the weighted results are blended into sc.out.
 * The exclusions list gains the current face for each nested trace and loses it on return.
 * RayTracerRegistry hands each thread its tracer and rebuilds it when the scene serial changes;
 * frame notifications empty it.
 */
#include "material/lnt4_ray_tracer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <imtl.h>
#include <mesh.h>
#include <notify.h>
#include <render.h>
#include <windows.h>

#include "engine/scene.h"
#include "frame/max_engine_convert.h"
#include "frame/trace_scene.h"
#include "material/lnt4_raytrace_shade_context.h"

namespace {

// On a 640×480 image this widens the rectangle by 32 and 24 pixels.
constexpr float CoarseMargin = 0.05f;  // of the image size, on each side
// On a 640×480 image this widens the rectangle by 3.2 and 2.4 pixels.
constexpr float FineMargin = 0.005f;
// Each ray origin is moved this far along its direction from the surface point.
constexpr float OriginOffset = 1e-12f;

// One face that samples of one trace hit.
struct TraceHit {
    int objectIndex = 0;
    int faceIndex = 0;
    Lnt4Lib::Point3 point;  // camera space, from the heaviest sample
    Lnt4Lib::Point3 bary;
    float heaviest = 0.0f;
    float weightSum = 0.0f;
};

void MergeTraceHit(std::vector<TraceHit>& traceHits, const Lnt4Lib::TexmapContext3D& context,
                   float weight) {
    // Samples that land on the same object and face add their weights to one entry. Point and
    // barycentrics come from the heaviest sample, and on a tie the first one stays.
    for (TraceHit& hit : traceHits) {
        if (hit.objectIndex != context.objectIndex || hit.faceIndex != context.faceIndex) continue;
        hit.weightSum += weight;
        if (weight > hit.heaviest) {
            hit.point = context.point;
            hit.bary = context.bary;
            hit.heaviest = weight;
        }
        return;
    }
    traceHits.push_back(
        {context.objectIndex, context.faceIndex, context.point, context.bary, weight, weight});
}

Lnt4Lib::Box2 Widened(const Lnt4Lib::Box2& rect, float dx, float dy) {
    return {{rect.min.x - dx, rect.min.y - dy}, {rect.max.x + dx, rect.max.y + dy}};
}

bool Inside(const Lnt4Lib::Box2& inner, const Lnt4Lib::Box2& outer) {
    return !outer.IsEmpty() && outer.Contains(inner.min) && outer.Contains(inner.max);
}

// The hit's output lets the toon material's own result show through where the hit is
// transparent.
void AddPassThrough(ShadeOutput& hitOut, ShadeOutput& own) {
    ShadeOutput passed(own);
    passed *= hitOut.t;
    hitOut.c += passed.c;
    // Only the element values that both outputs have are summed.
    const int count = std::min(hitOut.NElementVals(), own.NElementVals());
    for (int i = 0; i < count; ++i)
        hitOut.elementVals[i] += passed.elementVals[i];
    hitOut.t = passed.t;
}

}  // namespace

Lnt4RayTracer::Lnt4RayTracer(const Lnt4Lib::Scene* scene, std::uint64_t serial)
    : scene(scene), serial(serial) {
    if (scene) {
        query.emplace(scene);
        hitContext.emplace(scene);
    }
    exclusions.reserve(256);
    // Sample 0 is the centre, with weight 1. Three rings of 8 samples each, 45° apart, sit at 1/3,
    // 2/3 and all of SampleRadius, which is about 0.167, 0.333 and 0.5 px. Rings 1 and 3 are
    // turned 22.5°. The weight is exp(-r²/(4R²)), so ring 3 gets exp(-0.25) ≈ 0.78.
    kernel[0] = {0.0f, 0.0f, 1.0f};
    for (int ring = 1; ring <= 3; ++ring) {
        const float r = static_cast<float>(ring) * SampleRadius * 0.33333334f;
        const float weight = std::exp(r * r / (-4.0f * SampleRadius * SampleRadius));
        const float phase = ring == 2 ? 0.0f : std::numbers::pi_v<float> / 8.0f;
        for (int j = 0; j < 8; ++j) {
            const float a = static_cast<float>(j) * std::numbers::pi_v<float> / 4.0f + phase;
            kernel[static_cast<std::size_t>((ring - 1) * 8 + j + 1)] = {r * std::cos(a),
                                                                        r * std::sin(a), weight};
        }
    }
}

void Lnt4RayTracer::PrepareQuery(const Lnt4Lib::Box2& rect) {
    // A rectangle that leaves the coarse one discards both cached rectangles.
    if (!Inside(rect, coarseRect)) coarseRect = Lnt4Lib::Box2();
    const auto width = static_cast<float>(scene->view.width);
    const auto height = static_cast<float>(scene->view.height);
    if (coarseRect.IsEmpty()) {
        coarseRect = Widened(rect, CoarseMargin * width, CoarseMargin * height);
        query->SetQueryRect(coarseRect);
        // A new coarse rectangle makes the old fine candidates stale.
        fineRect = Lnt4Lib::Box2();
        ++coarseCollections;
    }
    // Points whose samples stay inside the last fine rectangle reuse its candidates.
    if (Inside(rect, fineRect)) return;
    fineRect = Widened(rect, FineMargin * width, FineMargin * height);
    query->CollectCandidates(fineRect);
    ++fineCollections;
}

RayTracerRegistry::RayTracerRegistry()
    : preRenderFrame(OnFrameChange, NOTIFY_PRE_RENDERFRAME, this),
      phaseOpen(OnFrameChange, NOTIFY_RENDER_PHASE_OPEN, this),
      phaseClose(OnFrameChange, NOTIFY_RENDER_PHASE_CLOSE, this),
      postRenderFrame(OnFrameChange, NOTIFY_POST_RENDERFRAME, this) {}

RayTracerRegistry::~RayTracerRegistry() = default;

void RayTracerRegistry::OnFrameChange(void* param, NotifyInfo* /*info*/) {
    static_cast<RayTracerRegistry*>(param)->Clear();
}

std::shared_ptr<Lnt4RayTracer>& RayTracerRegistry::ThreadTracer() {
    const DWORD id = GetCurrentThreadId();
    const std::uint64_t serial = GetTraceSceneSerial();
    Lnt4MtlExtraDataHandler* found = nullptr;
    // Lock-free walk. Entries are only ever prepended and published with release, so an acquire
    // load sees fully built entries.
    for (Lnt4MtlExtraDataHandler* h = head.load(std::memory_order_acquire); h; h = h->next.get())
        if (h->threadId == id) {
            found = h;
            break;
        }
    // A scene built after this tracer may sit at the same address, so the serial, not the pointer,
    // decides whether to rebuild.
    if (found) {
        // A scene built after this tracer may sit where the old one was: the serial tells.
        if (found->tracer->Serial() != serial)
            found->tracer = std::make_shared<Lnt4RayTracer>(GetTraceScene(), serial);
        return found->tracer;
    }
    auto handler = std::make_shared<Lnt4MtlExtraDataHandler>(
        id, std::make_shared<Lnt4RayTracer>(GetTraceScene(), serial));
    // Serialises inserts by new threads; head is published only after owner holds the new entry.
    std::lock_guard<std::mutex> lock(mutex);
    handler->next = owner;
    owner = handler;
    head.store(handler.get(), std::memory_order_release);
    return handler->tracer;
}

void RayTracerRegistry::Clear() {
    // Head is cleared first so a walk started afterwards finds an empty list. Resetting owner then
    // frees the chain through the next links.
    head.store(nullptr, std::memory_order_release);
    owner.reset();
}

int RayTracerRegistry::Count() const {
    int count = 0;
    for (Lnt4MtlExtraDataHandler* h = head.load(std::memory_order_acquire); h; h = h->next.get())
        ++count;
    return count;
}

RayTracerRegistry& GetRayTracerRegistry() {
    static RayTracerRegistry registry;
    return registry;
}

std::shared_ptr<Lnt4RayTracer>& GetThreadRayTracerHandler(RayTracerRegistry& registry) {
    return registry.ThreadTracer();
}

void TraceMaterialTransparency(Lnt4RayTracer& tracer, ShadeContext& sc, Texmap* map,
                               float mapAmount, TraceObjectFilter objectFilter,
                               TraceFaceFilter gatherFilter, TraceFaceFilter occluderFilter,
                               TraceFaceWeight hitWeight) {
    RenderGlobalContext* gc = sc.globContext;
    // Only top-level rays of renders outside the material editor trace.
    if (!gc || sc.InMtlEditor() || sc.rayLevel != 0 || !IsTraceOutsideMainFrameRender()) return;
    if (!tracer.scene || !tracer.query) return;
    const Lnt4Lib::SceneView& view = tracer.scene->view;
    Lnt4Lib::FaceTreeQuery& query = *tracer.query;
    Lnt4Lib::TexmapContext3D& hitContext = *tracer.hitContext;

    const Lnt4Lib::Point3 p = ToEnginePoint3(sc.P());
    // For example, p = (2, 1, 4) with scale (100, 100) under perspective gives (200, 100) / 4 =
    // (50, 25) before the centre is added. An orthographic view skips the divide.
    Lnt4Lib::Point2 s{p.x * view.scale.x, p.y * view.scale.y};
    if (view.projection != Lnt4Lib::ProjectionOrthographic) {
        const float k = p.z != 0.0f ? 1.0f / p.z : 1e10f;
        s = {s.x * k, s.y * k};
    }
    s = {s.x + view.center.x, s.y + view.center.y};
    const float radius = Lnt4RayTracer::SampleRadius;
    // A square of ±SampleRadius that holds every kernel offset.
    const Lnt4Lib::Box2 rect{{s.x - radius, s.y - radius}, {s.x + radius, s.y + radius}};
    tracer.PrepareQuery(rect);

    // PopOnExit pops on every return below, so the list goes back to its earlier length.
    tracer.exclusions.push_back({sc.NodeID(), sc.FaceNumber()});
    struct PopOnExit {
        std::vector<Lnt4Lib::FaceRef>& list;
        ~PopOnExit() { list.pop_back(); }
    } pop{tracer.exclusions};

    query.GatherHits(rect, objectFilter, gatherFilter, tracer.exclusions, tracer.hits);
    if (tracer.hits.empty()) return;

    // A nested trace (the hit's material traces again) leaves the outer hit as it found it.
    // Gathering does not touch it, so the points that gather nothing skip the cast.
    auto* nestedIn = dynamic_cast<Lnt4RaytraceShadeContext*>(&sc);
    std::optional<Lnt4Lib::TexmapContext3D> outerHit;
    if (nestedIn) outerHit.emplace(hitContext);
    // Used to map each off-centre sample back onto the shaded face.
    const Lnt4Lib::FaceRayRecord own = query.MakeFaceRecord(sc.NodeID(), sc.FaceNumber());

    std::vector<TraceHit> traceHits;
    // Without antialiasing, only the centre sample is cast.
    const int samples = sc.Antialias() ? Lnt4RayTracer::KernelSize : 1;
    float total = 0.0f;
    for (int i = 0; i < samples; ++i) {
        const Lnt4RayTracer::KernelSample& sample = tracer.kernel[static_cast<std::size_t>(i)];
        Lnt4Lib::Point2 q = s;
        Lnt4Lib::Point3 dir;
        Lnt4Lib::Point3 origin;
        if (i == 0) {
            dir = ToEnginePoint3(sc.V());
            origin = p + dir * OriginOffset;
        } else {
            q = {s.x + sample.x, s.y + sample.y};
            Lnt4Lib::Point3 onFace;
            // Samples that fall off the shaded face are skipped and add nothing to total.
            if (!query.IntersectFace(own, q, onFace, dir)) continue;
            origin = onFace + dir * OriginOffset;
        }
        // Total counts every cast sample, hit or not, so misses leave part of the point's own
        // output.
        total += sample.weight;
        if (query.FindNearestHit(hitContext, q, dir, origin, tracer.hits, occluderFilter,
                                 tracer.exclusions))
            MergeTraceHit(traceHits, hitContext, sample.weight);
    }
    if (traceHits.empty()) {
        if (outerHit) hitContext = *outerHit;
        return;
    }

    // Nested contexts shade hits under the outermost context.
    ShadeContext& root = nestedIn ? nestedIn->Root() : sc;
    ShadeOutput accumulated(sc.out.NElementVals());
    float shown = 0.0f;
    for (const TraceHit& traced : traceHits) {
        hitContext.objectIndex = traced.objectIndex;
        hitContext.faceIndex = traced.faceIndex;
        hitContext.point = traced.point;
        hitContext.bary = traced.bary;
        const float depth = traced.point.z != 0.0f ? traced.point.z : 1e-6f;
        Lnt4Lib::Point2 screen{traced.point.x * gc->xscale, traced.point.y * gc->yscale};
        if (gc->projType != PROJ_PARALLEL) screen = {screen.x / depth, screen.y / depth};
        hitContext.screenPosition = {screen.x + gc->xc, screen.y + gc->yc};
        hitContext.CalcDerivatives();

        RenderInstance* instance = gc->GetRenderInstance(traced.objectIndex);
        if (!instance || !instance->mtl) continue;
        Lnt4RaytraceShadeContext hitSc(root, hitContext, instance);
        instance->mtl->Shade(hitSc);
        // Pass-through applies only to hit materials that require transparency and whose output
        // transparency is non-zero.
        if (hitSc.out.t != Color(0.0f, 0.0f, 0.0f) &&
            (instance->mtl->Requirements(hitSc.mtlNum) & MTLREQ_TRANSP))
            AddPassThrough(hitSc.out, sc.out);
        const float w = hitWeight(traced.objectIndex, traced.faceIndex, hitSc.backFace != FALSE) *
                        traced.weightSum;
        // With total 10, a face weightSum of 4 and hitWeight 0.5, w is 2 and f is 0.2.
        const float f = w / total;
        // Through the colour product, not Scale(f): the element alpha takes the mean of the
        // three factors, as for the other weights here.
        hitSc.out *= Color(f, f, f);
        accumulated.Sum(&hitSc.out);
        shown += w;
    }

    // With total 10 and shown 6, rest is 0.4, the share of the own output kept.
    float rest = total - shown;
    if (rest > 0.0f) rest /= total;
    Color keep(rest, rest, rest);
    if (map && mapAmount != 0.0f) {
        const AColor m = map->EvalColor(sc);
        // With m.r = 0.2 and mapAmount 0.5: 1 − 0.8 × 0.5 = 0.6.
        const Color mapped(1.0f - (1.0f - m.r) * mapAmount, 1.0f - (1.0f - m.g) * mapAmount,
                           1.0f - (1.0f - m.b) * mapAmount);
        // Colour and element values only: the transparency shown stays.
        const Color shownTransparency = accumulated.t;
        accumulated *= mapped;
        accumulated.t = shownTransparency;
        // With rest 0.4 and mapped 0.6: 1 − 0.6 × 0.6 = 0.64.
        keep = Color(1.0f, 1.0f, 1.0f) - mapped * (1.0f - rest);
    }
    sc.out *= keep;
    sc.out.Sum(&accumulated);
    // The outer hit goes back so an enclosing trace continues with its own context.
    if (outerHit) hitContext = *outerHit;
}
