#include "host/pb2/param_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "host/pb2/param_block_desc2.h"

namespace {

using host::pb2_internal::ParamValues;

// A text value made over memory that held something else starts empty, and setting it empty
// again frees nothing it does not own, whether made in place or moved there.
TEST(ParamValues, NewTextIsEmptyWhateverTheMemoryHeld) {
    ParamDef def;
    def.type = TYPE_STRING;
    alignas(ParamValues) unsigned char first[sizeof(ParamValues)];
    alignas(ParamValues) unsigned char second[sizeof(ParamValues)];
    std::memset(first, 0xA5, sizeof first);
    std::memset(second, 0x5A, sizeof second);
    auto* made = new (first) ParamValues(def);
    EXPECT_TRUE(made->Text(0).empty());
    auto* moved = new (second) ParamValues(std::move(*made));
    EXPECT_TRUE(moved->Text(0).empty());
    PB2Value empty;
    moved->Set(0, empty);
    EXPECT_TRUE(moved->Get(0).s.empty());
    PB2Value text;
    text.s = L"kept";
    moved->Set(0, text);
    EXPECT_EQ(moved->Text(0), L"kept");
    moved->Set(0, empty);
    EXPECT_TRUE(moved->Text(0).empty());
    moved->~ParamValues();
    made->~ParamValues();
}

}  // namespace
