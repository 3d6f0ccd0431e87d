#include "host/core/language.h"

#include <gtest/gtest.h>

namespace {

TEST(HostLanguage, DefaultsToEnglishAndIsSettable) {
    EXPECT_EQ(MaxSDK::Util::GetLanguageID(), 1033);
    host::SetHostLanguage(1041);
    EXPECT_EQ(MaxSDK::Util::GetLanguageID(), 1041);
    host::SetHostLanguage(1033);
}

}  // namespace
