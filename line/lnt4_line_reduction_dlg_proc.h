#pragma once
// The rollout of a reduction settings map in its floating editor (dialog 9121): start and
// end distances, the "Refer Object" switch with its pick button, and the reduction curve.
// It has no preset controls, so copy, paste, presets and Make Default do nothing.

#include <vector>

#include "frame/curve_cap_dlg_proc.h"

class Lnt4LineReduction;

class Lnt4LineReductionDlgProc : public CurveCapDlgProc {
public:
    static constexpr int ReferObjectCheckId = 1149;
    static constexpr int PickButtonId = 1150;

    explicit Lnt4LineReductionDlgProc(Lnt4LineReduction* reduction);

    // Shows the map as the base does, without holding it.
    void SetThing(ReferenceTarget* m) override;
    ReferenceTarget* EditedObject() const override;
    // The curve, then the pick button's enable state.
    void Update(TimeValue t) override;
    // The pick button is enabled exactly while "objectEnable" is on at t.
    void UpdateEnableState(TimeValue t);

    bool IsCurveEnabled(TimeValue /*t*/) override { return true; }
    int GetCopyKind() override { return 0; }
    std::vector<int> GetPasteKinds() override { return {}; }
    int GetCurveRefIndex() override;
    const wchar_t* GetCurveIniKey() override { return nullptr; }
    int GetBlockRefIndex() override;
    const wchar_t* GetIniSection() override { return nullptr; }
    IniHandler* GetIniHandler() override { return nullptr; }

    Lnt4LineReduction* GetReduction() const { return reduction; }

private:
    // Not held: the map destroys its editors, and with them this rollout, before it goes.
    Lnt4LineReduction* reduction;
};
