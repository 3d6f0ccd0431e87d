#include "host/scene/normal_builder.h"

#include <numeric>

#include "host/base/matrix3.h"

namespace host {

namespace {

int FindRoot(std::vector<int>& parent, int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
        parent[static_cast<std::size_t>(i)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        i = parent[static_cast<std::size_t>(i)];
    }
    return i;
}

}  // namespace

void BuildMissingNormals(CornerNormals& c) {
    const std::size_t corners = c.cornerVert.size();
    const int faceCount = static_cast<int>(c.faceStart.size()) - 1;
    c.cornerNormal.resize(corners, -1);
    c.cornerSpecified.resize(corners, false);
    std::vector<int> faceOf(corners, 0);
    for (int f = 0; f < faceCount; ++f)
        for (int k = c.faceStart[static_cast<std::size_t>(f)];
             k < c.faceStart[static_cast<std::size_t>(f) + 1]; ++k)
            faceOf[static_cast<std::size_t>(k)] = f;

    // Normals of specified corners survive, renumbered in order of first use.
    std::vector<int> remap(c.normals.size(), -1);
    std::vector<Point3> normals;
    std::vector<bool> explicitN;
    for (std::size_t k = 0; k < corners; ++k) {
        int n = c.cornerNormal[k];
        if (!c.cornerSpecified[k] || n < 0 || n >= static_cast<int>(c.normals.size())) {
            c.cornerSpecified[k] =
                c.cornerSpecified[k] && n >= 0 && n < static_cast<int>(c.normals.size());
            continue;
        }
        if (remap[static_cast<std::size_t>(n)] < 0) {
            remap[static_cast<std::size_t>(n)] = static_cast<int>(normals.size());
            normals.push_back(c.normals[static_cast<std::size_t>(n)]);
            explicitN.push_back(c.explicitNormal.size() > static_cast<std::size_t>(n) &&
                                c.explicitNormal[static_cast<std::size_t>(n)]);
        }
        c.cornerNormal[k] = remap[static_cast<std::size_t>(n)];
    }

    // Unspecified corners at one vertex join when their faces share a smoothing group.
    std::vector<int> parent(corners);
    std::iota(parent.begin(), parent.end(), 0);
    // The unspecified corners of each vertex in corner order, as one flat list (a list per
    // vertex would cost an allocation per vertex of a large mesh).
    auto joins = [&](std::size_t k) {
        const int v = c.cornerVert[k];
        return !c.cornerSpecified[k] && v >= 0 && v < c.numVerts;
    };
    std::vector<int> firstAt(static_cast<std::size_t>(c.numVerts) + 1, 0);
    for (std::size_t k = 0; k < corners; ++k)
        if (joins(k)) ++firstAt[static_cast<std::size_t>(c.cornerVert[k]) + 1];
    for (std::size_t v = 0; v < static_cast<std::size_t>(c.numVerts); ++v)
        firstAt[v + 1] += firstAt[v];
    std::vector<int> atVertex(static_cast<std::size_t>(firstAt.back()));
    {
        std::vector<int> fill(firstAt.begin(), firstAt.end() - 1);
        for (std::size_t k = 0; k < corners; ++k)
            if (joins(k))
                atVertex[static_cast<std::size_t>(
                    fill[static_cast<std::size_t>(c.cornerVert[k])]++)] = static_cast<int>(k);
    }
    for (std::size_t v = 0; v < static_cast<std::size_t>(c.numVerts); ++v)
        for (int i = firstAt[v]; i < firstAt[v + 1]; ++i)
            for (int j = i + 1; j < firstAt[v + 1]; ++j) {
                const int ci = atVertex[static_cast<std::size_t>(i)];
                const int cj = atVertex[static_cast<std::size_t>(j)];
                DWORD a =
                    c.faceSmooth[static_cast<std::size_t>(faceOf[static_cast<std::size_t>(ci)])];
                DWORD b =
                    c.faceSmooth[static_cast<std::size_t>(faceOf[static_cast<std::size_t>(cj)])];
                if ((a & b) != 0)
                    parent[static_cast<std::size_t>(FindRoot(parent, ci))] = FindRoot(parent, cj);
            }
    std::vector<int> groupNormal(corners, -1);
    for (std::size_t k = 0; k < corners; ++k) {
        if (c.cornerSpecified[k]) continue;
        int root = FindRoot(parent, static_cast<int>(k));
        if (groupNormal[static_cast<std::size_t>(root)] < 0) {
            groupNormal[static_cast<std::size_t>(root)] = static_cast<int>(normals.size());
            normals.emplace_back();
            explicitN.push_back(false);
        }
        c.cornerNormal[k] = groupNormal[static_cast<std::size_t>(root)];
    }

    // Values of the normals that are not explicit.
    std::vector<Point3> sums(normals.size());
    for (std::size_t k = 0; k < corners; ++k)
        sums[static_cast<std::size_t>(c.cornerNormal[k])] +=
            c.faceNormalSum[static_cast<std::size_t>(faceOf[k])];
    for (std::size_t n = 0; n < normals.size(); ++n)
        if (!explicitN[n]) normals[n] = Normalize(sums[n]);
    c.normals = std::move(normals);
    c.explicitNormal = std::move(explicitN);
}

}  // namespace host
