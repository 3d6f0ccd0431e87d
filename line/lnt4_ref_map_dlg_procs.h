#pragma once
// The reflection/refraction line map's two rollouts: "basic" with its blend mode list,
// and the colour range around the replacement colour.

#include <array>

#include <iparamm2.h>

#include "frame/color_mod_dlg_proc.h"

class Lnt4RefMap;

class Lnt4RefMapBasicDlgProc : public ParamMap2UserDlgProc {
public:
    explicit Lnt4RefMapBasicDlgProc(Lnt4RefMap* map) : map(map) {}

    // Fills the blend mode list on opening; a new selection sets "blendType" in one undo
    // step.
    INT_PTR DlgProc(TimeValue t, IParamMap2* paramMap, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    // Holds the new map and shows its blend mode.
    void SetThing(ReferenceTarget* m) override;

    // Selects the map's "blendType" (time 0) in the list.
    void SelectBlendType();
    Lnt4RefMap* GetMap() const { return map; }

private:
    HWND dialog = nullptr;
    Lnt4RefMap* map;
};

// Edits the map it was made for without holding it, as the map's rollouts close before
// the map goes.
class Lnt4RefMapColorModDlgProc : public ColorModDlgProc {
public:
    explicit Lnt4RefMapColorModDlgProc(Lnt4RefMap* map) : map(map) {}

    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* EditedObject() const override;

    // The replacement colour of the block "basic".
    Color GetBaseColor(TimeValue t) override;
    std::array<float, 3> GetRangeAmounts(TimeValue t) override;
    int GetRangeType(TimeValue t) override;
    void SetRangeType(int type, TimeValue t) override;
    IParamBlock2* GetColorRangeBlock() override;
    const wchar_t* GetIniSection() override;
    IniHandler* GetIniHandler() override;

private:
    Lnt4RefMap* map;
};
