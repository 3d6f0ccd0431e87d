#include "host/win/cursor.h"

#include <array>
#include <cstdint>

namespace host {

class Cursor {
public:
    WORD id = 0;
};

namespace {

constexpr std::array<WORD, 11> StandardIds = {32512, 32513, 32514, 32515, 32642, 32643,
                                              32644, 32645, 32646, 32648, 32649};

std::array<Cursor, StandardIds.size()>& Standard() {
    static std::array<Cursor, StandardIds.size()> cursors = [] {
        std::array<Cursor, StandardIds.size()> made{};
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i].id = StandardIds[i];
        return made;
    }();
    return cursors;
}

HCURSOR& Current() {
    static HCURSOR current = &Standard()[0];
    return current;
}

}  // namespace

WORD CursorId(HCURSOR cursor) {
    return cursor != nullptr ? cursor->id : 0;
}

void ResetCursor() {
    Current() = &Standard()[0];
}

}  // namespace host

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (instance != nullptr || name == nullptr || value >= 0x10000) return nullptr;
    for (host::Cursor& c : host::Standard())
        if (c.id == value) return &c;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = host::Current();
    host::Current() = cursor;
    return previous;
}

HCURSOR GetCursor() {
    return host::Current();
}
