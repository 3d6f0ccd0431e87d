#include "engine/far_connect.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/edge_kind.h"
#include "engine/endpoint_matching.h"
#include "engine/stroke_chaining.h"

namespace Lnt4Lib {

namespace {

constexpr float MinLinkLength = 0.001f;
constexpr float LoopDirectionShare = 0.25f;

Point2 LinkPoint(const EdgeLink& link) {
    return link.end != 0 ? link.edge->end : link.edge->start;
}

// Turns the links of a stroke's edges around, walking from its first edge.
void ReverseEdgeLinks(const StrokeRecord& s) {
    EdgeLink link = s.first;
    while (link.edge) {
        DetectedEdge& edge = *link.edge;
        const EdgeLink following = edge.next;
        std::swap(edge.next, edge.previous);
        if (following.edge == s.first.edge) break;
        link = following;
    }
}

// Candidate test of far connect.
struct StrokeLinkTest {
    const ChunkArray<StrokeRecord>& strokes;
    std::span<const std::uint8_t> fromIntersections;
    std::span<const Point2> positions;
    bool weld = false;
    float linkLengthSq = 0.0f;
    float distanceWeight = 0.0f;

    const DetectedEdge& EndEdge(std::int32_t e) const {
        const StrokeRecord& s = strokes[static_cast<std::size_t>(e / 2)];
        return *((e & 1) != 0 ? s.last.edge : s.first.edge);
    }
    // An intersection piece also belongs to its second object.
    bool Belongs(const DetectedEdge& edge, std::int32_t e, std::int32_t object) const {
        if (edge.objectIndex == object) return true;
        const std::size_t stroke = static_cast<std::size_t>(e / 2);
        if (stroke >= fromIntersections.size() || fromIntersections[stroke] == 0) return false;
        if (edge.kind != EdgeKind::Intersection) return false;
        const auto& piece = static_cast<const IntersectionEdge&>(edge);
        return piece.otherObject >= 0 && piece.otherObject == object;
    }
    std::int32_t SecondObject(const DetectedEdge& edge, std::int32_t e) const {
        const std::size_t stroke = static_cast<std::size_t>(e / 2);
        if (stroke >= fromIntersections.size() || fromIntersections[stroke] == 0) return -1;
        if (edge.kind != EdgeKind::Intersection) return -1;
        return static_cast<const IntersectionEdge&>(edge).otherObject;
    }
    bool ShareObject(std::int32_t b, std::int32_t c) const {
        const DetectedEdge& eb = EndEdge(b);
        const DetectedEdge& ec = EndEdge(c);
        if (Belongs(ec, c, eb.objectIndex)) return true;
        const std::int32_t second = SecondObject(eb, b);
        return second >= 0 && Belongs(ec, c, second);
    }
    static Point2 DirectionAt(const StrokeRecord& s, std::int32_t e) {
        return (e & 1) != 0 ? s.endDirection : s.startDirection;
    }

