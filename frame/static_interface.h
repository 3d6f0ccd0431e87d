#pragma once
// The plug-in's static scripting interface. Its functions arrive with the brush editor;
// until then it only carries its identity, so scripts and the host can find it.

#include "host/pb2/function_publishing.h"

inline constexpr Interface_ID LNT4_STATIC_INTERFACE_ID(0x420B13DC, 0x743D40D3);

class Lnt4StaticInterface : public FPStaticInterface {
public:
    Lnt4StaticInterface();
};

Lnt4StaticInterface* GetLnt4StaticInterface();
