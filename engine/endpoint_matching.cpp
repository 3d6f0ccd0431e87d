#include "engine/endpoint_matching.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>
#include <utility>

namespace Lnt4Lib {

namespace {

// Fills the buckets from (bucket, end) pairs given in increasing end order; a stable
// counting sort keeps the ends of every bucket in that order.
void FillBuckets(EndpointBuckets& buckets, std::int32_t bucketCount,
                 const std::vector<std::pair<std::int32_t, std::int32_t>>& entries) {
    std::vector<std::int32_t> start(static_cast<std::size_t>(bucketCount) + 1, 0);
    for (const auto& entry : entries)
        ++start[static_cast<std::size_t>(entry.first) + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<std::int32_t> items(entries.size());
    std::vector<std::int32_t> fill(start.begin(), start.end() - 1);
    for (const auto& entry : entries)
        items[static_cast<std::size_t>(fill[static_cast<std::size_t>(entry.first)]++)] =
            entry.second;
    buckets.start = std::move(start);
    buckets.items = std::move(items);
}

// Cells along one axis: at least 1, and bounded so that extreme or NaN input cannot ask for
// an absurd grid.
std::int32_t CellCount(float extent, float tolerance, float minCell) {
    const float n = (extent - tolerance) / minCell;
    if (!(n >= 1.0f)) return 1;
    if (n >= 4096.0f) return 4096;
    return static_cast<std::int32_t>(n);
}

std::int32_t CellIndex(float offset, float inverseCell, std::int32_t count) {
    const float v = offset * inverseCell;
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(count)) return count - 1;
    return std::min(static_cast<std::int32_t>(v), count - 1);
}

// The border k (1 to count - 1) within tolerance of the offset, tried at cell and cell + 1;
// answers k - 1, or -1 when none.
std::int32_t BorderIndex(float offset, float cell, std::int32_t index, std::int32_t count,
                         float tolerance) {
    for (std::int32_t k = index; k <= index + 1; ++k) {
        if (k < 1 || k > count - 1) continue;
        if (std::fabs(offset - static_cast<float>(k) * cell) < tolerance) return k - 1;
    }
    return -1;
}

}  // namespace

void BucketEndpointsByHash(EndpointBuckets& buckets, std::span<const EndpointKey> keys) {
    std::vector<std::pair<std::int32_t, std::int32_t>> entries;
    entries.reserve(keys.size());
    for (std::size_t e = 0; e < keys.size(); ++e) {
        const std::uint32_t sum = std::bit_cast<std::uint32_t>(keys[e].x) +
                                  std::bit_cast<std::uint32_t>(keys[e].y) +
                                  std::bit_cast<std::uint32_t>(keys[e].depth);
        entries.emplace_back(static_cast<std::int32_t>(sum & 0xFFu), static_cast<std::int32_t>(e));
    }
    FillBuckets(buckets, 256, entries);
}

void BucketCoincidentEndpoints(EndpointBuckets& buckets, std::span<const EndpointKey> keys) {
    using Bits = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t>;
    std::vector<Bits> sorted;
    sorted.reserve(keys.size());
    // -0 and +0 compare equal and always share a hash bucket, so they group together.
    const auto bits = [](float v) { return v == 0.0f ? 0u : std::bit_cast<std::uint32_t>(v); };
    for (std::size_t e = 0; e < keys.size(); ++e)
        sorted.emplace_back(bits(keys[e].x), bits(keys[e].y), bits(keys[e].depth),
                            static_cast<std::int32_t>(e));
    // Sorting on the end index last keeps every group in increasing end order.
    std::sort(sorted.begin(), sorted.end());
    EndpointBuckets out;
    out.items.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        const auto same = [&](const Bits& a, const Bits& b) {
            return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b) &&
                   std::get<2>(a) == std::get<2>(b);
        };
        while (j < sorted.size() && same(sorted[i], sorted[j]))
            ++j;
        if (j - i >= 2) {
            for (std::size_t k = i; k < j; ++k)
                out.items.push_back(std::get<3>(sorted[k]));
            out.start.push_back(static_cast<std::int32_t>(out.items.size()));
        }
        i = j;
    }
    buckets = std::move(out);
}

void BuildEndpointGrid(EndpointBuckets& buckets, std::span<const Point2> positions,
                       std::span<const std::int32_t> links, float tolerance) {
    const std::int32_t endpointCount = static_cast<std::int32_t>(positions.size());
    Box2 box;
    bool any = false;
    for (std::int32_t e = 0; e < endpointCount; ++e) {
        if (links[static_cast<std::size_t>(e)] == LinkNone) continue;
        box.Extend(positions[static_cast<std::size_t>(e)]);
        any = true;
    }
    if (!any) {
        buckets = EndpointBuckets{};
        return;
    }
    const float width = box.Width();
    const float height = box.Height();
    std::int32_t q = endpointCount / 48;
    if (q < 2) q = 1;
    const float f = 1.0f / std::sqrt(static_cast<float>(q));
    const float minCellW = std::max({2.0f * tolerance, width * f, 0.000001f});
    const float minCellH = std::max({2.0f * tolerance, height * f, 0.000001f});
    const std::int32_t nx = CellCount(width, tolerance, minCellW);
    const std::int32_t ny = CellCount(height, tolerance, minCellH);
    const float cellW = width / static_cast<float>(nx);
    const float cellH = height / static_cast<float>(ny);
    const float inverseW = cellW == 0.0f ? 0.0f : 1.0f / cellW;
    const float inverseH = cellH == 0.0f ? 0.0f : 1.0f / cellH;

    const std::int32_t cornerBase = nx * ny;
    const std::int32_t verticalBase = cornerBase + (nx - 1) * (ny - 1);
    const std::int32_t horizontalBase = verticalBase + ny * (nx - 1);
    const std::int32_t bucketCount = horizontalBase + (ny - 1) * nx;

    std::vector<std::pair<std::int32_t, std::int32_t>> entries;
    entries.reserve(static_cast<std::size_t>(endpointCount) * 2);
    for (std::int32_t e = 0; e < endpointCount; ++e) {
        if (links[static_cast<std::size_t>(e)] == LinkNone) continue;
        const Point2 p = positions[static_cast<std::size_t>(e)];
        const float dx = p.x - box.min.x;
        const float dy = p.y - box.min.y;
        const std::int32_t ix = CellIndex(dx, inverseW, nx);
        const std::int32_t iy = CellIndex(dy, inverseH, ny);
        entries.emplace_back(iy * nx + ix, e);
        const std::int32_t vb = BorderIndex(dx, cellW, ix, nx, tolerance);
        const std::int32_t hb = BorderIndex(dy, cellH, iy, ny, tolerance);
        if (vb >= 0 && hb >= 0) {
            entries.emplace_back(cornerBase + hb * (nx - 1) + vb, e);
        } else if (vb >= 0) {
            entries.emplace_back(verticalBase + iy * (nx - 1) + vb, e);
        } else if (hb >= 0) {
            entries.emplace_back(horizontalBase + hb * nx + ix, e);
        }
    }
    FillBuckets(buckets, bucketCount, entries);
}

}  // namespace Lnt4Lib
