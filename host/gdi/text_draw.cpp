#include "host/gdi/text_draw.h"

#include <algorithm>
#include <cwchar>

#include "host/gdi/gdi_internal.h"

using namespace host;

namespace {

std::vector<TextRecord>& Records() {
    static std::vector<TextRecord> records;
    return records;
}

std::vector<std::wstring> SplitLines(const std::wstring& text, bool singleLine) {
    if (singleLine) return {text};
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? end : end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return lines;
}

int CellsWidth(std::size_t characters) {
    return static_cast<int>(std::min<std::size_t>(characters, 1u << 20)) * FontCellWidth;
}

void FillBackground(DeviceContext& dc, const RECT& cells, const RECT* clip) {
    if (dc.bkMode != OPAQUE) return;
    GdiBitmap& b = *dc.bitmap;
    int left = std::max<int>(cells.left, 0), top = std::max<int>(cells.top, 0);
    int right = std::min<int>(cells.right, b.width), bottom = std::min<int>(cells.bottom, b.height);
    if (clip) {
        left = std::max<int>(left, clip->left);
        top = std::max<int>(top, clip->top);
        right = std::min<int>(right, clip->right);
        bottom = std::min<int>(bottom, clip->bottom);
    }
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            b.At(x, y) = dc.bkColor;
}

void Record(DeviceContext& dc, std::wstring text, const RECT& rect, const RECT& bounds,
            UINT format) {
    Records().push_back({.text = std::move(text),
                         .rect = rect,
                         .bounds = bounds,
                         .color = dc.textColor,
                         .format = format,
                         .transparent = dc.bkMode == TRANSPARENT,
                         .target = dc.bitmap,
                         .window = dc.window});
}

}  // namespace

namespace host {

const std::vector<TextRecord>& TextRecords() {
    return Records();
}

void ClearTextRecords() {
    Records().clear();
}

void ResetTextRecords() {
    Records().clear();
}

}  // namespace host

HFONT CreateFontW(int height, int /*width*/, int /*escapement*/, int /*orientation*/,
                  int /*weight*/, DWORD /*italic*/, DWORD /*underline*/, DWORD /*strikeOut*/,
                  DWORD /*charSet*/, DWORD /*outPrecision*/, DWORD /*clipPrecision*/,
                  DWORD /*quality*/, DWORD /*pitchAndFamily*/, LPCWSTR faceName) {
    return static_cast<Font*>(AddObject(std::make_unique<Font>(height, faceName ? faceName : L"")));
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    if (!FindDc(dc) || !metrics) return FALSE;
    TEXTMETRICW m;
    m.tmHeight = FontCellHeight;
    m.tmAscent = 13;
    m.tmDescent = FontCellHeight - m.tmAscent;
    m.tmAveCharWidth = FontCellWidth;
    m.tmMaxCharWidth = FontCellWidth;
    m.tmWeight = FW_NORMAL;
    m.tmDigitizedAspectX = 96;
    m.tmDigitizedAspectY = 96;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFFFD;
    m.tmDefaultChar = L'?';
    m.tmBreakChar = L' ';
    m.tmPitchAndFamily = 0;  // fixed pitch
    m.tmCharSet = static_cast<BYTE>(DEFAULT_CHARSET);
    *metrics = m;
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    if (!FindDc(dc) || !size || count < 0 || (!text && count > 0)) return FALSE;
    *size = {CellsWidth(static_cast<std::size_t>(count)), FontCellHeight};
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    DeviceContext* d = FindDc(dc);
    if (!d || count < 0 || (!text && count > 0)) return FALSE;
    std::wstring s = count > 0 ? std::wstring(text, static_cast<std::size_t>(count)) : L"";
    const RECT cells{x, y, x + CellsWidth(s.size()), y + FontCellHeight};
    FillBackground(*d, cells, nullptr);
    Record(*d, std::move(s), cells, cells, 0);
    return TRUE;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    DeviceContext* d = FindDc(dc);
    if (!d || !rect || (!text && count != 0)) return 0;
    std::wstring s;
    if (count < 0)
        s = text;
    else if (count > 0)
        s.assign(text, static_cast<std::size_t>(count));
    const bool single = (format & DT_SINGLELINE) != 0;
    const std::vector<std::wstring> lines = SplitLines(s, single);
    int widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, CellsWidth(line.size()));
    const int height = static_cast<int>(lines.size()) * FontCellHeight;
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    const RECT r = *rect;
    int top = r.top;
    if (single && (format & DT_BOTTOM))
        top = r.bottom - height;
    else if (single && (format & DT_VCENTER))
        top = r.top + (r.bottom - r.top - height) / 2;
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &r;
    RECT bounds{r.right, top, r.left, top + height};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = CellsWidth(lines[i].size());
        int left = r.left;
        if (format & DT_CENTER)
            left = r.left + (r.right - r.left - width) / 2;
        else if (format & DT_RIGHT)
            left = r.right - width;
        const int lineTop = top + static_cast<int>(i) * FontCellHeight;
        FillBackground(*d, {left, lineTop, left + width, lineTop + FontCellHeight}, clip);
        bounds.left = std::min<LONG>(bounds.left, left);
        bounds.right = std::max<LONG>(bounds.right, left + width);
    }
    if (bounds.right < bounds.left) bounds.right = bounds.left;
    Record(*d, std::move(s), r, bounds, format);
    return (single && (format & (DT_BOTTOM | DT_VCENTER))) ? top + height - r.top : height;
}
