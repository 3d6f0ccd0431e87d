#pragma once
// The rollouts of the current line set below the line effect's main rollout: the line set
// rollout (dialog 9104) with the brush and edge children of the shown half, and the
// reduction container (dialog 9005) with the half's reduction switches.

#include <iparamb2.h>

#include "engine/half.h"

class IParamBlock2;
class IParamMap2;
class IRendParams;
class Lnt4Lineset;
class ReferenceTarget;

// What those rollouts need of the main rollout that places them.
class LinesetRolloutOwner {
public:
    virtual ~LinesetRolloutOwner() = default;
    virtual Lnt4Lib::Half GetShownHalf() = 0;
    // A tab change: the owner remembers the half and lets every child follow it
    // (UpdateLinesetRolloutHalf).
    virtual void ShowHalf(Lnt4Lib::Half half) = 0;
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

// Hooks of the line set: the open rollouts that show it follow its changes.
// Reference i was set: the brush child (main brush), or the slot button (specific brush,
// reduction) that shows it, when the rollouts show the half it belongs to.
void RefreshLinesetRolloutsOfReference(Lnt4Lineset* lineset, int refIndex);
// One parameter of an edge block changed (-1: all): the edge child showing the block
// refreshes that control and its enable states at once.
void RefreshLinesetEdgeRollout(Lnt4Lineset* lineset, IParamBlock2* edgeBlock, ParamID changed);
// A sub-object was renamed: every slot button showing it.
void RefreshLinesetSlotsShowing(Lnt4Lineset* lineset, ReferenceTarget* target);
// The line set is going: rollouts still open on it show nothing of it any more.
void ForgetLinesetInRollouts(Lnt4Lineset* lineset);
// The brush form the line set rollout embeds, or null.
IParamMap2* FindLinesetBrushRolloutMap(Lnt4Lineset* lineset);
