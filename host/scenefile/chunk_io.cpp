#include "host/scenefile/chunk_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/ref/post_load_callback.h"

namespace {

constexpr std::size_t HeaderSize = 6;

void PutLE(std::uint8_t* at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetLE(const std::uint8_t* at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return v;
}

}  // namespace

namespace host {

void ChunkSave::BeginChunk(USHORT id) {
    open.push_back(bytes.size());
    bytes.resize(bytes.size() + HeaderSize);
    PutLE(bytes.data() + open.back(), id, 2);
}

void ChunkSave::EndChunk() {
    if (open.empty()) return;
    const std::size_t start = open.back();
    open.pop_back();
    PutLE(bytes.data() + start + 2, static_cast<std::uint32_t>(bytes.size() - start), 4);
}

IOResult ChunkSave::WriteBytes(const void* buf, ULONG nbytes, ULONG* nwrit) {
    if (nwrit) *nwrit = 0;
    if (nbytes == 0) return IO_OK;
    if (!buf) return IO_ERROR;
    const auto* p = static_cast<const std::uint8_t*>(buf);
    bytes.insert(bytes.end(), p, p + nbytes);
    if (nwrit) *nwrit = nbytes;
    return IO_OK;
}

IOResult ChunkSave::WriteWString(const wchar_t* text) {
    if (!text) return IO_OK;
    for (const wchar_t* c = text; *c; ++c) {
        const std::uint32_t code = static_cast<std::uint32_t>(*c);
        // Beyond the basic plane as a surrogate pair, as the host's 16-bit strings hold it.
        if (code >= 0x10000) {
            const std::uint32_t v = code - 0x10000;
            const std::uint16_t pair[2] = {static_cast<std::uint16_t>(0xD800 + (v >> 10)),
                                           static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF))};
            if (WriteValue(this, pair) != IO_OK) return IO_ERROR;
        } else if (WriteValue(this, static_cast<std::uint16_t>(code)) != IO_OK) {
            return IO_ERROR;
        }
    }
    return IO_OK;
}

ChunkLoad::ChunkLoad(std::span<const std::uint8_t> data) : data(data) {}

IOResult ChunkLoad::OpenChunk() {
    const std::size_t limit = Limit();
    if (pos == limit) return IO_END;
    if (static_cast<int>(open.size()) >= MaxChunkDepth || limit - pos < HeaderSize) return IO_ERROR;
    const USHORT id = static_cast<USHORT>(GetLE(data.data() + pos, 2));
    const std::size_t length = GetLE(data.data() + pos + 2, 4);
    if (length < HeaderSize || length > limit - pos) return IO_ERROR;
    open.push_back({pos + HeaderSize, pos + length, id});
    pos += HeaderSize;
    return IO_OK;
}

USHORT ChunkLoad::CurChunkID() {
    return open.empty() ? 0 : open.back().id;
}

ULONG ChunkLoad::CurChunkLength() const {
    return open.empty() ? static_cast<ULONG>(data.size())
                        : static_cast<ULONG>(open.back().end - open.back().dataStart);
}

IOResult ChunkLoad::CloseChunk() {
    if (open.empty()) return IO_ERROR;
    pos = open.back().end;
    open.pop_back();
    return IO_OK;
}

std::string ChunkLoad::Place(std::size_t at) const {
    if (open.empty()) return "at byte " + std::to_string(at);
    char id[8];
    std::snprintf(id, sizeof id, "0x%04X", open.back().id);
    return "at byte " + std::to_string(at - open.back().dataStart) + " of chunk " + id;
}

void ChunkLoad::NoteFault(const std::string& what, std::size_t valueBytes) {
    if (fault.empty()) fault = Place(pos - std::min(valueBytes, pos)) + ": " + what;
}

IOResult ChunkLoad::ReadBytes(void* buf, ULONG nbytes, ULONG* nread) {
    if (nread) *nread = 0;
    const std::size_t left = Limit() - pos;
    const std::size_t n = nbytes < left ? nbytes : left;
    if (n < nbytes)
        NoteFault(std::to_string(nbytes) + " bytes were to be read, " + std::to_string(left) +
                  (left == 1 ? " is" : " are") + " left");
    if (n > 0) {
        if (!buf) return IO_ERROR;
        std::memcpy(buf, data.data() + pos, n);
    }
    pos += n;
    if (nread) *nread = static_cast<ULONG>(n);
    return n == nbytes ? IO_OK : IO_ERROR;
}

IOResult ChunkLoad::ReadWStringChunk(std::wstring& text) {
    const std::size_t left = Limit() - pos;
    if (left % 2 != 0) return IO_ERROR;
    std::wstring out;
    out.reserve(left / 2);
    for (std::size_t i = 0; i < left; i += 2) {
        std::uint32_t unit = GetLE(data.data() + pos + i, 2);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 2 < left) {
            const std::uint32_t low = GetLE(data.data() + pos + i + 2, 2);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        out.push_back(static_cast<wchar_t>(unit));
    }
    pos += left;
    text = std::move(out);
    return IO_OK;
}

void ChunkLoad::RegisterPostLoadCallback(PostLoadCallback* cb) {
    host::RegisterPostLoadCallback(cb);
}

}  // namespace host

IOResult WriteStoredText(ISave* isave, const std::wstring& s) {
    if (WriteValue(isave, static_cast<std::int32_t>(s.size())) != IO_OK) return IO_ERROR;
    for (wchar_t c : s)
        if (WriteValue(isave, static_cast<std::uint32_t>(c)) != IO_OK) return IO_ERROR;
    return IO_OK;
}

bool ReadFittingCount(ILoad* iload, std::int32_t& n, std::uint64_t itemBytes) {
    std::string why;
    return ReadFittingCount(iload, n, itemBytes, why);
}

bool ReadFittingCount(ILoad* iload, std::int32_t& n, std::uint64_t itemBytes, std::string& why) {
    if (ReadValue(iload, n) != IO_OK) {
        why = "is too short for its count";
        return false;
    }
    host::ChunkLoad* chunks = host::Chunks(iload);
    if (n < 0) {
        why = "gives a negative count (" + std::to_string(n) + ")";
    } else if (static_cast<std::uint64_t>(n) * itemBytes > chunks->CurChunkLength()) {
        why = "gives a count of " + std::to_string(n) + ", more than its " +
              std::to_string(chunks->CurChunkLength()) + " bytes hold";
    } else {
        return true;
    }
    // Said where the count was read from.
    chunks->NoteFault("the count " + std::to_string(n) + " " +
                          (n < 0 ? std::string("is negative")
                                 : "is more than the " + std::to_string(chunks->CurChunkLength()) +
                                       " bytes around it hold"),
                      sizeof n);
    return false;
}

bool ReadStoredText(ILoad* iload, std::wstring& s) {
    std::int32_t n = 0;
    if (!ReadFittingCount(iload, n, 4)) return false;
    s.clear();
    for (std::int32_t k = 0; k < n; ++k) {
        std::uint32_t c = 0;
        if (ReadValue(iload, c) != IO_OK) return false;
        s.push_back(static_cast<wchar_t>(c));
    }
    return true;
}
