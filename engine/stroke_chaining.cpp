#include "engine/stroke_chaining.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/endpoint_matching.h"

namespace Lnt4Lib {

namespace {

constexpr float DirectionWindowShare = 0.3333f;
// Intersection ends closer than this (squared pixels) may join.
constexpr float IntersectionJoinDistanceSq = 9.999999e-9f;
constexpr float IntersectionGridTolerance = 0.0001f;

Point2 PointAt(const DetectedEdge& edge, std::int32_t end) {
    return end != 0 ? edge.end : edge.start;
}

float DepthAt(const DetectedEdge& edge, std::int32_t end) {
    return end != 0 ? edge.endDepth : edge.startDepth;
}

// Points into the edge from the given end.
Point2 DirectionInto(const DetectedEdge& edge, std::int32_t end) {
    return end != 0 ? edge.direction * -1.0f : edge.direction;
}

Point2 UnitOrXAxis(Point2 v) {
    const float lengthSq = Dot(v, v);
    if (!(lengthSq > 0.0f)) return {1.0f, 0.0f};
    const float length = std::sqrt(lengthSq);
    return {v.x / length, v.y / length};
}

// Builds the chains from a settled link table, writing next and previous links into the
// edges; calls emit(chain) for each, in order of its lowest unused end. edgeAt(i) gives the
// edge of list position i.
template <typename EdgeAt, typename Emit>
void BuildChains(std::vector<std::int32_t>& links, EdgeAt edgeAt, Emit emit) {
    const std::int32_t endpointCount = static_cast<std::int32_t>(links.size());
    for (std::int32_t i = 0; i < endpointCount; ++i) {
        if (links[i] == LinkOpen) continue;
        std::int32_t e = i;
        while (links[e] != LinkNone && links[e] < 0) {
            e = (links[e] + endpointCount) ^ 1;
            if (e == i) break;
        }
        DetectedEdge* start = edgeAt(e / 2);
        StrokeRecord chain;
        chain.first = {start, e & 1};
        start->previous = {};
        links[e] = LinkOpen;
        chain.length = start->length;
        DetectedEdge* current = start;
        std::int32_t currentEnd = e ^ 1;
        for (;;) {
            const std::int32_t h = links[currentEnd];
            if (h == LinkNone || h >= 0) {
                links[currentEnd] = LinkOpen;
                current->next = {};
                break;
            }
            links[currentEnd] = LinkOpen;
            const std::int32_t partner = h + endpointCount;
            DetectedEdge* following = edgeAt(partner / 2);
            current->next = {following, partner & 1};
            following->previous = {current, currentEnd & 1};
            if (following == start) {
                chain.closed = true;
                break;
            }
            links[partner] = LinkOpen;
            chain.length += following->length;
            current = following;
            currentEnd = partner ^ 1;
        }
        chain.last = {current, currentEnd & 1};
        emit(chain);
    }
}

// The edge after link's edge, entered at its end; empty at the chain's end.
EdgeLink Step(const EdgeLink& link, StrokeWalk towards) {
    return towards == StrokeWalk::Next ? link.edge->next : link.edge->previous;
}

// The split corner of each part of a long chain, found without walking the part. A part's
// running length is a float sum from its own first edge, which no sum kept for the whole
// chain reproduces; but only two things depend on it: where the part stops taking corners
// (within MinSplitLength of its end) and the length at the chosen corner. The first is
// bounded with double sums and a rounding margin, so only the corners near that end stay in
// doubt; when none of those is lower than the best of the sure ones, the choice is known.
// The length at the chosen corner is summed as the walk would, up to that corner only.
class SplitCornerIndex {
public:
    // The whole chain's links, walked before any split: splitting unlinks the parts.
    static std::vector<EdgeLink> ChainLinks(const StrokeRecord& whole, std::size_t limit) {
        std::vector<EdgeLink> links;
        for (EdgeLink link = whole.first; links.size() <= limit;) {
            links.push_back(link);
            if (link.edge == whole.last.edge) break;
            link = link.edge->next;
            if (!link.edge) break;
        }
        return links;
    }

