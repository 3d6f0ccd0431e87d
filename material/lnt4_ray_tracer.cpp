#include "material/lnt4_ray_tracer.h"

RayTracerRegistry& GetRayTracerRegistry() {
    static RayTracerRegistry registry;
    return registry;
}

std::shared_ptr<Lnt4RayTracer>& GetThreadRayTracerHandler(RayTracerRegistry& /*registry*/) {
    // Per thread, so lookups need no lock; the registry's list arrives with the tracing.
    thread_local std::shared_ptr<Lnt4RayTracer> tracer = std::make_shared<Lnt4RayTracer>();
    return tracer;
}

void TraceMaterialTransparency(Lnt4RayTracer& /*tracer*/, ShadeContext& /*sc*/, Texmap* /*map*/,
                               float /*mapAmount*/, const TraceObjectFilter& /*objectFilter*/,
                               const TraceFaceFilter& /*gatherFilter*/,
                               const TraceFaceFilter& /*occluderFilter*/,
                               const TraceFaceWeight& /*hitWeight*/) {}
