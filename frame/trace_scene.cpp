#include "frame/trace_scene.h"

#include <atomic>

namespace {

TraceSceneSource source;
std::atomic<std::uint64_t> serial{1};

}  // namespace

void SetTraceSceneSource(const TraceSceneSource& newSource) {
    source = newSource;
    NoteTraceSceneChanged();
}

const Lnt4Lib::Scene* GetTraceScene() {
    return source.currentScene ? source.currentScene() : nullptr;
}

bool IsTraceOutsideMainFrameRender() {
    return source.outsideMainFrameRender && source.outsideMainFrameRender();
}

std::uint64_t GetTraceSceneSerial() {
    return serial.load(std::memory_order_acquire);
}

void NoteTraceSceneChanged() {
    serial.fetch_add(1, std::memory_order_acq_rel);
}