    SplitCornerIndex(std::vector<EdgeLink> chainLinks, const std::vector<CornerEntry>& corners)
        : links(std::move(chainLinks)) {
        if (links.size() != corners.size() + 1) return;  // not the corners' chain
        sums.assign(links.size() + 1, 0.0);
        for (std::size_t e = 0; e < links.size(); ++e) {
            const float length = links[e].edge->length;
            // Negative or non-finite lengths break the monotone sums the bounds rest on.
            if (!(length >= 0.0f) || !std::isfinite(length)) return;
            sums[e + 1] = sums[e] + static_cast<double>(length);
        }
        // Sparse table of the first lowest score: a NaN score never wins, as +infinity.
        const std::size_t n = corners.size();
        lowest.emplace_back(n);
        for (std::size_t k = 0; k < n; ++k)
            lowest[0][k] = static_cast<std::int32_t>(k);
        scores.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const float score = corners[k].score;
            scores[k] = std::isnan(score) ? std::numeric_limits<float>::infinity() : score;
        }
        for (std::size_t width = 1; 2 * width <= n; width *= 2) {
            const std::vector<std::int32_t>& below = lowest.back();
            std::vector<std::int32_t> level(n - 2 * width + 1);
            for (std::size_t k = 0; k < level.size(); ++k)
                level[k] = Lower(below[k], below[k + width]);
            lowest.push_back(std::move(level));
        }
        usable = true;
    }

    struct Choice {
        bool known = false;  // false: the part must be walked
        bool found = false;
        std::size_t vertex = 0;  // in the part
        float a = 0.0f;
        EdgeLink before;
    };

    // The part's first edge is edge `first` of the whole chain; its corners are
    // first .. lastEdge - 1. Adds the edges it walks to steps.
    Choice Choose(std::size_t first, std::size_t lastEdge, float length, float splitCosine,
                  std::int64_t& steps) const {
        Choice choice;
        if (!usable || !std::isfinite(length) || !std::isfinite(splitCosine)) return choice;
        const std::size_t n = lastEdge - first;  // corners of the part
        // The first corner taken: the walk's own float sum, over the first few edges.
        std::size_t low = 0;
        while (low < n && !(Running(first, low, steps) >= MinSplitLength))
            ++low;
        if (low == n) {
            choice.known = true;  // no corner far enough from the start
            return choice;
        }
        // The float sum of m lengths lies within m u of their exact sum (u the float
        // epsilon), and the double sums here within far less; length - a rounds once more.
        const double u = std::numeric_limits<float>::epsilon();
        const double whole = sums[lastEdge + 1] - sums[first];
        const double m = static_cast<double>(n + 1);
        if (m * u > 0.01) return choice;
        const double margin = 2.0 * m * u * whole + 2.0 * u * (std::fabs(length) + whole) +
                              1e-9 * sums.back() + 1e-30;
        // Running sums grow with the corner, so each test below holds up to some corner.
        auto running = [&](std::size_t k) { return sums[first + k + 1] - sums[first]; };
        auto surelyTaken = [&](std::size_t k) {
            return static_cast<double>(length) - running(k) - MinSplitLength > margin;
        };
        auto surelyStops = [&](std::size_t k) {
            return static_cast<double>(length) - running(k) - MinSplitLength < -margin;
        };
        std::size_t sureEnd = low;  // corners low .. sureEnd - 1 are surely taken
        for (std::size_t span = n - low; span > 0;) {
            const std::size_t half = span / 2;
            if (surelyTaken(sureEnd + half)) {
                sureEnd += half + 1;
                span -= half + 1;
            } else {
                span = half;
            }
        }
        std::size_t doubtEnd = sureEnd;  // corners sureEnd .. doubtEnd - 1 are in doubt
        for (std::size_t span = n - sureEnd; span > 0;) {
            const std::size_t half = span / 2;
            if (!surelyStops(doubtEnd + half)) {
                doubtEnd += half + 1;
                span -= half + 1;
            } else {
                span = half;
            }
        }
        const float inf = std::numeric_limits<float>::infinity();
        std::size_t end = sureEnd;  // corners low .. end - 1 are taken
        const float sureScore =
            sureEnd > low ? scores[static_cast<std::size_t>(Lowest(first + low, first + sureEnd))]
                          : inf;
        if (doubtEnd > sureEnd) {
            const float doubtScore =
                scores[static_cast<std::size_t>(Lowest(first + sureEnd, first + doubtEnd))];
            if (doubtScore < sureScore && doubtScore < splitCosine) {
                // The corners in doubt may decide: where the walk stops, by its own sums.
                for (std::size_t span = doubtEnd - sureEnd; span > 0;) {
                    const std::size_t half = span / 2;
                    if (!(length - Running(first, end + half, steps) < MinSplitLength)) {
                        end += half + 1;
                        span -= half + 1;
                    } else {
                        span = half;
                    }
                }
            }
        }
        choice.known = true;
        if (end == low) return choice;
        const std::int32_t best = Lowest(first + low, first + end);
        if (!(scores[static_cast<std::size_t>(best)] < splitCosine)) return choice;
        const std::size_t vertex = static_cast<std::size_t>(best) - first;
        choice.found = true;
        choice.vertex = vertex;
        choice.a = Running(first, vertex, steps);
        choice.before = links[first + vertex];
        return choice;
    }

private:
    // The walk's float sum of edges first .. first + k. A part's first half starts where
    // the part does, and parts are split first half first, so the sums of one start are
    // kept until a part with another start comes.
    float Running(std::size_t first, std::size_t k, std::int64_t& steps) const {
        if (first != runningStart) {
            running.clear();
            runningStart = first;
        }
        while (running.size() <= k) {
            const float before = running.empty() ? 0.0f : running.back();
            running.push_back(before + links[first + running.size()].edge->length);
            ++steps;
        }
        return running[k];
    }
    std::int32_t Lower(std::int32_t x, std::int32_t y) const {
        // Ties keep the earlier corner, as the walk's strict comparison does.
        return scores[static_cast<std::size_t>(y)] < scores[static_cast<std::size_t>(x)] ? y : x;
    }
    std::int32_t Lowest(std::size_t begin, std::size_t end) const {
        std::size_t level = 0;
        while ((std::size_t{2} << level) <= end - begin)
            ++level;
        const std::vector<std::int32_t>& row = lowest[level];
        return Lower(row[begin], row[end - (std::size_t{1} << level)]);
    }

