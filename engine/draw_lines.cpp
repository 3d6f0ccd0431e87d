#include "engine/draw_lines.h"

#include <exception>
#include <stdexcept>

#include "engine/line_effect_thread_manager_delegate.h"

namespace Lnt4Lib {

// TODO: stroke drawing waits for the brush stamping and the fragment buffers; until then
// the pass checks its input, visits its outputs and draws nothing.
bool DrawLines(LineEffectRasterInterface* raster, const LineDrawSettings& settings,
               const LineConnectionResult& connection, const Scene& /*scene*/,
               ThreadManager& /*threadManager*/, const std::weak_ptr<LineEffectDelegate>& delegate,
               std::string* error, LineEffectDrawDelegate* /*drawDelegate*/,
               std::shared_ptr<LineEffectWorkBuffer>& workBuffer) {
    try {
        const int width = raster ? raster->GetWidth() : 0;
        const int height = raster ? raster->GetHeight() : 0;
        if (width <= 0 || height <= 0) throw std::runtime_error("invalid raster size.");
        if (settings.overSampling < 1) throw std::runtime_error("invalid settings.");
        if (settings.lineSets.size() != connection.lineSets.size())
            throw std::runtime_error("invalid settings or connection results.");
        for (const RenderElementOutput& output : settings.renderElementOutputSettings) {
            if (!output.raster || output.raster->GetWidth() != width ||
                output.raster->GetHeight() != height)
                throw std::runtime_error("invalid renderElementOutputSettings.");
        }
        const std::size_t outputCount =
            settings.renderElementOutputSettings.size() + (settings.renderElementOnly ? 0 : 1);
        if (outputCount == 0) return true;
        if (!workBuffer) workBuffer = std::make_shared<LineEffectWorkBuffer>();
        for (std::size_t i = 0; i < outputCount; ++i) {
            if (IsHostAborted(delegate)) return false;
        }
        return true;
    } catch (...) {
        if (error) *error = FailureText(std::current_exception());
        return false;
    }
}

}  // namespace Lnt4Lib
