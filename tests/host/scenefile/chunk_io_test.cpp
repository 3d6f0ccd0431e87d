#include "host/scenefile/chunk_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two chunks at the top, the first with a nested chunk and a text chunk after it.
Bytes Sample() {
    host::ChunkSave save;
    save.BeginChunk(0x10);
    save.BeginChunk(0x11);
    WriteValue(&save, std::int32_t{42});
    save.EndChunk();
    save.BeginChunk(0x12);
    save.WriteWString(L"Box \U0001F600");
    save.EndChunk();
    save.EndChunk();
    save.BeginChunk(0x20);
    save.EndChunk();
    return save.Bytes();
}

TEST(ChunkIO, NestedChunksReadBackAsWritten) {
    const Bytes bytes = Sample();
    host::ChunkLoad load(bytes);
    ASSERT_EQ(load.OpenChunk(), IO_OK);
    EXPECT_EQ(load.CurChunkID(), 0x10);
    ASSERT_EQ(load.OpenChunk(), IO_OK);
    EXPECT_EQ(load.CurChunkID(), 0x11);
    EXPECT_EQ(load.CurChunkLength(), 4u);
    std::int32_t v = 0;
    EXPECT_EQ(ReadValue(&load, v), IO_OK);
    EXPECT_EQ(v, 42);
    // Past the chunk's end.
    EXPECT_EQ(ReadValue(&load, v), IO_ERROR);
    EXPECT_EQ(load.CloseChunk(), IO_OK);
    ASSERT_EQ(load.OpenChunk(), IO_OK);
    std::wstring text;
    EXPECT_EQ(load.ReadWStringChunk(text), IO_OK);
    EXPECT_EQ(text, L"Box \U0001F600");
    EXPECT_EQ(load.CloseChunk(), IO_OK);
    EXPECT_EQ(load.OpenChunk(), IO_END);
    EXPECT_EQ(load.CloseChunk(), IO_OK);
    ASSERT_EQ(load.OpenChunk(), IO_OK);
    EXPECT_EQ(load.CurChunkID(), 0x20);
    EXPECT_EQ(load.CloseChunk(), IO_OK);
    EXPECT_EQ(load.OpenChunk(), IO_END);
}

TEST(ChunkIO, BadHeadersAreErrors) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"cut header", {0x10, 0x00, 0x06}},
        {"length below a header", {0x10, 0x00, 0x05, 0x00, 0x00, 0x00}},
        {"length past the data", {0x10, 0x00, 0x07, 0x00, 0x00, 0x00}},
        {"huge length", {0x10, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ChunkLoad load(c.bytes);
        EXPECT_EQ(load.OpenChunk(), IO_ERROR);
    }
}

TEST(ChunkIO, NestedChunkCannotReachPastItsParent) {
    // Parent of 12 bytes (6 of data) holding a child that claims 10.
    const Bytes bytes = {0x10, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x11, 0x00,
                         0x0A, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD};
    host::ChunkLoad load(bytes);
    ASSERT_EQ(load.OpenChunk(), IO_OK);
    EXPECT_EQ(load.OpenChunk(), IO_ERROR);
}

TEST(ChunkIO, DeepNestingIsRefused) {
    host::ChunkSave save;
    for (int i = 0; i <= MaxChunkDepth; ++i)
        save.BeginChunk(1);
    while (save.OpenChunkCount() > 0)
        save.EndChunk();
    const Bytes bytes = save.Bytes();
    host::ChunkLoad load(bytes);
    IOResult r = IO_OK;
    int depth = 0;
    while ((r = load.OpenChunk()) == IO_OK)
        ++depth;
    EXPECT_EQ(r, IO_ERROR);
    EXPECT_EQ(depth, MaxChunkDepth);
}

TEST(ChunkIO, OddTextLengthIsAnError) {
    const Bytes bytes = {0x12, 0x00, 0x09, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42};
    host::ChunkLoad load(bytes);
    ASSERT_EQ(load.OpenChunk(), IO_OK);
    std::wstring text;
    EXPECT_EQ(load.ReadWStringChunk(text), IO_ERROR);
}

// Reads every chunk of the data as a tree, reading values and texts on the way; answers
// false on the first error. Random bytes must give an answer, never a crash.
bool WalkAll(host::ChunkLoad& load, int depth = 0) {
    IOResult r;
    while ((r = load.OpenChunk()) == IO_OK) {
        std::int32_t v = 0;
        if (load.CurChunkID() % 3 == 0) {
            std::wstring text;
            load.ReadWStringChunk(text);
        } else if (load.CurChunkID() % 3 == 1) {
            ReadValue(&load, v);
        } else if (depth < MaxChunkDepth + 2 && !WalkAll(load, depth + 1)) {
            return false;
        }
        if (load.CloseChunk() != IO_OK) return false;
    }
    return r == IO_END;
}

TEST(ChunkIO, RandomDataNeverReadsOutsideItsChunks) {
    std::mt19937 random(7);
    const Bytes sample = Sample();
    int whole = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes bytes = sample;
        if (round % 2 == 0) {
            bytes.resize(random() % 64);
            for (std::uint8_t& b : bytes)
                b = static_cast<std::uint8_t>(random() % 8 == 0 ? random() : random() % 24);
        } else {
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        host::ChunkLoad load(bytes);
        whole += WalkAll(load) ? 1 : 0;
    }
    EXPECT_GT(whole, 0);
}

}  // namespace
