#pragma once
// The chunk walk of a plug-in object's Load: each chunk at this level is opened, handed to
// the object by its id, and closed, so every object skips chunks it does not know (those of
// a later version) and stops at the first error alike.

#include "host/scenefile/chunk_io.h"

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
