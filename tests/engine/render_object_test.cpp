/*
 * Checks the default state of RenderObject, mirror detection from the Z row of normalToCamera, and
 * the per-edge bits of RenderFaceFlag.
 */
#include "engine/render_object.h"

#include <gtest/gtest.h>

#include <limits>

namespace Lnt4Lib {
namespace {

TEST(RenderObject, ConstructionIsEmptyWithIdentityTransforms) {
    const RenderObject object;
    EXPECT_TRUE(object.vertices.empty());
    EXPECT_TRUE(object.faces.empty());
    EXPECT_TRUE(object.mapChannels.empty());
    EXPECT_EQ(object.objectToCamera, IdentityMatrix);
    EXPECT_EQ(object.cameraToObject, IdentityMatrix);
    EXPECT_TRUE(object.objectBox.IsEmpty());
    EXPECT_FALSE(object.hidden);
    // Construction alone attaches no info.
    EXPECT_EQ(object.GetInfo(), nullptr);
}

TEST(RenderObject, MirroredByTheSignOfTheNormalTransform) {
    struct Case {
        const char* name;
        Point3 z;
        bool mirrored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A plain z < 0 test would miss the NaN case, and a z <= 0 test would flag the flat one; the
    // expected values need neither.
    for (const Case& c : {Case{"identity", {0, 0, 1}, false}, Case{"flipped z", {0, 0, -1}, true},
                          Case{"flat", {0, 0, 0}, false}, Case{"NaN", {0, 0, nan}, true}}) {
        SCOPED_TRACE(c.name);
        RenderObject object;
        object.normalToCamera.Z = c.z;
        EXPECT_EQ(IsMirrored(object), c.mirrored);
    }
}

TEST(RenderFaceFlag, EdgeBits) {
    // The values fit one bit per edge: visible bits start at 2 and selected bits at 16, each
    // shifted left by the edge index.
    EXPECT_EQ(RenderFaceFlag::EdgeVisible(0), 2u);
    EXPECT_EQ(RenderFaceFlag::EdgeVisible(2), 8u);
    EXPECT_EQ(RenderFaceFlag::EdgeSelected(0), 16u);
    EXPECT_EQ(RenderFaceFlag::EdgeSelected(2), 64u);
}

}  // namespace
}  // namespace Lnt4Lib
