#pragma once
// The chunk walk of a plug-in object's Load: each chunk at this level is opened, handed to
// the object by its id, and closed, so every object skips chunks it does not know (those of
// a later version) and stops at the first error alike; and the 32-bit count chunk that
// objects holding a table of references store before the references.

#include <cstdint>

#include <ioapi.h>

// load(id) reads the open chunk of that id (or nothing) and answers IO_OK to go on; any other
// answer ends the walk and is its result, as is a failed open or close.
template <class ChunkLoader>
IOResult LoadChunks(ILoad* iload, ChunkLoader&& load) {
    IOResult r;
    while ((r = iload->OpenChunk()) == IO_OK) {
        const IOResult loaded = load(iload->CurChunkID());
        if (loaded != IO_OK) return loaded;
        if (iload->CloseChunk() != IO_OK) return IO_ERROR;
    }
    return r == IO_ERROR ? IO_ERROR : IO_OK;
}

// One chunk of that id holding the 32-bit count n.
inline IOResult SaveCountChunk(ISave* isave, USHORT id, std::int32_t n) {
    isave->BeginChunk(id);
    ULONG written = 0;
    const IOResult r = isave->Write(&n, sizeof n, &written);
    isave->EndChunk();
    return r == IO_OK && written == sizeof n ? IO_OK : IO_ERROR;
}

// Reads the open count chunk's 32-bit count: false when it is cut short or outside
// 0..most, as a damaged or received scene may give, so no table is sized from it.
inline bool ReadStoredCount(ILoad* iload, std::int32_t most, std::int32_t& n) {
    std::int32_t read = 0;
    ULONG got = 0;
    if (iload->Read(&read, sizeof read, &got) != IO_OK || got != sizeof read) return false;
    if (read < 0 || read > most) return false;
    n = read;
    return true;
}
