#include "lintra-host/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "host/base/large_pages.h"
#include "host/base/parallel_for.h"
#include "host/base/system.h"
#include "host/render/bitmap.h"
#include "lintra-host/channel_bytes.h"

namespace lintrahost {

namespace {

// No row filter and zlib level 4: on rendered frames (flat areas and lines) about a sixth
// of the adaptive filters and default level's time, for a file of about the same size.
constexpr int ZlibLevel = 4;
// Rows per band: bands are converted and compressed on their own threads, each band's
// stream starting from the previous band's last 32 KiB as its dictionary, so the file is
// about as small as one stream and the same for any thread count.
constexpr int RowsPerBand = 32;
constexpr std::size_t WindowBytes = 32768;

struct Band {
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;
    std::size_t rawSize = 0;  // bytes of filtered rows the band holds
    bool ok = false;
};

void EncodeRow(const BMM_Color_fl* row, int w, std::uint8_t* out) {
    const ChannelByteTable& colour = ColourByteTable();
    const ChannelByteTable& alpha = AlphaByteTable();
    for (int x = 0; x < w; ++x) {
        const BMM_Color_fl& p = row[x];
        out[x * 4 + 0] = colour(p.r);
        out[x * 4 + 1] = colour(p.g);
        out[x * 4 + 2] = colour(p.b);
        out[x * 4 + 3] = alpha(p.a);
    }
}

// One worker's compressor and output room, reused from band to band: a fresh stream per
// band cleared its tables and a fresh output block faulted in its pages every time.
class BandDeflater {
public:
    BandDeflater() = default;
    BandDeflater(const BandDeflater&) = delete;
    BandDeflater& operator=(const BandDeflater&) = delete;
    ~BandDeflater() {
        if (ready) deflateEnd(&z);
    }

