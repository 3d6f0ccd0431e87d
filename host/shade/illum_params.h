#pragma once
// What a shader reads and writes for one shading point: the material's channel colours
// (one per texture channel), which standard parameters the shader has, how the host's
// standard channel ids map to its channels, and the lighting outputs.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "host/base/geom.h"
#include "host/base/win_types.h"

class Mtl;
class Shader;

// Texture channels a shader can have.
inline constexpr int STD2_NMAX_TEXMAPS = 24;
// The host's standard channel ids (StdIDToChannel): ambient 0 ... displacement 11.
inline constexpr int N_ID_CHANNELS = 12;
inline constexpr int ID_AM = 0;
inline constexpr int ID_DI = 1;
inline constexpr int ID_SP = 2;
inline constexpr int ID_SH = 3;
inline constexpr int ID_SS = 4;
inline constexpr int ID_SI = 5;
inline constexpr int ID_OP = 6;
inline constexpr int ID_FI = 7;
inline constexpr int ID_BU = 8;
inline constexpr int ID_RL = 9;
inline constexpr int ID_RR = 10;
inline constexpr int ID_DP = 11;

// Component flags (hasComponents).
inline constexpr ULONG HAS_BUMPS = 0x01;
inline constexpr ULONG HAS_REFLECT = 0x02;
inline constexpr ULONG HAS_REFRACT = 0x04;
inline constexpr ULONG HAS_OPACITY = 0x08;
inline constexpr ULONG HAS_REFLECT_MAP = 0x10;
inline constexpr ULONG HAS_REFRACT_MAP = 0x20;
inline constexpr ULONG HAS_MATTE_MTL = 0x40;

class IllumParams {
public:
    Shader* pShader = nullptr;
    Mtl* pMtl = nullptr;
    ULONG stdParams = 0;                  // the shader's standard-parameter mask
    const int* stdIDToChannel = nullptr;  // N_ID_CHANNELS entries, -1 for none
    ULONG hasComponents = 0;
    Color channels[STD2_NMAX_TEXMAPS];

    Point3 N;  // normal the lighting uses, camera space
    Point3 V;  // view vector
    float finalOpac = 1.0f;
    float finalAttenuation = 1.0f;
    float diffIllumIntens = 0.0f;  // mean of the diffuse output before the colour
    float reflectAmt = 0.0f;
    float transmissionAmt = 0.0f;

    Color ambIllumOut;
    Color diffIllumOut;
    Color transIllumOut;
    Color selfIllumOut;
    Color specIllumOut;
    Color reflIllumOut;
    Color finalC;
    Color finalT;

    // Shader-specific outputs beyond the standard ones.
    int nUserIllumOut = 0;
    const wchar_t** userIllumNames = nullptr;  // nUserIllumOut names, owned by the shader
    std::vector<Color> userIllumOut;

    // Inline with ClearOutputs: a shader makes and clears one for every sample.
    explicit IllumParams(int nUserOut = 0, const wchar_t** userNames = nullptr)
        : nUserIllumOut(nUserOut < 0 ? 0 : nUserOut), userIllumNames(userNames) {
        if (nUserIllumOut > 0) userIllumOut.resize(static_cast<std::size_t>(nUserIllumOut));
    }
    IllumParams(const IllumParams&) = default;
    IllumParams& operator=(const IllumParams&) = default;

    // Every lighting output (and the user outputs) to black, attenuation to 1 and the
    // diffuse intensity to 0.
    void ClearOutputs() {
        ambIllumOut = diffIllumOut = transIllumOut = selfIllumOut = Color();
        specIllumOut = reflIllumOut = finalC = finalT = Color();
        finalAttenuation = 1.0f;
        diffIllumIntens = 0.0f;
        const auto count = static_cast<std::size_t>(nUserIllumOut);
        if (userIllumOut.size() == count)
            std::fill(userIllumOut.begin(), userIllumOut.end(), Color());
        else
            userIllumOut.assign(count, Color());
    }
    // Channels, components and the mask cleared; outputs left.
    void ClearInputs();
    // Index of the user output with that name, or -1.
    int FindUserIllumName(const wchar_t* name) const;
};
