#pragma once
// The stand-in's scene files as bytes, for tests that damage or shorten a saved file: its
// objects as its chunks give them, and a reference list written anew. A chunk is a 16-bit
// id and a 32-bit length that counts its 6-byte header, both little-endian; the file chunk
// opens at byte 0 and holds the objects chunk (0x0010) of object chunks (0x0011), each of
// which holds its class (0x0012) and, unless it is a node (0x0019) or a parameter block
// (0x0017), its references (0x0016: a 32-bit count and the objects' ids).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/base/max_types.h"

namespace scenefilebytes {

using SceneBytes = std::vector<std::uint8_t>;

// An id that names no object.
constexpr std::uint32_t NoObject = 0xFFFFFFFF;

// An object of a saved file: its class, whether it is a node or a parameter block, where its
// reference ids are written and the headers of the chunks around them.
struct StoredObject {
    std::uint32_t superClassId = 0;
    Class_ID classId;
    bool node = false;
    bool block = false;
    std::size_t refsAt = 0;  // the first id's offset; 0 when it writes no references
    int refCount = 0;
    // The headers of the objects chunk, the object's chunk and its references chunk.
    std::size_t objectsHeader = 0;
    std::size_t objectHeader = 0;
    std::size_t refsHeader = 0;
};

inline std::uint32_t ReadLE(const SceneBytes& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

inline void WriteLE32(SceneBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Calls visit (id, data start, end) for each chunk from `at` to `end`.
template <class Visit>
void ForChunks(const SceneBytes& b, std::size_t at, std::size_t end, Visit visit) {
    while (at + 6 <= end) {
        const std::size_t length = ReadLE(b, at + 2, 4);
        visit(static_cast<std::uint16_t>(ReadLE(b, at, 2)), at + 6, at + length);
        at += length;
    }
}

// The file's objects, by their ids.
inline std::vector<StoredObject> StoredObjects(const SceneBytes& b) {
    std::vector<StoredObject> out;
    ForChunks(b, 6, b.size(), [&](std::uint16_t id, std::size_t start, std::size_t end) {
        if (id != 0x0010) return;  // the objects
        ForChunks(b, start, end, [&](std::uint16_t objectId, std::size_t from, std::size_t to) {
            if (objectId != 0x0011) return;
            StoredObject& o = out.emplace_back();
            o.objectsHeader = start - 6;
            o.objectHeader = from - 6;
            ForChunks(b, from, to, [&](std::uint16_t part, std::size_t at, std::size_t) {
                if (part == 0x0012) {
                    o.superClassId = ReadLE(b, at, 4);
                    o.classId = Class_ID(ReadLE(b, at + 4, 4), ReadLE(b, at + 8, 4));
                } else if (part == 0x0016) {
                    o.refCount = static_cast<int>(ReadLE(b, at, 4));
                    o.refsAt = at + 4;
                    o.refsHeader = at - 6;
                }
                o.node = o.node || part == 0x0019;
                o.block = o.block || part == 0x0017;
            });
        });
    });
    return out;
}

// The ids the object's reference list names, in slot order.
inline std::vector<std::uint32_t> References(const SceneBytes& b, const StoredObject& o) {
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < o.refCount; ++i)
        ids.push_back(ReadLE(b, o.refsAt + 4 * static_cast<std::size_t>(i), 4));
    return ids;
}

// Writes the object's reference list anew as `ids` (fewer or more than it had); the chunks
// around it grow or shrink with it. Offsets after it move, so objects are read again after.
inline void WriteReferences(SceneBytes& b, const StoredObject& o,
                            const std::vector<std::uint32_t>& ids) {
    SceneBytes list;
    for (std::uint32_t id : ids)
        for (int i = 0; i < 4; ++i)
            list.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    const std::size_t old = 4 * static_cast<std::size_t>(o.refCount);
    const auto at = b.begin() + static_cast<std::ptrdiff_t>(o.refsAt);
    b.erase(at, at + static_cast<std::ptrdiff_t>(old));
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(o.refsAt), list.begin(), list.end());
    WriteLE32(b, o.refsAt - 4, static_cast<std::uint32_t>(ids.size()));
    for (std::size_t header : {std::size_t{0}, o.objectsHeader, o.objectHeader, o.refsHeader})
        WriteLE32(b, header + 2,
                  static_cast<std::uint32_t>(ReadLE(b, header + 2, 4) + list.size() - old));
}

// Where entry `entry` of parameter `id` of the first block of a class `owner` makes is
// written in a saved file, or 0: the block chunk gives the class, its parameter chunks
// each an id, a type, a count and the values.
inline std::size_t ParamEntryAt(const SceneBytes& b, const Class_ID& owner, std::uint16_t id,
                                int entry) {
    std::size_t found = 0;
    ForChunks(b, 6, b.size(), [&](std::uint16_t objects, std::size_t start, std::size_t end) {
        if (objects != 0x0010) return;
        ForChunks(b, start, end, [&](std::uint16_t, std::size_t from, std::size_t to) {
            ForChunks(b, from, to, [&](std::uint16_t part, std::size_t at, std::size_t stop) {
                if (found || part != 0x0017 ||
                    Class_ID(ReadLE(b, at + 4, 4), ReadLE(b, at + 8, 4)) != owner)
                    return;
                // Class (12 bytes), block id (2) and owner (4), then the parameters.
                ForChunks(b, at + 18, stop, [&](std::uint16_t param, std::size_t v, std::size_t) {
                    if (param == 0x0018 && ReadLE(b, v, 2) == id &&
                        static_cast<int>(ReadLE(b, v + 6, 4)) > entry)
                        found = v + 10 + 4 * static_cast<std::size_t>(entry);
                });
            });
        });
    });
    return found;
}

}  // namespace scenefilebytes
