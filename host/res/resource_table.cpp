#include "host/res/resource_table.h"

#include <algorithm>

namespace host {
namespace {

constexpr LANGID PrimaryLanguage(LANGID language) {
    return language & 0x3ff;
}
constexpr LANGID PrimaryEnglish = 0x09;

template <class Resource>
const Resource* PickVariant(std::span<const Resource> all, UINT id, LANGID language) {
    if (id > 0xFFFF) return nullptr;  // resource ids are 16-bit ordinals
    // std::equal_range rather than the ranges form: clang 14 cannot compile libstdc++'s.
    struct ById {
        bool operator()(const Resource& r, UINT key) const { return r.id < key; }
        bool operator()(UINT key, const Resource& r) const { return key < r.id; }
    };
    const auto range = std::equal_range(all.begin(), all.end(), id, ById{});
    const auto first = range.first;
    const auto last = range.second;
    if (first == last) return nullptr;
    // One pass per rule, best first; ids rarely have more than two variants.
    const auto find = [&](auto matches) -> const Resource* {
        for (auto it = first; it != last; ++it)
            if (matches(it->language)) return &*it;
        return nullptr;
    };
    if (const Resource* r = find([&](LANGID l) { return l == language; })) return r;
    if (const Resource* r = find(
            [&](LANGID l) { return l != 0 && PrimaryLanguage(l) == PrimaryLanguage(language); }))
        return r;
    if (const Resource* r = find([](LANGID l) { return l == 0; })) return r;
    if (const Resource* r = find([](LANGID l) { return PrimaryLanguage(l) == PrimaryEnglish; }))
        return r;
    return &*first;
}

}  // namespace

const StringResource* FindString(const ResourceTable& table, UINT id, LANGID language) {
    return PickVariant(table.strings, id, language);
}

const DialogTemplate* FindDialog(const ResourceTable& table, UINT id, LANGID language) {
    return PickVariant(table.dialogs, id, language);
}

const MenuTemplate* FindMenu(const ResourceTable& table, UINT id, LANGID language) {
    return PickVariant(table.menus, id, language);
}

const ImageResource* FindBitmap(const ResourceTable& table, UINT id, LANGID language) {
    return PickVariant(table.bitmaps, id, language);
}

const ImageResource* FindIcon(const ResourceTable& table, UINT id, LANGID language) {
    return PickVariant(table.icons, id, language);
}

}  // namespace host
