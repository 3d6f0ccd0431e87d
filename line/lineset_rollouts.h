#pragma once
// The rollouts of the current line set below the line effect's main rollout: the line set
// rollout (dialog 9104) with the brush and edge children of the shown half, and the
// reduction container (dialog 9005) with the half's reduction switches.

class IParamMap2;
class IRendParams;
class Lnt4Lineset;

// What those rollouts need of the main rollout that places them.
class LinesetRolloutOwner {
public:
    virtual ~LinesetRolloutOwner() = default;
    // 0 visible lines, 1 hidden lines.
    virtual int GetShownHalf() = 0;
    // A tab change: the owner remembers the half and lets every child follow it
    // (UpdateLinesetRolloutHalf).
    virtual void ShowHalf(int half) = 0;
};

struct LinesetRolloutMaps {
    IParamMap2* basic = nullptr;     // block "main", dialog 9104
    IParamMap2* dampRoll = nullptr;  // block "dampRoll", dialog 9005
};

// Makes both rollouts for the line set in the render dialog `ip` (null: the host's own);
// none for a null line set.
LinesetRolloutMaps CreateLinesetRollouts(IRendParams* ip, Lnt4Lineset* lineset,
                                         LinesetRolloutOwner* owner);
// Destroys both with their children and empties the record.
void DestroyLinesetRollouts(LinesetRolloutMaps& maps);
// The children of both rollouts follow the owner's shown half.
void UpdateLinesetRolloutHalf(const LinesetRolloutMaps& maps);