    bool usable = false;
    std::vector<EdgeLink> links;  // per edge of the whole chain
    std::vector<double> sums;     // of the edge lengths before each edge
    std::vector<float> scores;
    std::vector<std::vector<std::int32_t>> lowest;
    mutable std::size_t runningStart = SIZE_MAX;
    mutable std::vector<float> running;
};

}  // namespace

void SplitStrokeAtCorners(std::vector<StrokeRecord>& strokes, const StrokeRecord& whole,
                          float splitCosine, const std::vector<CornerEntry>& corners,
                          std::int64_t indexAfter, std::int64_t* steps) {
    std::int64_t walked = 0;
    std::optional<SplitCornerIndex> index;
    if (indexAfter < 0)
        indexAfter = 2 * static_cast<std::int64_t>(corners.size()) + IndexedSplitSteps;
    // Walks of a chain this short never reach the index.
    const auto n = static_cast<std::int64_t>(corners.size());
    std::vector<EdgeLink> chainLinks;
    if (n * n >= indexAfter) chainLinks = SplitCornerIndex::ChainLinks(whole, corners.size() + 1);
    // An explicit stack in place of recursion: long zigzag chains would split deeply. The
    // first part is always finished before the second, as recursion would do.
    struct Part {
        StrokeRecord chain;
        std::size_t firstCorner = 0;
        std::size_t lastEdge = 0;  // in the whole chain
    };
    std::vector<Part> pending{{whole, 0, corners.size()}};
    while (!pending.empty()) {
        const Part part = pending.back();
        pending.pop_back();
        const StrokeRecord& chain = part.chain;
        SplitCornerIndex::Choice choice;
        if (!index && !chainLinks.empty() && walked >= indexAfter)
            index.emplace(std::move(chainLinks), corners);
        if (index)
            choice =
                index->Choose(part.firstCorner, part.lastEdge, chain.length, splitCosine, walked);
        if (!choice.known) {
            float best = splitCosine;
            float a = 0.0f;
            EdgeLink link = chain.first;
            for (std::size_t k = 0; link.edge != chain.last.edge; ++k) {
                a += link.edge->length;
                ++walked;
                const EdgeLink after = link.edge->next;
                if (!after.edge) break;
                if (a >= MinSplitLength) {
                    if (chain.length - a < MinSplitLength) break;
                    const float score = corners[part.firstCorner + k].score;
                    if (score < best) {
                        best = score;
                        choice.vertex = k;
                        choice.a = a;
                        choice.before = link;
                        choice.found = true;
                    }
                }
                link = after;
            }
        }
        if (!choice.found) {
            strokes.push_back(chain);
            continue;
        }
        const std::size_t bestVertex = choice.vertex;
        const float bestA = choice.a;
        const CornerEntry& corner = corners[part.firstCorner + bestVertex];
        DetectedEdge* before = choice.before.edge;
        const EdgeLink after = before->next;
        const EdgeLink beforeLeaving = after.edge->previous;
        after.edge->previous = {};
        before->next = {};

        Part first{chain, part.firstCorner, part.firstCorner + bestVertex};
        first.chain.length = bestA;
        first.chain.closed = false;
        first.chain.last = beforeLeaving;
        first.chain.endDirection = corner.backward;
        Part second{chain, part.firstCorner + bestVertex + 1, part.lastEdge};
        second.chain.length = chain.length - bestA;
        second.chain.closed = false;
        second.chain.first = after;
        second.chain.startDirection = corner.forward;
        pending.push_back(second);
        pending.push_back(first);
    }
    if (steps != nullptr) *steps += walked;
}

