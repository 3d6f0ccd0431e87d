#pragma once
// The host's text class: MSTR (and TSTR, the same class under its older name), a string of
// MCHAR that owns its characters. It converts to const MCHAR* wherever the host takes text,
// so text passes to and from plug-ins as the host's own class, never as a library string.

#include <string>

#include "host/base/win_types.h"

class WStr {
public:
    WStr() = default;
    // A null pointer gives the empty string.
    WStr(const MCHAR* s) : text(s != nullptr ? s : L"") {}
    WStr(const WStr&) = default;
    WStr& operator=(const WStr&) = default;
    WStr& operator=(const MCHAR* s) {
        text = s != nullptr ? s : L"";
        return *this;
    }

    // The characters, closed by a null; valid until the string changes.
    const MCHAR* data() const { return text.c_str(); }
    operator const MCHAR*() const { return text.c_str(); }
    int Length() const { return static_cast<int>(text.size()); }
    int length() const { return Length(); }
    // Whether the string is empty.
    bool isNull() const { return text.empty(); }

    WStr& operator+=(const WStr& s) {
        text += s.text;
        return *this;
    }
    WStr operator+(const WStr& s) const {
        WStr sum(*this);
        sum += s;
        return sum;
    }
    bool operator==(const WStr& s) const { return text == s.text; }
    bool operator==(const MCHAR* s) const { return text == (s != nullptr ? s : L""); }
    bool operator<(const WStr& s) const { return text < s.text; }

private:
    std::wstring text;
};

typedef WStr MSTR;
typedef WStr TSTR;
