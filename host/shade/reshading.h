#pragma once
// Interactive reshading: a material stores per-pixel values while the frame is first
// shaded (PreShade) and reads them back when only the lighting changes (PostShade).
// The values travel in a fragment of typed channels, read back in the order written.

#include <vector>

#include "host/base/geom.h"
#include "host/base/win_types.h"

class IllumParams;
class ShadeContext;

// GetInterface(ULONG) id of IReshading.
inline constexpr ULONG IID_IRESHADING = 0xABE00001;

class IReshadeFragment {
public:
    virtual ~IReshadeFragment() = default;
    virtual int NChannels() = 0;
    virtual void AddColorChannel(const Color& c) = 0;
    virtual void AddFloatChannel(float f) = 0;
    virtual void AddIntChannel(int i) = 0;
    // A unit vector (stored exactly here; the host may pack it).
    virtual void AddUnitVecChannel(Point3 v) = 0;
    // Channel i, or zero when i is out of range or of another type.
    virtual Color GetColorChannel(int i) = 0;
    virtual float GetFloatChannel(int i) = 0;
    virtual int GetIntChannel(int i) = 0;
    virtual Point3 GetUnitVecChannel(int i) = 0;
};

class IReshading {
public:
    virtual ~IReshading() = default;
    virtual void PreShade(ShadeContext& /*sc*/, IReshadeFragment* /*frag*/) {}
    // Reads back what PreShade stored, from channel nextTexIndex on, and advances it.
    virtual void PostShade(ShadeContext& /*sc*/, IReshadeFragment* /*frag*/, int& /*nextTexIndex*/,
                           IllumParams* /*ip*/ = nullptr) {}
};

namespace host {
// The host's fragment: a list of typed channels.
class ReshadeFragment : public IReshadeFragment {
public:
    int NChannels() override { return static_cast<int>(channels.size()); }
    void AddColorChannel(const Color& c) override;
    void AddFloatChannel(float f) override;
    void AddIntChannel(int i) override;
    void AddUnitVecChannel(Point3 v) override;
    Color GetColorChannel(int i) override;
    float GetFloatChannel(int i) override;
    int GetIntChannel(int i) override;
    Point3 GetUnitVecChannel(int i) override;

private:
    enum class Kind : int { Color = 0, Float = 1, Int = 2, UnitVec = 3 };
    struct Channel {
        Kind kind = Kind::Float;
        float v[3] = {0.0f, 0.0f, 0.0f};
        int i = 0;
    };
    const Channel* Find(int i, Kind kind) const;
    std::vector<Channel> channels;
};
}  // namespace host