namespace {

struct IntersectionEndsTest {
    const std::vector<IntersectionEdge*>& edges;
    const SceneView& view;
    bool operator()(std::int32_t b, std::int32_t c, float& score) const {
        if (b / 2 == c / 2) return false;
        const IntersectionEdge& eb = *edges[static_cast<std::size_t>(b / 2)];
        const IntersectionEdge& ec = *edges[static_cast<std::size_t>(c / 2)];
        if (eb.lineSet != ec.lineSet) return false;
        const Point2 d = PointAt(eb, b & 1) - PointAt(ec, c & 1);
        if (Dot(d, d) > IntersectionJoinDistanceSq) return false;
        const float scale = view.scale.x * view.scale.y;
        const float zb = DepthAt(eb, b & 1);
        const float zc = DepthAt(ec, c & 1);
        float tolerance = 0.0f;
        if (view.projection == ProjectionOrthographic) {
            tolerance = std::fabs(IntersectionJoinDistanceSq / scale);
        } else {
            const float zMax = std::max(zb, zc);
            tolerance = zMax > view.nearZ
                            ? 0.0f
                            : std::fabs(zMax * IntersectionJoinDistanceSq * zMax / scale);
        }
        const float dz = zb - zc;
        if (dz * dz > tolerance) return false;
        score = -Dot(DirectionInto(eb, b & 1), DirectionInto(ec, c & 1));
        return true;
    }
};

}  // namespace

float SplitCosine(float strokeSplitAngleDeg) {
    return std::cos(strokeSplitAngleDeg * DegToRad);
}

Point2 DirectionAlongStroke(const EdgeLink& from, StrokeWalk towards, float distance) {
    const DetectedEdge& first = *from.edge;
    if (distance < first.length) return DirectionInto(first, from.end);
    const Point2 origin = PointAt(first, from.end);
    Point2 point = origin;
    float s = 0.0f;
    EdgeLink link = from;
    do {
        const DetectedEdge& edge = *link.edge;
        const Point2 entering = PointAt(edge, link.end);
        const Point2 leaving = PointAt(edge, link.end ^ 1);
        if (s + edge.length >= distance) {
            // t = 0 on a zero-length piece, so nothing divides by zero.
            const float t = edge.length > 0.0f ? (distance - s) / edge.length : 0.0f;
            point = entering + (leaving - entering) * t;
            break;
        }
        s += edge.length;
        point = leaving;
        link = Step(link, towards);
        // A loop whose lengths never reach the distance (NaN) ends where it began.
    } while (link.edge && link.edge != from.edge);
    return UnitOrXAxis(point - origin);
}

