#pragma once
// A line effect over the host's demo scene, as the render tests draw it: one line set
// with the demo's three objects.

#include "frame/module_seams.h"
#include "host/base/tab.h"
#include "host/core/interface.h"
#include "host/scene/demo_scene.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"

namespace demolines {

struct DemoLineEffect {
    Lnt4Line* line = nullptr;        // held by the scene's effect list
    Lnt4Lineset* lineset = nullptr;  // held by the effect's "linesets"
};

inline DemoLineEffect AddDemoLineEffect(const host::DemoScene& demo) {
    DemoLineEffect added;
    added.line = static_cast<Lnt4Line*>(GetLnt4LineDesc()->Create(FALSE));
    GetCOREInterface()->AddEffect(added.line);
    added.lineset = static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE));
    Tab<ReferenceTarget*> linesets;
    ReferenceTarget* entry = added.lineset;
    linesets.Append(1, &entry);
    added.line->SetLinesets(linesets);
    Tab<INode*> nodes;
    for (INode* node : std::initializer_list<INode*>{demo.sphere, demo.box, demo.twoMaterials})
        nodes.Append(1, &node);
    added.lineset->AddObjects(nodes);
    return added;
}

}  // namespace demolines
