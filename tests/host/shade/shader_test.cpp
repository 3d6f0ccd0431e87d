#include "host/shade/shader.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "host/shade/atmospheric.h"
#include "host/shade/illum_params.h"
#include "host/shade/material_viewport_shading.h"
#include "host/shade/parameter_translator.h"
#include "host/shade/reshading.h"
#include "tests/host/shade/test_shade_context.h"

namespace {

using shade_test::TestShadeContext;

TEST(IllumParams, ClearOutputsResetsEveryOutputAndKeepsInputs) {
    const wchar_t* names[] = {L"rim", L"toon"};
    IllumParams ip(2, names);
    ASSERT_EQ(ip.userIllumOut.size(), 2u);
    ip.channels[9] = Color(1.0f, 1.0f, 1.0f);
    ip.ambIllumOut = ip.diffIllumOut = ip.specIllumOut = Color(1.0f, 1.0f, 1.0f);
    ip.transIllumOut = ip.reflIllumOut = ip.selfIllumOut = Color(1.0f, 1.0f, 1.0f);
    ip.userIllumOut[1] = Color(1.0f, 1.0f, 1.0f);
    ip.finalAttenuation = 0.5f;
    ip.diffIllumIntens = 0.5f;
    ip.ClearOutputs();
    for (const Color* c : {&ip.ambIllumOut, &ip.diffIllumOut, &ip.specIllumOut, &ip.transIllumOut,
                           &ip.reflIllumOut, &ip.selfIllumOut, &ip.userIllumOut[1]})
        EXPECT_EQ(*c, Color());
    EXPECT_EQ(ip.finalAttenuation, 1.0f);
    EXPECT_EQ(ip.diffIllumIntens, 0.0f);
    EXPECT_EQ(ip.channels[9], Color(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(ip.FindUserIllumName(L"toon"), 1);
    EXPECT_EQ(ip.FindUserIllumName(L"none"), -1);
    ip.ClearInputs();
    EXPECT_EQ(ip.channels[9], Color());
}

TEST(IllumParams, ClearOutputsGivesBackTheDeclaredUserOutputs) {
    const wchar_t* names[] = {L"rim", L"toon"};
    struct Case {
        const char* name;
        int declared;
        std::size_t heldBefore;
    };
    for (const Case& c : {Case{"as made", 2, 2}, Case{"grown", 2, 3}, Case{"emptied", 2, 0},
                          Case{"none", 0, 1}, Case{"negative", -3, 0}}) {
        SCOPED_TRACE(c.name);
        IllumParams ip(c.declared, names);
        ip.userIllumOut.assign(c.heldBefore, Color(1.0f, 1.0f, 1.0f));
        ip.ClearOutputs();
        EXPECT_EQ(ip.userIllumOut, std::vector<Color>(ip.userIllumOut.size(), Color()));
        EXPECT_EQ(ip.userIllumOut.size(), static_cast<std::size_t>(std::max(c.declared, 0)));
    }
}

TEST(Shader, HostDefaultsCombineAndShadeReflectionAndTransmission) {
    Shader shader;
    TestShadeContext sc;
    IllumParams ip;
    EXPECT_EQ(shader.SuperClassID(), SHADER_CLASS_ID);
    EXPECT_EQ(shader.StdIDToChannel(ID_DI), -1);

    ip.reflectAmt = 0.5f;
    ip.transmissionAmt = 0.25f;
    Color map(1.0f, 0.5f, 0.0f);
    shader.ShadeReflection(sc, ip, map);
    shader.ShadeTransmission(sc, ip, map, 0.5f);
    EXPECT_EQ(ip.reflIllumOut, Color(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(ip.transIllumOut, Color(0.125f, 0.0625f, 0.0f));

    ip.ambIllumOut = Color(0.125f, 0.0f, 0.0f);
    ip.diffIllumOut = Color(0.0f, 0.5f, 0.0f);
    shader.CombineComponents(sc, ip);
    EXPECT_EQ(ip.finalC, Color(0.75f, 0.8125f, 0.0f));
}

TEST(ReshadeFragment, ChannelsReadBackInOrderAndByType) {
    host::ReshadeFragment frag;
    frag.AddUnitVecChannel(Point3(0.0f, 1.0f, 0.0f));
    frag.AddFloatChannel(0.5f);
    frag.AddColorChannel(Color(1.0f, 0.0f, 0.5f));
    EXPECT_EQ(frag.NChannels(), 3);
    EXPECT_EQ(frag.GetUnitVecChannel(0), Point3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(frag.GetFloatChannel(1), 0.5f);
    EXPECT_EQ(frag.GetColorChannel(2), Color(1.0f, 0.0f, 0.5f));
    // Wrong type or index reads as zero.
    EXPECT_EQ(frag.GetFloatChannel(0), 0.0f);
    EXPECT_EQ(frag.GetUnitVecChannel(3), Point3());
    EXPECT_EQ(frag.GetIntChannel(-1), 0);
}

}  // namespace