void SetStrokeEndDirections(StrokeRecord& chain) {
    if (chain.first.edge != chain.last.edge) {
        const float d = std::min(chain.length * DirectionWindowShare, MinSplitLength);
        chain.startDirection = DirectionAlongStroke(chain.first, StrokeWalk::Next, d);
        chain.endDirection = DirectionAlongStroke(chain.last, StrokeWalk::Previous, d);
    } else {
        chain.startDirection = DirectionInto(*chain.first.edge, chain.first.end);
        chain.endDirection = chain.startDirection * -1.0f;
    }
}

void EmitStroke(std::vector<StrokeRecord>& strokes, StrokeRecord chain, float splitCosine,
                std::vector<CornerEntry>& corners) {
    SetStrokeEndDirections(chain);
    if (!(chain.length >= MinSplitLength)) {
        strokes.push_back(chain);
        return;
    }
    if (chain.closed) {
        const float d = std::min(chain.length * DirectionWindowShare, MinSplitLength);
        float best = splitCosine;
        EdgeLink cut;
        EdgeLink link = chain.first;
        do {
            const Point2 forward = DirectionAlongStroke(link, StrokeWalk::Next, d);
            const Point2 backward =
                DirectionAlongStroke(link.edge->previous, StrokeWalk::Previous, d);
            const float score = -Dot(forward, backward);
            if (score < best) {
                best = score;
                cut = link;
            }
            link = link.edge->next;
        } while (link.edge && link.edge != chain.first.edge);
        if (!cut.edge) {
            strokes.push_back(chain);
            return;
        }
        const EdgeLink before = cut.edge->previous;
        cut.edge->previous = {};
        before.edge->next = {};
        StrokeRecord open = chain;
        open.closed = false;
        open.first = cut;
        open.last = before;
        EmitStroke(strokes, open, splitCosine, corners);
        return;
    }
    corners.clear();
    float a = 0.0f;
    for (EdgeLink link = chain.first; link.edge != chain.last.edge;) {
        a += link.edge->length;
        const EdgeLink after = link.edge->next;
        if (!after.edge) break;
        CornerEntry& corner = corners.emplace_back();
        corner.forward = DirectionAlongStroke(after, StrokeWalk::Next,
                                              std::min(a * DirectionWindowShare, MinSplitLength));
        corner.backward = DirectionAlongStroke(
            after.edge->previous, StrokeWalk::Previous,
            std::min((chain.length - a) * DirectionWindowShare, MinSplitLength));
        corner.score = -Dot(corner.forward, corner.backward);
        link = after;
    }
    SplitStrokeAtCorners(strokes, chain, splitCosine, corners);
}

void ChainObjectEdges(std::vector<StrokeRecord>& strokes, ObjectEdges& edgesByKind,
                      const BrushLinkSettings& brushLinks,
                      const std::array<bool, EdgeKindCount>& kindMask,
                      const ThreadProcessInfo& info) {
    if (info.IsAborted()) return;
    info.SetThreadProgress(0, 1);
    std::vector<DetectedEdge*> edges;
    for (int kind = 0; kind < EdgeKindCount; ++kind) {
        if (!kindMask[static_cast<std::size_t>(kind)]) continue;
        for (DetectedEdge& edge : edgesByKind.edges[static_cast<std::size_t>(kind)])
            edges.push_back(&edge);
    }
    const std::int32_t endpointCount = static_cast<std::int32_t>(edges.size() * 2);
    std::vector<EndpointKey> keys(static_cast<std::size_t>(endpointCount));
    std::vector<Point2> directions(static_cast<std::size_t>(endpointCount));
    std::vector<std::int32_t> kinds(static_cast<std::size_t>(endpointCount));
    for (std::int32_t e = 0; e < endpointCount; ++e) {
        const DetectedEdge& edge = *edges[static_cast<std::size_t>(e / 2)];
        const auto at = static_cast<std::size_t>(e);
        keys[at] = {PointAt(edge, e & 1).x, PointAt(edge, e & 1).y, DepthAt(edge, e & 1)};
        directions[at] = DirectionInto(edge, e & 1);
        kinds[at] = KindIndex(edge.kind);
    }
    EndpointBuckets buckets;
    BucketCoincidentEndpoints(buckets, keys);
    std::vector<std::int32_t> links(static_cast<std::size_t>(endpointCount), LinkOpen);
    std::vector<float> scores(static_cast<std::size_t>(endpointCount), NoScore);
    MatchCoincidentEndpoints(buckets, directions, kinds, scores, links, info);
    if (info.IsAborted()) return;

    const float splitCosine = SplitCosine(brushLinks.strokeSplitAngle);
    std::vector<CornerEntry> corners;
    BuildChains(
        links, [&](std::int32_t i) { return edges[static_cast<std::size_t>(i)]; },
        [&](const StrokeRecord& chain) { EmitStroke(strokes, chain, splitCosine, corners); });
}

