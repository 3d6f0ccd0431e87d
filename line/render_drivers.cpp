#include "line/render_drivers.h"

#include <functional>
#include <string>
#include <vector>

#include <bitmap.h>
#include <iparamb2.h>
#include <log.h>
#include <maxapi.h>
#include <point4.h>
#include <render.h>

#include "engine/connection_settings.h"
#include "engine/detection_settings.h"
#include "engine/draw_settings.h"
#include "engine/line_effect.h"
#include "frame/language.h"
#include "frame/text_format.h"
#include "line/gather_line_sets.h"
#include "line/line_effect_raster_for_bitmap.h"
#include "line/line_render_state.h"
#include "line/lnt4_fileout.h"
#include "line/lnt4_line.h"
#include "line/lnt4_line_effect_delegate.h"
#include "line/lnt4_line_rend_elem.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_ref_map.h"
#include "line/modeless_check_abort_callback.h"

namespace {

constexpr int DetectionCaptionId = 11197;
constexpr int ConnectionCaptionId = 11198;
constexpr int DrawingCaptionId = 11199;

// The three records of one driver call, with the defaults gathering starts from.
struct DriverSettings {
    Lnt4Lib::LineDetectionSettings detection;
    Lnt4Lib::LineConnectionSettings connection;
    Lnt4Lib::LineDrawSettings draw;
};

using PrepareStep = std::function<bool(DriverSettings&)>;
using DrawStep = std::function<bool(Lnt4Lib::LineEffect&, const Lnt4Lib::LineDrawSettings&)>;

std::wstring EffectName(Lnt4Line& line) {
    return line.name.empty() ? std::wstring(line.GetName()) : line.name;
}

void SetPassCaption(ModelessCheckAbortCallback& callback, int stringId, const std::wstring& name) {
    callback.SetCaption(Lnt4Text::FormatW(GetString(stringId), name.c_str()).c_str());
}

// Any stored value but relative reads as absolute.
LineSizeType LineSizeTypeAt(Lnt4Line& line, TimeValue t) {
    return line.GetLineSizeType(t) == LineSizeRelative ? LineSizeRelative : LineSizeAbsolute;
}

void ScaleSettings(DriverSettings& settings, float factor) {
    Lnt4Lib::ScaleLineConnectionSettings(settings.connection, factor);
    Lnt4Lib::ScaleLineDrawSettings(settings.draw, factor);
}

// A pass that failed, rather than stopped on an abort, leaves the frame without its lines:
// the render fails with the reason in the host's log instead of passing for complete.
void FailRender(const std::wstring& name, const std::string& error) {
    const std::wstring reason = error == "bad alloc" ? L"out of memory" : Lnt4Text::FromUtf8(error);
    Interface* core = GetCOREInterface();
    core->Log()->LogEntry(SYSLOG_ERROR, NO_DIALOG, name.c_str(), L"%ls: lines not drawn: %ls",
                          name.c_str(), reason.c_str());
    core->AbortRender();
}

void RunDriver(Lnt4Line& line, TimeValue t, const std::shared_ptr<Lnt4Lib::ThreadManager>& pool,
               ModelessCheckAbortCallback& callback, const PrepareStep& prepare,
               const DrawStep& drawStep) {
    Lnt4Lib::LineEffect* effect = line.GetLineEffect();
    if (callback.Check()) {
        effect->SetDelegate(Lnt4Lib::DefaultLineEffectDelegate());
        return;
    }
    {
        DriverSettings settings;
        GatherLineSets(line, t, settings.detection, settings.connection, settings.draw);
        if (prepare(settings)) {
            auto delegate = std::make_shared<Lnt4LineEffectDelegate>(&callback);
            effect->SetDelegate(delegate);
            const std::wstring name = EffectName(line);
            auto begin = [&](LinePass pass, int captionId) {
                SetPassCaption(callback, captionId, name);
                delegate->BeginPass(pass);
            };
            begin(LinePass::Detection, DetectionCaptionId);
            bool drawn = false;
            if (effect->Detect(settings.detection, pool)) {
                begin(LinePass::Connection, ConnectionCaptionId);
                if (effect->Connect(settings.connection, pool)) {
                    begin(LinePass::Drawing, DrawingCaptionId);
                    drawn = drawStep(*effect, settings.draw);
                }
            }
            if (!drawn && !effect->LastError().empty()) FailRender(name, effect->LastError());
        }
    }
    // The engine object stays cached in the effect; only its delegate goes back.
    effect->SetDelegate(Lnt4Lib::DefaultLineEffectDelegate());
}

int DeviceWidth(RenderGlobalContext* gc) {
    return gc ? gc->devWidth : 0;
}

bool DrawIntoBitmap(Lnt4Line& line, Lnt4Lib::LineEffect& effect,
                    const Lnt4Lib::LineDrawSettings& draw,
                    const std::shared_ptr<Lnt4Lib::ThreadManager>& pool, Bitmap* bitmap) {
    // The engine needs a raster to draw into; without an output there is nothing to draw.
    if (!bitmap) return false;
    std::shared_ptr<Lnt4Lib::LineEffectRasterInterface> raster = ConvertToLineEffectRaster(bitmap);
    if (!raster) return false;
    return effect.Draw(raster.get(), draw, pool, line.GetDrawBuffers());
}

}  // namespace