    // Raw deflate of one band's filtered rows; the stream ends on a byte boundary (a sync
    // flush) so the next band's stream can follow it, and the last band finishes it.
    void Deflate(const std::uint8_t* data, std::size_t size, const std::uint8_t* dictionary,
                 std::size_t dictionarySize, bool last, Band& band) {
        if (!Reset()) return;
        bool ok = dictionarySize == 0 ||
                  deflateSetDictionary(&z, dictionary, static_cast<uInt>(dictionarySize)) == Z_OK;
        // The bound of a finished stream, plus room for the flush's empty block.
        const std::size_t room = deflateBound(&z, static_cast<uLong>(size)) + 16;
        if (output.size() < room) output.resize(room);
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        z.next_out = output.data();
        z.avail_out = static_cast<uInt>(room);
        const int result = ok ? deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH) : Z_STREAM_ERROR;
        ok = ok && z.avail_in == 0 && (last ? result == Z_STREAM_END : result == Z_OK);
        band.deflated.assign(output.begin(), output.begin() + (room - z.avail_out));
        band.adler = adler32(1, data, static_cast<uInt>(size));
        band.rawSize = size;
        band.ok = ok;
    }

private:
    bool Reset() {
        if (ready) return deflateReset(&z) == Z_OK;
        ready = deflateInit2(&z, ZlibLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return ready;
    }

    z_stream z{};
    bool ready = false;
    std::vector<std::uint8_t> output;
};

void PutBigEndian(std::uint32_t v, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

// One chunk of the pieces' bytes in order: length, type, data, and the CRC of type and data.
bool WriteChunk(std::FILE* file, const char* type,
                std::initializer_list<std::span<const std::uint8_t>> pieces) {
    std::size_t size = 0;
    for (std::span<const std::uint8_t> piece : pieces)
        size += piece.size();
    std::uint8_t head[8];
    PutBigEndian(static_cast<std::uint32_t>(size), head);
    std::copy(type, type + 4, head + 4);
    uLong crc = crc32(0, head + 4, 4);
    bool ok = std::fwrite(head, 1, 8, file) == 8;
    for (std::span<const std::uint8_t> piece : pieces) {
        // zlib answers a fresh CRC for a null buffer, which an empty span may have.
        if (piece.empty()) continue;
        crc = crc32(crc, piece.data(), static_cast<uInt>(piece.size()));
        ok = ok && std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
    }
    std::uint8_t tail[4];
    PutBigEndian(static_cast<std::uint32_t>(crc), tail);
    return ok && std::fwrite(tail, 1, 4, file) == 4;
}

// The file: signature, header, sRGB, one IDAT per band, end. The zlib stream's header
// opens the first IDAT and its checksum ends the last.
bool WriteChunks(std::FILE* file, int w, int h, const std::vector<Band>& bands, uLong adler) {
    static constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13];
    PutBigEndian(static_cast<std::uint32_t>(w), header);
    PutBigEndian(static_cast<std::uint32_t>(h), header + 4);
    header[8] = 8;   // bits per channel
    header[9] = 6;   // RGBA
    header[10] = 0;  // deflate
    header[11] = 0;  // the one filter method
    header[12] = 0;  // not interlaced
    static constexpr std::uint8_t PerceptualIntent[1] = {0};
    // The zlib header of a deflate stream with a 32 KiB window made at levels 2 to 5.
    static constexpr std::uint8_t StreamHeader[2] = {0x78, 0x5E};
    std::uint8_t streamTail[4];
    PutBigEndian(static_cast<std::uint32_t>(adler), streamTail);
    bool ok = std::fwrite(Signature, 1, sizeof Signature, file) == sizeof Signature &&
              WriteChunk(file, "IHDR", {header}) && WriteChunk(file, "sRGB", {PerceptualIntent});
    for (std::size_t b = 0; ok && b < bands.size(); ++b) {
        const std::span<const std::uint8_t> before =
            b == 0 ? std::span<const std::uint8_t>(StreamHeader) : std::span<const std::uint8_t>();
        const std::span<const std::uint8_t> after = b + 1 == bands.size()
                                                        ? std::span<const std::uint8_t>(streamTail)
                                                        : std::span<const std::uint8_t>();
        ok = WriteChunk(file, "IDAT", {before, bands[b].deflated, after});
    }
    return ok && WriteChunk(file, "IEND", {});
}

}  // namespace

bool WritePng(std::FILE* file, const Bitmap& bitmap, std::string& error, int threadCount) {
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    if (w <= 0 || h <= 0) {
        error = "the image is empty";
        return false;
    }
    // Each row is its filter byte (0, none) and its pixels.
    const std::size_t stride = static_cast<std::size_t>(w) * 4 + 1;
    const std::size_t rawSize = stride * static_cast<std::size_t>(h);
    // Every byte is written below, on the threads that convert its rows. On large pages,
    // whatever the heap's state: where the heap places it depends on what the render freed.
    host::UninitializedList<std::uint8_t> rawList;
    rawList.resize(rawSize);
    std::uint8_t* const raw = rawList.data();
    const BitmapStorage& storage = *bitmap.Storage();
    ColourByteTable();  // built here, before the threads that read them start
    AlphaByteTable();
    const int bandCount = (h + RowsPerBand - 1) / RowsPerBand;
    const int workers = threadCount > 0 ? threadCount : host::ProcessorCount();
    host::ParallelFor(workers, bandCount, [&](int b) {
        // Float storage is read in place; other storage through a row of floats.
        std::vector<BMM_Color_fl> converted(storage.Row(0) ? 0 : static_cast<std::size_t>(w));
        const int end = std::min(h, (b + 1) * RowsPerBand);
        for (int y = b * RowsPerBand; y < end; ++y) {
            std::uint8_t* out = raw + static_cast<std::size_t>(y) * stride;
            out[0] = 0;
            const BMM_Color_fl* row = storage.Row(y);
            if (!row) {
                bitmap.GetPixels(0, y, w, converted.data());
                row = converted.data();
            }
            EncodeRow(row, w, out + 1);
        }
    });
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    std::vector<BandDeflater> deflaters(static_cast<std::size_t>(std::clamp(workers, 1, 64)));
    host::ParallelFor(workers, bandCount, [&](int b, int worker) {
        const std::size_t begin = static_cast<std::size_t>(b) * RowsPerBand * stride;
        const std::size_t end = std::min(rawSize, begin + RowsPerBand * stride);
        const std::size_t dictionary = std::min(begin, WindowBytes);
        deflaters[static_cast<std::size_t>(worker)].Deflate(
            raw + begin, end - begin, raw + begin - dictionary, dictionary, b == bandCount - 1,
            bands[static_cast<std::size_t>(b)]);
    });
    uLong adler = 1;
    for (const Band& band : bands) {
        if (!band.ok) {
            error = "zlib could not compress the picture";
            return false;
        }
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawSize));
    }

    if (!WriteChunks(file, w, h, bands, adler)) {
        error = "the picture could not be written";
        return false;
    }
    return true;
}

}  // namespace lintrahost
