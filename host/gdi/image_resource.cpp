#include "host/gdi/image_resource.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "host/core/language.h"
#include "host/gdi/gdi_object.h"
#include "host/res/module_image.h"
#include "host/res/resource_loader.h"
#include "host/res/resource_table.h"

namespace host {

class Icon {
public:
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    std::vector<unsigned char> mask;  // nonzero: transparent
    bool shared = false;
};

}  // namespace host

namespace {

struct IconState {
    std::map<host::Icon*, std::unique_ptr<host::Icon>> live;
    std::map<std::pair<HINSTANCE, WORD>, host::Icon*> shared;
};

IconState& Icons() {
    static IconState s;
    return s;
}

bool IdOf(LPCWSTR name, WORD& id) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (value == 0 || value > 0xFFFF) return false;  // named resources are not supported
    id = static_cast<WORD>(value);
    return true;
}

// Pixels of the resource at the asked size (nearest neighbour).
template <class T>
std::vector<T> Scaled(const T* source, int width, int height, int cx, int cy) {
    std::vector<T> out(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            const int sx = static_cast<int>(static_cast<std::int64_t>(x) * width / cx);
            const int sy = static_cast<int>(static_cast<std::int64_t>(y) * height / cy);
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) +
                static_cast<std::size_t>(x)] =
                source[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(sx)];
        }
    return out;
}

const host::ImageResource* FindImage(HINSTANCE instance, LPCWSTR name, bool icon) {
    WORD id = 0;
    if (!instance || !IdOf(name, id)) return nullptr;
    const host::ResourceTable& table = instance->Resources();
    const LANGID language = MaxSDK::Util::GetLanguageID();
    const host::ImageResource* r =
        icon ? host::FindIcon(table, id, language) : host::FindBitmap(table, id, language);
    return r && r->pixels && r->width > 0 && r->height > 0 ? r : nullptr;
}

HBITMAP MakeBitmap(const host::ImageResource& r, int cx, int cy) {
    if (cx <= 0 || cy <= 0) return CreateBitmap(r.width, r.height, 1, 32, r.pixels);
    const std::vector<COLORREF> pixels = Scaled(r.pixels, r.width, r.height, cx, cy);
    return CreateBitmap(cx, cy, 1, 32, pixels.data());
}

HICON MakeIcon(HINSTANCE instance, LPCWSTR name, int cx, int cy, bool shared) {
    const host::ImageResource* r = FindImage(instance, name, true);
    if (!r) return nullptr;
    IconState& s = Icons();
    const auto key =
        std::make_pair(instance, static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)));
    if (shared)
        if (auto it = s.shared.find(key); it != s.shared.end()) return it->second;
    auto icon = std::make_unique<host::Icon>();
    icon->width = cx > 0 && cy > 0 ? cx : r->width;
    icon->height = cx > 0 && cy > 0 ? cy : r->height;
    icon->pixels = Scaled(r->pixels, r->width, r->height, icon->width, icon->height);
    if (r->mask)
        icon->mask = Scaled(r->mask, r->width, r->height, icon->width, icon->height);
    else
        icon->mask.assign(icon->pixels.size(), 0);
    icon->shared = shared;
    host::Icon* raw = icon.get();
    s.live.emplace(raw, std::move(icon));
    if (shared) s.shared.emplace(key, raw);
    return raw;
}

const host::Icon* LiveIcon(HICON icon) {
    auto it = Icons().live.find(icon);
    return it == Icons().live.end() ? nullptr : it->second.get();
}

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    const host::ImageResource* r = FindImage(instance, name, false);
    return r ? MakeBitmap(*r, 0, 0) : nullptr;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    // Icons loaded this way are shared, as the host's are.
    return MakeIcon(instance, name, 0, 0, true);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type == IMAGE_BITMAP) {
        const host::ImageResource* r = FindImage(instance, name, false);
        return r ? static_cast<HANDLE>(MakeBitmap(*r, cx, cy)) : nullptr;
    }
    if (type == IMAGE_ICON) return MakeIcon(instance, name, cx, cy, (flags & LR_SHARED) != 0);
    return nullptr;
}

BOOL DestroyIcon(HICON icon) {
    auto it = Icons().live.find(icon);
    if (it == Icons().live.end()) return FALSE;
    if (it->second->shared) return TRUE;
    Icons().live.erase(it);
    return TRUE;
}

namespace host {

SIZE IconSize(HICON icon) {
    const Icon* i = LiveIcon(icon);
    return i ? SIZE{i->width, i->height} : SIZE{};
}

std::vector<COLORREF> IconPixels(HICON icon) {
    const Icon* i = LiveIcon(icon);
    return i ? i->pixels : std::vector<COLORREF>{};
}

bool IconPixelTransparent(HICON icon, int x, int y) {
    const Icon* i = LiveIcon(icon);
    if (!i || x < 0 || y < 0 || x >= i->width || y >= i->height) return false;
    return i->mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(i->width) +
                   static_cast<std::size_t>(x)] != 0;
}

int LiveIconCount() {
    int n = 0;
    for (const auto& [icon, owned] : Icons().live)
        n += owned->shared ? 0 : 1;
    return n;
}

}  // namespace host