float LineSizeFactor(LineSizeType lineSizeType, int width) {
    return lineSizeType == LineSizeRelative ? static_cast<float>(width) * 0.0015625f : 1.0f;
}

void DrawLinesToBitmap(Lnt4Line& line, TimeValue t,
                       const std::shared_ptr<Lnt4Lib::ThreadManager>& pool,
                       ModelessCheckAbortCallback& callback, Bitmap* bitmap,
                       RenderGlobalContext* gc) {
    auto prepare = [&](DriverSettings& settings) {
        const Tab<Lnt4LineRendElem*> elements = GetLineRenderElements(gc);
        settings.draw.renderElementOutputSettings.resize(
            static_cast<std::size_t>(elements.Count()));
        for (int i = 0; i < elements.Count(); ++i)
            BuildLineElementFilter(
                *elements[i], t,
                settings.draw.renderElementOutputSettings[static_cast<std::size_t>(i)]);
        IParamBlock2* block = line.GetParamBlock(0);
        settings.draw.renderElementOnly = block && block->GetInt(line_RenderElementOnly, t) != 0;
        if (settings.draw.renderElementOnly && elements.Count() == 0) return false;
        const int width = bitmap && bitmap->Storage() ? bitmap->Width() : 0;
        ScaleSettings(settings, LineSizeFactor(LineSizeTypeAt(line, t), width));
        return true;
    };
    auto draw = [&](Lnt4Lib::LineEffect& effect, const Lnt4Lib::LineDrawSettings& settings) {
        return DrawIntoBitmap(line, effect, settings, pool, bitmap);
    };
    RunDriver(line, t, pool, callback, prepare, draw);
}

void DrawLinesForReferenceMap(Lnt4Line& line, TimeValue t,
                              const std::shared_ptr<Lnt4Lib::ThreadManager>& pool,
                              ModelessCheckAbortCallback& callback, Lnt4RefMap* map, Bitmap* bitmap,
                              RenderGlobalContext* gc, BOOL mirror, Point4* clipPlanes,
                              int clipPlaneCount) {
    auto prepare = [&](DriverSettings& settings) {
        if (clipPlanes && clipPlaneCount > 0) {
            for (int i = 0; i < clipPlaneCount; ++i) {
                const Point4& p = clipPlanes[i];
                settings.detection.clipPlanes.push_back({p.x, p.y, p.z, p.w});
            }
        }
        float sizeFactor = LineSizeFactor(LineSizeTypeAt(line, t), DeviceWidth(gc));
        if (map)
            map->ApplyReflectionLineOverrides(sizeFactor, settings.detection, settings.draw, t,
                                              mirror);
        ScaleSettings(settings, sizeFactor);
        return true;
    };
    auto draw = [&](Lnt4Lib::LineEffect& effect, const Lnt4Lib::LineDrawSettings& settings) {
        return DrawIntoBitmap(line, effect, settings, pool, bitmap);
    };
    RunDriver(line, t, pool, callback, prepare, draw);
}

void DrawLinesForFileOut(Lnt4Line& line, TimeValue t,
                         const std::shared_ptr<Lnt4Lib::ThreadManager>& pool,
                         ModelessCheckAbortCallback& callback, Lnt4FileOut* fileout,
                         RenderGlobalContext* gc) {
    auto prepare = [&](DriverSettings& settings) {
        ScaleSettings(settings, LineSizeFactor(LineSizeTypeAt(line, t), DeviceWidth(gc)));
        return true;
    };
    auto draw = [&](Lnt4Lib::LineEffect& effect, const Lnt4Lib::LineDrawSettings& settings) {
        if (!fileout) return false;
        // One name per entry, empty for entries that are not line sets, so positions keep
        // matching line-set indices.
        Tab<ReferenceTarget*> linesets;
        line.GetLinesets(linesets);
        std::vector<std::wstring> names;
        for (ReferenceTarget* entry : linesets) {
            Lnt4Lineset* lineset = AsLineset(entry);
            names.push_back(lineset ? lineset->GetName() : std::wstring());
        }
        std::shared_ptr<Lnt4Lib::LineEffectDrawDelegate> drawDelegate =
            fileout->GetLineDrawDelegate(t, names);
        return drawDelegate && effect.Draw(*drawDelegate, settings);
    };
    RunDriver(line, t, pool, callback, prepare, draw);
}
