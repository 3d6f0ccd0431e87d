/*
 * Tests how ParseLinesetRequest reads a line set request written as "key=value" entries split by
 * ";". A good request gives a LinesetRequest; a bad one gives a false result and puts the reason
 * in the error string. The cases cover the keys, which objects a line set takes, the edge kind
 * words and the mistakes that are refused.
 */
#include "lintra-host/lineset_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lintrahost::LinesetRequest;
using lintrahost::ParseLinesetRequest;
using Names = std::vector<std::wstring>;

TEST(LinesetRequest, ReadsEveryKey) {
    std::string error;
    // Spaces around keys and names are trimmed but spaces inside a name are kept, and a trailing
    // ";" is accepted. Short edge words map to full names: outline becomes edgeOutline.
    auto request = ParseLinesetRequest(
        " name=Front lines ; objects=Box01, Sphere 01;mtls=Mat1;visible=outline,object,isect;"
        "hidden=outline;",
        error);
    ASSERT_TRUE(request) << error;
    EXPECT_EQ(request->name, L"Front lines");
    EXPECT_FALSE(request->everyObject);
    EXPECT_EQ(request->objects, (Names{L"Box01", L"Sphere 01"}));
    EXPECT_EQ(request->mtls, (Names{L"Mat1"}));
    EXPECT_EQ(request->visible, (Names{L"edgeOutline", L"edgeObject", L"edgeIsect"}));
    EXPECT_EQ(request->hidden, (Names{L"edgeOutline"}));
}

TEST(LinesetRequest, WhichObjectsALinesetTakes) {
    struct Case {
        const char* text;
        bool everyObject;
        Names objects;
        Names mtls;
    };
    // With no objects key, everyObject is true unless mtls is given. So "visible=all" takes every
    // object, while "mtls=M" takes only M's objects. objects=* also sets everyObject and leaves
    // objects empty.
    for (const Case& c : {
             Case{"visible=all", true, {}, {}},
             Case{"objects=*", true, {}, {}},
             Case{"objects=*;mtls=M", true, {}, {L"M"}},
             Case{"mtls=M", false, {}, {L"M"}},  // the material's objects only
             Case{"objects=A", false, {L"A"}, {}},
         }) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto request = ParseLinesetRequest(c.text, error);
        ASSERT_TRUE(request) << error;
        EXPECT_EQ(request->everyObject, c.everyObject);
        EXPECT_EQ(request->objects, c.objects);
        EXPECT_EQ(request->mtls, c.mtls);
    }
}

TEST(LinesetRequest, EdgeKindWordsAllAndNone) {
    std::string error;
    // "all" expands to every entry of EdgeKindNames and "none" gives an empty list. A missing key
    // leaves the optional unset, which keeps the line set's defaults.
    auto request = ParseLinesetRequest("visible=none;hidden=all", error);
    ASSERT_TRUE(request) << error;
    EXPECT_EQ(request->visible, Names{});
    ASSERT_TRUE(request->hidden);
    EXPECT_EQ(request->hidden->size(), lintrahost::EdgeKindNames().size());
    auto defaults = ParseLinesetRequest("objects=A", error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->visible) << "no key keeps the line set's defaults";
    EXPECT_FALSE(defaults->hidden);
}

TEST(LinesetRequest, MistakesAreRefusedWithTheirReason) {
    struct Case {
        const char* text;
        const char* inError;
    };
    for (const Case& c : {
             // Edge words are case sensitive, and "all" and "none" count only when they stand
             // alone. So "all,outline" reports "all" as an unknown edge kind.
             Case{"visible=outline,edges", "unknown edge kind \"edges\""},
             Case{"hidden=Outline", "unknown edge kind \"Outline\""},
             Case{"colour=red", "unknown key \"colour\""},
             Case{"objects=A;objects=B", "objects is given twice"},
             Case{"objects=A,,B", "empty name"},
             Case{"objects=", "empty name"},
             Case{"objects=*,A", "objects=* stands alone"},
             Case{"mtls=*", "not *"},
             Case{"objects", "not key=value"},
             Case{"visible=all,outline", "unknown edge kind \"all\""},
             Case{"", "at least one key=value"},
             Case{" ; ", "an empty entry"},
             Case{"objects=A;;mtls=M", "an empty entry"},
             Case{"name= ", "name takes the line set's name"},
             Case{"visible=wire,outline,wire", "wire is given twice in visible"},
         }) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseLinesetRequest(c.text, error));
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

}  // namespace