void ChainIntersectionEdges(std::vector<StrokeRecord>& strokes, ChunkArray<IntersectionEdge>& edges,
                            const SceneView& view, std::int32_t objectA, std::int32_t objectB,
                            std::vector<float> splitCosines, const ThreadProcessInfo& info) {
    if (info.IsAborted()) return;
    info.SetThreadProgress(0, 1);
    std::vector<IntersectionEdge*> list;
    list.reserve(edges.Size());
    for (IntersectionEdge& edge : edges) {
        if (edge.lineSet < 0 || static_cast<std::size_t>(edge.lineSet) >= splitCosines.size())
            throw std::runtime_error("invalid detection result.");
        list.push_back(&edge);
    }
    const std::int32_t endpointCount = static_cast<std::int32_t>(list.size() * 2);
    std::vector<Point2> positions(static_cast<std::size_t>(endpointCount));
    for (std::int32_t e = 0; e < endpointCount; ++e)
        positions[static_cast<std::size_t>(e)] =
            PointAt(*list[static_cast<std::size_t>(e / 2)], e & 1);
    std::vector<std::int32_t> links(static_cast<std::size_t>(endpointCount), LinkOpen);
    std::vector<float> scores(static_cast<std::size_t>(endpointCount), NoScore);
    EndpointBuckets buckets;
    BuildEndpointGrid(buckets, positions, links, IntersectionGridTolerance);
    MatchEndpoints(buckets, scores, links, endpointCount, info, IntersectionEndsTest{list, view});
    if (info.IsAborted()) return;

    std::vector<CornerEntry> corners;
    BuildChains(
        links, [&](std::int32_t i) -> DetectedEdge* { return list[static_cast<std::size_t>(i)]; },
        [&](StrokeRecord chain) {
            // Lengths summed per side in chain order; the side with more decides which
            // object the chain is drawn as.
            float acc0 = 0.0f;
            float acc1 = 0.0f;
            EdgeLink link = chain.first;
            do {
                auto& edge = static_cast<IntersectionEdge&>(*link.edge);
                (edge.side == 0 ? acc0 : acc1) += edge.length;
                link = edge.next;
            } while (link.edge && link.edge != chain.first.edge);
            chain.length = acc0 + acc1;
            const std::int32_t primary = acc0 > acc1 ? objectA : objectB;
            const std::int32_t other = primary == objectA ? objectB : objectA;
            link = chain.first;
            do {
                auto& edge = static_cast<IntersectionEdge&>(*link.edge);
                if (edge.otherObject >= 0 && edge.otherObject != other) {
                    edge.objectIndex = primary;
                    edge.otherObject = other;
                    std::swap(edge.faceIndex, edge.otherFace);
                }
                link = edge.next;
            } while (link.edge && link.edge != chain.first.edge);
            const auto& firstEdge = static_cast<const IntersectionEdge&>(*chain.first.edge);
            EmitStroke(strokes, chain, splitCosines[static_cast<std::size_t>(firstEdge.lineSet)],
                       corners);
        });
}

}  // namespace Lnt4Lib
