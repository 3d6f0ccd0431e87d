#include "host/shade/illum_params.h"

#include <cwchar>

IllumParams::IllumParams(int nUserOut, const wchar_t** userNames)
    : nUserIllumOut(nUserOut < 0 ? 0 : nUserOut),
      userIllumNames(userNames),
      userIllumOut(static_cast<std::size_t>(nUserIllumOut)) {}

void IllumParams::ClearOutputs() {
    ambIllumOut = diffIllumOut = transIllumOut = selfIllumOut = Color();
    specIllumOut = reflIllumOut = finalC = finalT = Color();
    finalAttenuation = 1.0f;
    diffIllumIntens = 0.0f;
    userIllumOut.assign(static_cast<std::size_t>(nUserIllumOut), Color());
}

void IllumParams::ClearInputs() {
    for (Color& c : channels)
        c = Color();
    hasComponents = 0;
    stdParams = 0;
    finalOpac = 1.0f;
    reflectAmt = 0.0f;
    transmissionAmt = 0.0f;
}

int IllumParams::FindUserIllumName(const wchar_t* name) const {
    if (name == nullptr || userIllumNames == nullptr) return -1;
    for (int i = 0; i < nUserIllumOut; ++i)
        if (userIllumNames[i] != nullptr && std::wcscmp(userIllumNames[i], name) == 0) return i;
    return -1;
}
