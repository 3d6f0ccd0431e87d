#include "host/win/cursor.h"

#include <gtest/gtest.h>

namespace {

TEST(Cursor, StandardCursorsAreFixedHandles) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR sizeNs = LoadCursorW(nullptr, IDC_SIZENS);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(sizeNs, nullptr);
    EXPECT_NE(arrow, sizeNs);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_SIZENS), sizeNs);
    EXPECT_EQ(host::CursorId(sizeNs), 32645);
    EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(1))),
              nullptr);

    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(SetCursor(sizeNs), arrow);
    EXPECT_EQ(GetCursor(), sizeNs);
    host::ResetCursor();
    EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
