#include "host/base/nearest_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NearestName, OffersTheKnownNameATypoMostLikelyMeant) {
    const std::vector<std::string> known = {"objects",
                                            "camera",
                                            "lights",
                                            "effects",
                                            "materials",
                                            "renderElements",
                                            "edgeOutlineVisible",
                                            "size"};
    struct Case {
        const char* typed;
        const char* offered;
    };
    for (const Case& c : {Case{"objets", "objects"}, Case{"Camra", "camera"},
                          Case{"renderelement", "renderElements"},
                          Case{"edgeOutlineVisble", "edgeOutlineVisible"}, Case{"sze", "size"},
                          // Too far from every name to be a typo of one.
                          Case{"zz", ""}, Case{"background", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(host::NearestName(c.typed, known), c.offered);
    }
    EXPECT_EQ(host::DidYouMean("ligths", known), " (did you mean \"lights\"?)");
    EXPECT_EQ(host::DidYouMean("ligths", {}), "");
}

}  // namespace
