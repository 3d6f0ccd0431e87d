#include "host/pb2/param_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "host/pb2/param_block_desc2.h"

namespace {

using host::pb2_internal::ParamValues;

// A single value made in memory that held something else (blocks live in reused heap
// memory) starts empty and takes every value its type stores, whatever the bytes were.
TEST(ParamValues, SingleValueStartsEmptyInReusedMemory) {
    for (ParamType2 type :
         {TYPE_INT, TYPE_FLOAT, TYPE_RGBA, TYPE_STRING, TYPE_FILENAME, TYPE_INODE, TYPE_BITMAP}) {
        SCOPED_TRACE(type);
        alignas(ParamValues) unsigned char memory[sizeof(ParamValues)];
        std::memset(memory, 0xA5, sizeof memory);
        auto* values = new (memory) ParamValues(ParamDef{.type = type});
        EXPECT_EQ(values->Count(), 1);
        EXPECT_TRUE(host::SameValue(values->Get(0), PB2Value{}));
        EXPECT_EQ(values->Ref(0), nullptr);
        EXPECT_STREQ(values->Text(0), L"");

        PB2Value v;
        v.i = 3;
        v.f = 0.5f;
        v.p = Point3(1.0f, 2.0f, 3.0f);
        std::wstring brush = L"Brush";
        v.s = brush.data();
        values->Set(0, v);
        const PB2Value got = values->Get(0);
        EXPECT_EQ(got.i, IsIntType(type) ? 3 : 0);
        EXPECT_EQ(got.f, IsFloatType(type) ? 0.5f : 0.0f);
        EXPECT_STREQ(got.s ? got.s : L"", IsStringType(type) ? L"Brush" : L"");
        values->Delete(0, 1);
        EXPECT_EQ(values->Count(), 0);
        values->Insert(0, 1, &v);
        EXPECT_TRUE(host::SameValue(values->Get(0), got));
        values->~ParamValues();
    }
}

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
    EXPECT_STREQ(made->Text(0), L"");
    auto* moved = new (second) ParamValues(std::move(*made));
    EXPECT_STREQ(moved->Text(0), L"");
    PB2Value empty;
    moved->Set(0, empty);
    EXPECT_EQ(moved->Get(0).s, nullptr);
    PB2Value text;
    std::wstring kept = L"kept";
    text.s = kept.data();
    moved->Set(0, text);
    EXPECT_STREQ(moved->Text(0), L"kept");
    moved->Set(0, empty);
    EXPECT_STREQ(moved->Text(0), L"");
    moved->~ParamValues();
    made->~ParamValues();
}

}  // namespace
