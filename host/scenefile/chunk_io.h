#pragma once
// The scene file's chunk streams. A chunk is a 6-byte header (16-bit id, 32-bit length that
// counts the header, both little-endian) followed by its data or by nested chunks; which of
// the two a chunk holds is known to whoever reads it. Objects write their own data through
// ISave and read it back through ILoad; the scene file writes and reads everything else.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/base/max_types.h"
#include "host/base/win_types.h"
#include "host/ref/ref_types.h"

class PostLoadCallback;

// Chunks nested deeper than this are refused: a real file nests a handful.
inline constexpr int MaxChunkDepth = 64;

// What an object writes its own data through: the host implements it (host::ChunkSave).
class ISave {
public:
    virtual ~ISave() = default;

    virtual void BeginChunk(USHORT id) = 0;
    // Ends the innermost open chunk; nothing when none is open.
    virtual void EndChunk() = 0;
    // Bytes as they are; the typed form takes a buffer of its type, as the SDK's do.
    IOResult WriteVoid(const void* buf, ULONG nbytes, ULONG* nwrit) {
        return WriteBytes(buf, nbytes, nwrit);
    }
    IOResult Write(const int* buf, ULONG nbytes, ULONG* nwrit) {
        return WriteBytes(buf, nbytes, nwrit);
    }

protected:
    virtual IOResult WriteBytes(const void* buf, ULONG nbytes, ULONG* nwrit) = 0;
};

// What an object reads its own data back through: the host implements it (host::ChunkLoad).
class ILoad {
public:
    virtual ~ILoad() = default;

    // Opens the next chunk inside the current one (or at the top): IO_OK, IO_END when no
    // chunk is left, IO_ERROR when the chunk cannot be read.
    virtual IOResult OpenChunk() = 0;
    virtual USHORT CurChunkID() = 0;
    // Skips what is left of the current chunk. IO_ERROR when no chunk is open.
    virtual IOResult CloseChunk() = 0;
    // Reads from the current chunk's data; IO_ERROR (and *nread < nbytes) past its end. The
    // buffer is written through although declared const: that is how the SDK declares these.
    IOResult ReadVoid(const void* buf, ULONG nbytes, ULONG* nread) {
        return ReadBytes(const_cast<void*>(buf), nbytes, nread);
    }
    IOResult Read(const int* buf, ULONG nbytes, ULONG* nread) {
        return ReadBytes(const_cast<int*>(buf), nbytes, nread);
    }
    // Runs after the whole file has loaded (host/ref/post_load_callback.h).
    virtual void RegisterPostLoadCallback(PostLoadCallback* cb) = 0;

protected:
    virtual IOResult ReadBytes(void* buf, ULONG nbytes, ULONG* nread) = 0;
};

namespace host {

// The host's chunk writer: the bytes of a scene file or of one object's data.
class ChunkSave : public ISave {
public:
    ChunkSave() = default;
    ChunkSave(const ChunkSave&) = delete;
    ChunkSave& operator=(const ChunkSave&) = delete;

    void BeginChunk(USHORT id) override;
    void EndChunk() override;
    // The text as UTF-16 code units, without a terminator, as the whole data of a chunk.
    IOResult WriteWString(const wchar_t* text);
    // The id the file gives a reference target; 0xFFFFFFFF for none or one not saved.
    virtual ULONG GetRefID(void* /*target*/) { return 0xFFFFFFFF; }

    const std::vector<std::uint8_t>& Bytes() const { return bytes; }
    // The bytes written, handed over: a scene's bytes are as large as the scene, and a copy
    // of them doubled what a save held.
    std::vector<std::uint8_t> TakeBytes() { return std::move(bytes); }
    int OpenChunkCount() const { return static_cast<int>(open.size()); }

protected:
    IOResult WriteBytes(const void* buf, ULONG nbytes, ULONG* nwrit) override;

private:
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> open;  // header offsets of the open chunks
};

// The host's chunk reader over bytes held elsewhere.
class ChunkLoad : public ILoad {
public:
    // Reads the chunks of `data`, which must outlive the loader.
    explicit ChunkLoad(std::span<const std::uint8_t> data);
    ChunkLoad(const ChunkLoad&) = delete;
    ChunkLoad& operator=(const ChunkLoad&) = delete;

    // IO_ERROR when the header is cut off, claims less than a header or more than is left
    // around it, or the chunks nest too deep.
    IOResult OpenChunk() override;
    USHORT CurChunkID() override;
    // Bytes of data of the current chunk (its length without the header); at the top, the
    // whole data.
    ULONG CurChunkLength() const;
    IOResult CloseChunk() override;
    // The rest of the current chunk (or data) as UTF-16 text. IO_ERROR for an odd length.
    IOResult ReadWStringChunk(std::wstring& text);
    void RegisterPostLoadCallback(PostLoadCallback* cb) override;

    int Depth() const { return static_cast<int>(open.size()); }
    // What the data's reader found wrong, kept for the scene file's message: the first
    // fault noted, and a read past the end of the data or of a chunk, said with where it
    // stands ("at byte 8 of chunk 0x1000: ..."): here, or at the start of the value of
    // `valueBytes` just read.
    void NoteFault(const std::string& what, std::size_t valueBytes = 0);
    const std::string& Fault() const { return fault; }
    // Where the reader stands in the data it was given: the scene file keeps places in the
    // file to read again rather than a copy of what they hold.
    std::size_t Offset() const { return pos; }

protected:
    // At the top, reads from the data outside any chunk.
    IOResult ReadBytes(void* buf, ULONG nbytes, ULONG* nread) override;

private:
    struct Open {
        std::size_t dataStart;
        std::size_t end;
        USHORT id;
    };
    std::size_t Limit() const { return open.empty() ? data.size() : open.back().end; }

    // Where `at` stands: "at byte 8 of chunk 0x1000" or "at byte 8".
    std::string Place(std::size_t at) const;

    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    std::vector<Open> open;
    std::string fault;
};

// Every ISave and ILoad the host hands an object is one of its own.
inline ChunkSave* Chunks(ISave* isave) {
    return static_cast<ChunkSave*>(isave);
}
inline ChunkLoad* Chunks(ILoad* iload) {
    return static_cast<ChunkLoad*>(iload);
}

}  // namespace host

// Little helpers over Write and Read for plain values.
template <class T>
IOResult WriteValue(ISave* isave, const T& v) {
    ULONG n = 0;
    return isave->WriteVoid(&v, sizeof v, &n);
}
template <class T>
IOResult ReadValue(ILoad* iload, T& v) {
    ULONG n = 0;
    return iload->ReadVoid(&v, sizeof v, &n);
}

// A 32-bit count of items of itemBytes each: false when it cannot be read, is negative, or
// is more than the current chunk's data can hold, so a damaged count never sizes a table.
bool ReadFittingCount(ILoad* iload, std::int32_t& n, std::uint64_t itemBytes);
// The same; on false `why` says how the count is wrong ("gives a negative count (-1)"), to
// follow the name of the chunk in a message.
bool ReadFittingCount(ILoad* iload, std::int32_t& n, std::uint64_t itemBytes, std::string& why);

// Text inside a chunk's data: a 32-bit count, then 32 bits per character.
IOResult WriteStoredText(ISave* isave, const std::wstring& s);
// False when the count is negative or more than the rest of the current chunk can hold, or
// the data ends early.
bool ReadStoredText(ILoad* iload, std::wstring& s);
