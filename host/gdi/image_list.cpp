#include "host/gdi/image_list.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "host/gdi/gdi_internal.h"

namespace host {

class ImageList {
public:
    int width = 0;
    int height = 0;
    bool masked = false;
    struct Image {
        std::vector<COLORREF> pixels;  // width x height, rows top to bottom
        std::vector<bool> opaque;      // same layout
    };
    std::vector<Image> images;
};

namespace {

std::unordered_map<const void*, std::unique_ptr<ImageList>>& Lists() {
    static std::unordered_map<const void*, std::unique_ptr<ImageList>> lists;
    return lists;
}

ImageList* FindList(HIMAGELIST handle) {
    auto it = Lists().find(handle);
    return it == Lists().end() ? nullptr : it->second.get();
}

}  // namespace

int LiveImageListCount() {
    return static_cast<int>(Lists().size());
}

void ResetImageLists() {
    Lists().clear();
}

}  // namespace host

using namespace host;

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int /*initial*/, int /*grow*/) {
    if (width < 1 || height < 1 || width > MaxBitmapSide || height > MaxBitmapSide) return nullptr;
    auto list = std::make_unique<ImageList>();
    list->width = width;
    list->height = height;
    list->masked = (flags & ILC_MASK) != 0;
    HIMAGELIST handle = list.get();
    Lists().emplace(handle, std::move(list));
    return handle;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    return Lists().erase(list) > 0 ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    ImageList* l = FindList(list);
    GdiBitmap* picture = FindBitmap(image);
    GdiBitmap* shape = mask ? FindBitmap(mask) : nullptr;
    if (!l || !picture || (mask && !shape)) return -1;
    if (picture->width < l->width || picture->height < l->height) return -1;
    const int count = picture->width / l->width;
    const int first = static_cast<int>(l->images.size());
    const bool useMask = l->masked && shape;
    for (int i = 0; i < count; ++i) {
        ImageList::Image cell;
        const std::size_t size =
            static_cast<std::size_t>(l->width) * static_cast<std::size_t>(l->height);
        cell.pixels.resize(size);
        cell.opaque.assign(size, true);
        for (int y = 0; y < l->height; ++y)
            for (int x = 0; x < l->width; ++x) {
                const int sx = i * l->width + x;
                const std::size_t k =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(l->width) +
                    static_cast<std::size_t>(x);
                cell.pixels[k] = picture->At(sx, y);
                // Mask pixels outside the mask bitmap count as transparent.
                if (useMask) cell.opaque[k] = shape->Contains(sx, y) && shape->At(sx, y) == 0;
            }
        l->images.push_back(std::move(cell));
    }
    return first;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    const ImageList* l = FindList(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height) {
    const ImageList* l = FindList(list);
    if (!l || !width || !height) return FALSE;
    *width = l->width;
    *height = l->height;
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT /*style*/) {
    const ImageList* l = FindList(list);
    DeviceContext* d = FindDc(dc);
    if (!l || !d || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    const ImageList::Image& cell = l->images[static_cast<std::size_t>(index)];
    GdiBitmap& target = *d->bitmap;
    for (int j = 0; j < l->height; ++j)
        for (int i = 0; i < l->width; ++i) {
            const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(l->width) +
                                  static_cast<std::size_t>(i);
            if (cell.opaque[k] && target.Contains(x + i, y + j))
                target.At(x + i, y + j) = cell.pixels[k];
        }
    return TRUE;
}
