#pragma once
// Version constants of the host SDKs a plug-in can be built against; a library answers
// one of them from LibVersion.

#include "host/base/win_types.h"

constexpr ULONG SdkVersion2015 = 0x42682C00;
constexpr ULONG SdkVersion2016 = 0x46502E00;
constexpr ULONG SdkVersion2017 = 0x4A383000;
constexpr ULONG SdkVersion2018 = 0x4E203200;

// The constant of a host year, 0 for a year the stand-in does not know.
constexpr ULONG SdkVersionForYear(int year) {
    switch (year) {
        case 2015:
            return SdkVersion2015;
        case 2016:
            return SdkVersion2016;
        case 2017:
            return SdkVersion2017;
        case 2018:
            return SdkVersion2018;
        default:
            return 0;
    }
}
