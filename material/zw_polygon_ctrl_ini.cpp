#include "material/zw_polygon_ctrl_ini.h"

#include <cmath>
#include <iterator>
#include <string>

#include "frame/ini_handler.h"
#include "frame/param_ini.h"
#include "frame/text_format.h"
#include "material/zw_polygon_ctrl.h"

namespace {

std::wstring IndexedKey(const wchar_t* prefix, int index, const wchar_t* suffix) {
    return IniKey(prefix, Lnt4Text::FormatW(L"%d%s", index, suffix));
}

// A number from a preset file; one that does not parse or is not finite keeps `fallback`.
float FiniteOr(const std::wstring& text, float fallback) {
    const auto v = Lnt4Text::ParseFloat(text);
    return v && std::isfinite(*v) ? *v : fallback;
}

}  // namespace

void SavePolygonCurveToIni(IniHandler& ini, const wchar_t* section, ZWPolygonCtrl* polygon,
                           const wchar_t* prefix) {
    if (polygon == nullptr) return;
    const int count = polygon->GetPolygonNodeCount();
    WriteIniInt(ini, section, IniKey(prefix, L"num").c_str(), count);
    for (int i = 0; i < count; ++i) {
        const PolygonNode node = polygon->GetPolygonNode(i);
        WriteIniFloat(ini, section, IndexedKey(prefix, i, L"a").c_str(), node.angle);
        WriteIniFloat(ini, section, IndexedKey(prefix, i, L"r").c_str(), node.radius);
        WriteIniInt(ini, section, IndexedKey(prefix, i, L"t").c_str(), node.type);
        WriteIniFloat(ini, section, IndexedKey(prefix, i, L"h0x").c_str(), node.handle0x);
        WriteIniFloat(ini, section, IndexedKey(prefix, i, L"h0y").c_str(), node.handle0y);
        WriteIniFloat(ini, section, IndexedKey(prefix, i, L"h1x").c_str(), node.handle1x);
        WriteIniFloat(ini, section, IndexedKey(prefix, i, L"h1y").c_str(), node.handle1y);
    }
}

BOOL LoadPolygonCurveFromIni(IniHandler& ini, const wchar_t* section, ZWPolygonCtrl* polygon,
                             const wchar_t* prefix) {
    if (polygon == nullptr) return FALSE;
    const auto count = ReadIniCount(ini, section, IniKey(prefix, L"num"));
    if (!count) return FALSE;
    polygon->ResetPolygonNodes(*count);
    for (int i = 0; i < *count; ++i) {
        PolygonNode node = polygon->GetPolygonNode(i);
        const wchar_t* const suffixes[] = {L"a", L"r", L"t", L"h0x", L"h0y", L"h1x", L"h1y"};
        std::wstring texts[std::size(suffixes)];
        for (std::size_t k = 0; k < std::size(suffixes); ++k) {
            auto text = ReadIniKeyText(ini, section, IndexedKey(prefix, i, suffixes[k]));
            if (!text) return FALSE;
            texts[k] = std::move(*text);
        }
        node.angle = FiniteOr(texts[0], node.angle);
        node.radius = FiniteOr(texts[1], node.radius);
        node.type = Lnt4Text::ParseInt(texts[2]).value_or(node.type);
        node.handle0x = FiniteOr(texts[3], node.handle0x);
        node.handle0y = FiniteOr(texts[4], node.handle0y);
        node.handle1x = FiniteOr(texts[5], node.handle1x);
        node.handle1y = FiniteOr(texts[6], node.handle1y);
        polygon->SetPolygonNode(i, node);
    }
    return TRUE;
}
