#include "host/shade/illum_params.h"

#include <cwchar>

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
