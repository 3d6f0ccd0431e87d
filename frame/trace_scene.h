#pragma once
// The engine scene that shading may trace against while a frame renders: the frame's own
// render info, or a reflection map's while that map renders. The render glue (a floor
// above) owns those infos; it installs the source and tells every change here, so that
// materials can trace without knowing the glue.

#include <cstdint>

namespace Lnt4Lib {
class Scene;
}

struct TraceSceneSource {
    // The current scene; null when there is none.
    const Lnt4Lib::Scene* (*currentScene)() = nullptr;
    // Whether shading runs outside the frame's own render phase (a reflection map's info is
    // current, or the phase is over).
    bool (*outsideMainFrameRender)() = nullptr;
};

// Installed once by the render glue; a source with empty members answers no scene.
void SetTraceSceneSource(const TraceSceneSource& source);
// Null without a source.
const Lnt4Lib::Scene* GetTraceScene();
// False without a source.
bool IsTraceOutsideMainFrameRender();

// Rises whenever the current scene is rebuilt, cleared or replaced by another, so a holder
// of pointers into the scene can tell that they are stale even when a new scene takes the
// old one's address. Render threads read it while the frame shades.
std::uint64_t GetTraceSceneSerial();
void NoteTraceSceneChanged();
