#pragma once
// The material-transparency tracer of the toon material: each render thread traces with
// its own tracer, found through a process-wide registry. Until the tracing itself exists,
// a trace leaves the shaded point as it is.

#include <functional>
#include <memory>

class ShadeContext;
class Texmap;

// One render thread's tracer.
class Lnt4RayTracer {};

class RayTracerRegistry {};

RayTracerRegistry& GetRayTracerRegistry();
// The calling thread's tracer, made at its first call.
std::shared_ptr<Lnt4RayTracer>& GetThreadRayTracerHandler(RayTracerRegistry& registry);

// Which render objects may hold faces of interest (object index).
using TraceObjectFilter = std::function<bool(int)>;
// Per face (object index, face index, back-facing).
using TraceFaceFilter = std::function<bool(int, int, bool)>;
using TraceFaceWeight = std::function<float(int, int, bool)>;

// Shows the listed materials behind sc's point through its output; map and mapAmount
// (a fraction, 0 when off) scale what shows through.
void TraceMaterialTransparency(Lnt4RayTracer& tracer, ShadeContext& sc, Texmap* map,
                               float mapAmount, const TraceObjectFilter& objectFilter,
                               const TraceFaceFilter& gatherFilter,
                               const TraceFaceFilter& occluderFilter,
                               const TraceFaceWeight& hitWeight);