    // Inlined into the sweeps' pair loops, where it runs for every pair of a cell.
    [[gnu::always_inline]] bool operator()(std::int32_t b, std::int32_t c, float& score) const {
        if (!weld && !ShareObject(b, c)) return false;
        const Point2 d =
            positions[static_cast<std::size_t>(b)] - positions[static_cast<std::size_t>(c)];
        const float distanceSq = Dot(d, d);
        if (distanceSq > linkLengthSq) return false;
        const StrokeRecord& sb = strokes[static_cast<std::size_t>(b / 2)];
        const StrokeRecord& sc = strokes[static_cast<std::size_t>(c / 2)];
        const Point2 db = DirectionAt(sb, b);
        const Point2 dc = DirectionAt(sc, c);
        if (b / 2 == c / 2) {
            // Closing a stroke into a loop: refuse when it heads straight at its own other
            // end, which would fold the loop back on itself.
            Point2 v;
            EdgeLink link = sb.first;
            while (link.edge) {
                const DetectedEdge& edge = *link.edge;
                v = v + ((link.end != 0 ? edge.end : edge.start) -
                         (link.end != 0 ? edge.start : edge.end));
                link = edge.next;
                if (link.edge == sb.first.edge) break;
            }
            const float limit = LoopDirectionShare * sb.length;
            if (std::fabs(Dot(db, v)) > limit || std::fabs(Dot(dc, v)) > limit) return false;
        }
        const float t = 1.0f - Dot(db, dc);
        const float t2 = t * t;
        score = t2 * t2 - distanceWeight * distanceSq;
        return true;
    }
};

}  // namespace

void AppendStroke(StrokeRecord& chain, const StrokeRecord& s, bool reversed) {
    if (!reversed) {
        chain.last.edge->next = s.first;
        s.first.edge->previous = chain.last;
        chain.last = s.last;
        chain.endDirection = s.endDirection;
    } else {
        ReverseEdgeLinks(s);
        chain.last.edge->next = s.last;
        s.last.edge->previous = chain.last;
        chain.last = s.first;
        chain.endDirection = s.startDirection;
    }
    chain.length += s.length;
}

void FarConnectStrokes(ChunkArray<StrokeRecord>& out, const ChunkArray<StrokeRecord>& in,
                       std::span<const std::uint8_t> fromIntersections,
                       const BrushLinkSettings& brushLinks, bool weld,
                       const ThreadProcessInfo& info) {
    if (info.IsAborted()) return;
    info.SetThreadProgress(0, 1);
    float linkLength = brushLinks.linkLength;
    if (!(linkLength >= MinLinkLength)) linkLength = MinLinkLength;
    const float base = 1.7071067f;
    const float base2 = base * base;
    const float distanceWeight = std::sqrt(base2 * base2) / (linkLength * linkLength);

    const std::int32_t strokeCount = static_cast<std::int32_t>(in.Size());
    const std::int32_t endpointCount = strokeCount * 2;
    std::vector<std::int32_t> links(static_cast<std::size_t>(endpointCount), LinkOpen);
    std::vector<float> scores(static_cast<std::size_t>(endpointCount), NoScore);
    std::vector<Point2> positions(static_cast<std::size_t>(endpointCount));
    for (std::int32_t s = 0; s < strokeCount; ++s) {
        const StrokeRecord& stroke = in[static_cast<std::size_t>(s)];
        positions[static_cast<std::size_t>(2 * s)] = LinkPoint(stroke.first);
        positions[static_cast<std::size_t>(2 * s + 1)] = LinkPoint(stroke.last);
        if (stroke.closed) {
            links[static_cast<std::size_t>(2 * s)] = LinkNone;
            links[static_cast<std::size_t>(2 * s + 1)] = LinkNone;
        }
    }
    const StrokeLinkTest test{in,   fromIntersections,       positions,
                              weld, linkLength * linkLength, distanceWeight};
    std::vector<Point2> directions(static_cast<std::size_t>(endpointCount));
    std::vector<std::array<std::int32_t, 2>> objects(weld ? 0 : directions.size());
    for (std::int32_t e = 0; e < endpointCount; ++e) {
        const StrokeRecord& stroke = in[static_cast<std::size_t>(e / 2)];
        directions[static_cast<std::size_t>(e)] = StrokeLinkTest::DirectionAt(stroke, e);
        if (weld) continue;
        const DetectedEdge& edge = test.EndEdge(e);
        const std::int32_t second = test.SecondObject(edge, e);
        objects[static_cast<std::size_t>(e)] = {edge.objectIndex,
                                                second >= 0 ? second : NoObjectKey};
    }
    EndpointBuckets buckets;
    BuildEndpointGrid(buckets, positions, links, linkLength);
    MatchNearEndpoints(
        buckets,
        NearEndLayout{positions, directions, objects, test.linkLengthSq, test.distanceWeight},
        scores, links, endpointCount, info, test);
    if (info.IsAborted()) return;

    const float splitCosine = SplitCosine(brushLinks.strokeSplitAngle);
    std::vector<CornerEntry> corners;
    std::vector<StrokeRecord> emitted;
    for (std::int32_t i = 0; i < endpointCount; ++i) {
        if (links[static_cast<std::size_t>(i)] == LinkOpen) continue;
        std::int32_t e = i;
        while (links[static_cast<std::size_t>(e)] != LinkNone &&
               links[static_cast<std::size_t>(e)] < 0) {
            e = (links[static_cast<std::size_t>(e)] + endpointCount) ^ 1;
            if (e == i) break;
        }
        StrokeRecord chain = in[static_cast<std::size_t>(e / 2)];
        if ((e & 1) != 0) {
            ReverseEdgeLinks(chain);
            std::swap(chain.first, chain.last);
            std::swap(chain.startDirection, chain.endDirection);
        }
        links[static_cast<std::size_t>(e)] = LinkOpen;
        std::int32_t end = e ^ 1;
        for (;;) {
            const std::int32_t h = links[static_cast<std::size_t>(end)];
            links[static_cast<std::size_t>(end)] = LinkOpen;
            if (h == LinkNone || h >= 0) break;
            const std::int32_t p = h + endpointCount;
            if (p == e) {
                chain.closed = true;
                chain.last.edge->next = chain.first;
                chain.first.edge->previous = chain.last;
                break;
            }
            AppendStroke(chain, in[static_cast<std::size_t>(p / 2)], (p & 1) != 0);
            links[static_cast<std::size_t>(p)] = LinkOpen;
            end = p ^ 1;
        }
        EmitStroke(emitted, chain, splitCosine, corners);
    }
    for (const StrokeRecord& stroke : emitted)
        out.Append(stroke);
}

}  // namespace Lnt4Lib
