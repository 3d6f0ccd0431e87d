#pragma once
// A host with one new toon material, held as a scene holds it: through a registered
// reference, so releasing it at the end ends it and everything it made.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frame/module_seams.h"
#include "host/pb2/iparam_block2.h"
#include "host/ref/hold.h"
#include "host/ref/single_ref_maker.h"
#include "host/testkit/host_fixture.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_zone.h"

namespace material_test {

class ToonMtlFixture : public host::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        mtl = New();
    }
    void TearDown() override {
        held.clear();
        host::ClearUndo();
        HostFixture::TearDown();
    }
    // Held as a scene would hold it, by a maker of its own.
    template <typename T>
    T* Hold(T* target) {
        held.push_back(std::make_unique<SingleRefMaker>());
        held.back()->SetRef(target);
        return target;
    }
    Lnt4Mtl* New(BOOL loading = FALSE) {
        return Hold(static_cast<Lnt4Mtl*>(GetLnt4MtlDesc()->Create(loading)));
    }
    // A zone nothing holds yet.
    static Lnt4Zone* NewZone(float min, float max) {
        auto* zone = static_cast<Lnt4Zone*>(GetLnt4ZoneDesc()->Create(FALSE));
        zone->SetPosMin(min);
        zone->SetPosMax(max);
        return zone;
    }
    IParamBlock2* Basic() { return mtl->GetParamBlock(0); }

    std::vector<std::unique_ptr<SingleRefMaker>> held;
    Lnt4Mtl* mtl = nullptr;
};

}  // namespace material_test
