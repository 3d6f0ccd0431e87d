#pragma once
// The plug-in's static scripting interface: scripts open the floating editor of a brush
// settings map and ask which user-interface language the plug-in runs in.

#include <ifnpub.h>

class ReferenceTarget;

inline constexpr Interface_ID LNT4_STATIC_INTERFACE_ID(0x420B13DC, 0x743D40D3);

// Scripts bind by name, the dispatch by id; the ids are not consecutive.
enum : FunctionID {
    lnt4static_openBrushSettings = 0,
    lnt4static_getLangID = 3,
};

class Lnt4StaticInterface : public FPStaticInterface {
public:
    DECLARE_DESCRIPTOR(Lnt4StaticInterface)

    // Opens (or focuses) the floating editor with the brush settings map as its root and
    // content; false, opening nothing, for null or any object that is not one.
    bool openBrushSettings(ReferenceTarget* brush);
    // The plug-in's user-interface language id, such as 1033 or 1041.
    int getLangID();

    // The host checks the arguments against the description before it dispatches.
    BEGIN_FUNCTION_MAP
    FN_1(lnt4static_openBrushSettings, TYPE_BOOL, openBrushSettings, TYPE_REFTARG)
    FN_0(lnt4static_getLangID, TYPE_INT, getLangID)
    END_FUNCTION_MAP

    // Itself for the function-publishing interface id; nothing for any other.
    BaseInterface* GetInterface(Interface_ID id) override;
};

Lnt4StaticInterface* GetLnt4StaticInterface();
