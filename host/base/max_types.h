#pragma once
// Core value types of the host: time, class identities and validity intervals.

#include <cstdint>

#include "host/base/win_types.h"

using TimeValue = int;  // ticks of 1/4800 s

constexpr TimeValue TIME_TICKSPERSEC = 4800;

constexpr TimeValue TIME_NegInfinity = INT32_MIN;
constexpr TimeValue TIME_PosInfinity = INT32_MAX;

using SClass_ID = ULONG;

class Class_ID {
public:
    constexpr Class_ID() = default;
    constexpr Class_ID(ULONG aa, ULONG bb) : a(aa), b(bb) {}
    constexpr ULONG PartA() const { return a; }
    constexpr ULONG PartB() const { return b; }
    constexpr bool operator==(const Class_ID&) const = default;
    constexpr bool operator<(const Class_ID& o) const { return a < o.a || (a == o.a && b < o.b); }

private:
    ULONG a = 0;
    ULONG b = 0;
};

class Interface_ID {
public:
    constexpr Interface_ID() = default;
    constexpr Interface_ID(ULONG aa, ULONG bb) : a(aa), b(bb) {}
    // Not const, unlike Class_ID's: a const Interface_ID is read through a copy.
    constexpr ULONG PartA() { return a; }
    constexpr ULONG PartB() { return b; }
    constexpr bool operator==(const Interface_ID&) const = default;

private:
    ULONG a = 0;
    ULONG b = 0;
};

// A closed range of times. NEVER (both ends at the most negative time) is distinct
// from an interval made empty by an intersection.
class Interval {
public:
    constexpr Interval() = default;  // empty
    constexpr Interval(TimeValue s, TimeValue e) : start(s), end(e) {}

    constexpr TimeValue Start() const { return start; }
    constexpr TimeValue End() const { return end; }
    constexpr void Set(TimeValue s, TimeValue e) { start = s, end = e; }
    constexpr void SetEmpty() { start = TIME_NegInfinity + 1, end = TIME_NegInfinity; }
    constexpr bool Empty() const { return end < start; }
    constexpr int InInterval(const TimeValue t) const { return start <= t && t <= end ? 1 : 0; }
    constexpr bool operator==(const Interval&) const = default;
    // Intersection, the host's "narrow the validity".
    Interval& operator&=(const Interval& o);
    Interval operator&(const Interval& o) const {
        Interval r = *this;
        return r &= o;
    }

private:
    TimeValue start = TIME_NegInfinity + 1;
    TimeValue end = TIME_NegInfinity;
};

inline constexpr Interval FOREVER{TIME_NegInfinity, TIME_PosInfinity};
inline constexpr Interval NEVER{TIME_NegInfinity, TIME_NegInfinity};
