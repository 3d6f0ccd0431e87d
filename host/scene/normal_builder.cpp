#include "host/scene/normal_builder.h"

#include <cstddef>

#include "host/base/matrix3.h"

namespace host {

namespace {

using Index = std::size_t;

Index ToIndex(int i) {
    return static_cast<Index>(i);
}

// The local root of i in a union-find whose roots are the smallest members.
int LocalRoot(std::vector<int>& parent, int i) {
    while (parent[ToIndex(i)] != i) {
        parent[ToIndex(i)] = parent[ToIndex(parent[ToIndex(i)])];
        i = parent[ToIndex(i)];
    }
    return i;
}

// A vertex's unspecified corner with its face's smoothing groups.
struct AtVertex {
    int corner;
    DWORD smooth;
};

struct Scratch {
    std::vector<int> remap;
    std::vector<int> firstAt;
    std::vector<AtVertex> atVertex;
    std::vector<int> fill;
    std::vector<int> leader;
    std::vector<int> local;
};

}  // namespace

void BuildMissingNormals(CornerNormals& c) {
    const Index corners = c.cornerVert.size();
    const int faceCount = static_cast<int>(c.faceStart.size()) - 1;
    const int oldCount = static_cast<int>(c.normals.size());
    c.cornerNormal.resize(corners, -1);
    c.cornerSpecified.resize(corners, 0);

    // Normals of specified corners survive, renumbered in order of first use; the other
    // corners get -1 for now.
    // The work arrays stay with the thread: a mesh evaluated again (every frame) would
    // otherwise pay for fresh pages of all of them each time.
    thread_local Scratch scratch;
    std::vector<int>& remap = scratch.remap;
    remap.assign(c.normals.size(), -1);
    decltype(c.normals) normals;
    std::vector<bool> explicitN;
    for (Index k = 0; k < corners; ++k) {
        const int n = c.cornerNormal[k];
        if (!c.cornerSpecified[k] || n < 0 || n >= oldCount) {
            c.cornerSpecified[k] = 0;
            c.cornerNormal[k] = -1;
            continue;
        }
        if (remap[ToIndex(n)] < 0) {
            remap[ToIndex(n)] = static_cast<int>(normals.size());
            normals.push_back(c.normals[ToIndex(n)]);
            explicitN.push_back(c.explicitNormal.size() > ToIndex(n) &&
                                c.explicitNormal[ToIndex(n)]);
        }
        c.cornerNormal[k] = remap[ToIndex(n)];
    }

    // The unspecified corners of each vertex in corner order, each with its face's
    // smoothing groups, as one flat list (a list per vertex would cost an allocation per
    // vertex of a large mesh).
    auto joins = [&](Index k) {
        const int v = c.cornerVert[k];
        return !c.cornerSpecified[k] && v >= 0 && v < c.numVerts;
    };
    std::vector<int>& firstAt = scratch.firstAt;
    firstAt.assign(ToIndex(c.numVerts) + 1, 0);
    for (Index k = 0; k < corners; ++k)
        if (joins(k)) ++firstAt[ToIndex(c.cornerVert[k]) + 1];
    for (Index v = 0; v < ToIndex(c.numVerts); ++v)
        firstAt[v + 1] += firstAt[v];
    std::vector<AtVertex>& atVertex = scratch.atVertex;
    atVertex.resize(ToIndex(firstAt.back()));
    {
        std::vector<int>& fill = scratch.fill;
        fill.assign(firstAt.begin(), firstAt.end() - 1);
        for (int f = 0; f < faceCount; ++f)
            for (int k = c.faceStart[ToIndex(f)]; k < c.faceStart[ToIndex(f) + 1]; ++k)
                if (joins(ToIndex(k)))
                    atVertex[ToIndex(fill[ToIndex(c.cornerVert[ToIndex(k)])]++)] = {
                        k, c.faceSmooth[ToIndex(f)]};
    }

    // Corners at one vertex join when their faces share a smoothing group; each group's
    // normal is found through its first corner (the leader), which comes first in corner
    // order. leader[k] is k for a corner that joins nothing.
    std::vector<int>& leader = scratch.leader;
    leader.resize(corners);
    for (Index k = 0; k < corners; ++k)
        leader[k] = static_cast<int>(k);
    std::vector<int>& local = scratch.local;
    for (Index v = 0; v < ToIndex(c.numVerts); ++v) {
        const int first = firstAt[v];
        const int count = firstAt[v + 1] - first;
        if (count < 2) continue;
        local.resize(ToIndex(count));
        for (int i = 0; i < count; ++i)
            local[ToIndex(i)] = i;
        const AtVertex* list = atVertex.data() + first;
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if ((list[i].smooth & list[j].smooth) != 0) {
                    const int a = LocalRoot(local, i);
                    const int b = LocalRoot(local, j);
                    if (a < b)
                        local[ToIndex(b)] = a;
                    else
                        local[ToIndex(a)] = b;
                }
        for (int i = 0; i < count; ++i)
            leader[ToIndex(list[i].corner)] = list[LocalRoot(local, i)].corner;
    }
    for (Index k = 0; k < corners; ++k) {
        if (c.cornerSpecified[k]) continue;
        const Index lead = ToIndex(leader[k]);
        if (lead == k) {
            c.cornerNormal[k] = static_cast<int>(normals.size());
            normals.emplace_back();
            explicitN.push_back(false);
        } else {
            c.cornerNormal[k] = c.cornerNormal[lead];
        }
    }

    // Values of the normals that are not explicit: sums of their faces' normals.
    for (Index n = 0; n < normals.size(); ++n)
        if (!explicitN[n]) normals[n] = Point3();
    for (int f = 0; f < faceCount; ++f) {
        const Point3 sum = c.faceNormalSum[ToIndex(f)];
        for (int k = c.faceStart[ToIndex(f)]; k < c.faceStart[ToIndex(f) + 1]; ++k) {
            const Index n = ToIndex(c.cornerNormal[ToIndex(k)]);
            if (!explicitN[n]) normals[n] += sum;
        }
    }
    for (Index n = 0; n < normals.size(); ++n)
        if (!explicitN[n]) normals[n] = Normalize(normals[n]);
    c.normals = std::move(normals);
    c.explicitNormal = std::move(explicitN);
}

}  // namespace host
