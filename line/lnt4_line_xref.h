#pragma once
// The external line reference effect: it stands in the scene's effect list for a line merge
// helper that arrived with externally referenced content (a scene, an object or a
// container), holds that helper's line effects and renders them at its own place.

#include <span>
#include <string>

#include <render.h>
#include <tab.h>

#include "frame/lnt4_block_object_of.h"
#include "frame/lnt4_class_desc.h"
#include "frame/reference_holder.h"

class INode;
class Lnt4HelperLineMerge;
class Lnt4Line;
class ParamBlockDesc2;

class CDescLnt4LineXref : public Lnt4ClassDesc {
public:
    CDescLnt4LineXref();
    void* Create(BOOL loading) override;
};

// Parameters of the "main" block; ids and names are stored with scenes.
enum : ParamID {
    linexref_assetIdString = 0,
    linexref_helper = 1,
};

struct Lnt4LineXrefRefsDef {
    static constexpr int MainBlockRef = 0;
};

class Lnt4LineXref : public Lnt4BlockObjectOf<Effect>, public Lnt4LineXrefRefsDef {
public:
    Lnt4LineXref();
    ~Lnt4LineXref() override;

    const MCHAR* GetName() override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    void Apply(TimeValue t, Bitmap* bm, RenderGlobalContext* gc, CheckAbortCallback* cb) override;
    EffectParamDlg* CreateParamDialog(IRendParams* ip) override;

    // The line effects of the helper, in its reference order; empty entries are skipped.
    virtual Tab<Lnt4Line*> GetLineEffects();
    // Not saved: rebuilt whenever the external content arrives.
    ReferenceHolder<Lnt4Line>& XrefLines() { return xrefLines; }

private:
    ReferenceHolder<Lnt4Line> xrefLines;
};

// Which helpers GetLineMergeHelper answers.
enum class HelperState { External, Local };

// The line merge helper on the node (under external-reference wrappers) when its state is
// the wanted one; the asset id of its external source into `assetId` when given.
Lnt4HelperLineMerge* GetLineMergeHelper(INode* node, std::wstring* assetId, HelperState wanted);
// The external helper of the effect's "helper" node, or null.
Lnt4HelperLineMerge* GetXrefHelper(Lnt4LineXref* effect);
// A copy of the effect's line effects, in order, empty entries included.
Tab<Lnt4Line*> GetXrefLines(Lnt4LineXref* effect);
// Makes or refreshes the reference effect of an external helper on the node.
void AddXrefEffectForHelper(INode* node);
// Takes the effect out of the scene when its helper is no longer external, handing its line
// effects to the now local helper for an ordinary merge.
void CorrectSystemEffect(Lnt4LineXref* effect);
// Has every line effect the reference holds drop its engine object.
void ReleaseXrefLineEffects(Lnt4LineXref* xref);

// Its parameter-block descriptors in block order, bound to the class descriptor when the
// library initialises.
std::span<ParamBlockDesc2* const> GetLnt4LineXrefBlockDescs();
