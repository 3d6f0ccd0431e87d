#pragma once
// The checker map: two colours in a 2 x 2 pattern per texture tile, through a standard
// coordinates generator (reference 0). Bump mapping gets its slope from the
// generator's derivative of the mono value.

#include <string>

#include "host/base/geom.h"
#include "host/shade/map_sampler.h"
#include "host/shade/texmap.h"
#include "host/shade/uv_gen.h"

namespace host {

class CheckerMap : public Texmap {
public:
    CheckerMap();
    ~CheckerMap() override;

    Class_ID ClassID() override { return CHECKER_CLASS_ID; }
    void GetClassName(MSTR& s) override { s = L"Checker"; }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override;
    void SetReference(int i, RefTargetHandle rtarg) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

    // Colour of the checks where (floor(2u) + floor(2v)) is even (0) or odd (1).
    void SetColor(int i, const AColor& c);
    AColor GetColor(int i) const;
    // 0: hard edges; above 0, edges are blended over that fraction of a check.
    void SetSoften(float s) { soften = s < 0.0f ? 0.0f : s; }
    float GetSoften() const { return soften; }

    AColor EvalColor(ShadeContext& sc) override;
    float EvalMono(ShadeContext& sc) override;
    Point3 EvalNormalPerturb(ShadeContext& sc) override;

    void GetUVTransform(Matrix3& uvtrans) override;
    int GetTextureTiling() override;
    int GetUVWSource() override;
    int GetMapChannel() override;
    void InitSlotType(int sType) override;
    UVGen* GetTheUVGen() override { return uvGen; }
    ULONG LocalRequirements(int subMtlNum) override;
    void LocalMappingsRequired(int subMtlNum, BitArray& mapreq, BitArray& bumpreq) override;
    void Reset() override;
    void Update(TimeValue /*t*/, Interval& /*valid*/) override {}
    Interval Validity(TimeValue /*t*/) override { return FOREVER; }
    // No rollouts of its own in the material editor.
    ParamDlg* CreateParamDlg(HWND /*hwMtlEdit*/, IMtlParams* /*imp*/) override { return nullptr; }

    // The pattern at (u, v), with filter widths du, dv (used by the soft edge).
    AColor Pattern(float u, float v, float du, float dv) const;

private:
    class Sampler : public MapSampler {
    public:
        explicit Sampler(CheckerMap& m) : map(m) {}
        AColor Sample(ShadeContext& sc, float u, float v) override;
        AColor SampleFilter(ShadeContext& sc, float u, float v, float du, float dv) override;

    private:
        CheckerMap& map;
    };

    Sampler sampler{*this};
    UVGen* uvGen = nullptr;
    AColor colors[2] = {AColor(0.0f, 0.0f, 0.0f, 1.0f), AColor(1.0f, 1.0f, 1.0f, 1.0f)};
    float soften = 0.0f;
};

// A checker map with the host's defaults (black and white) and a new standard
// coordinates generator.
CheckerMap* NewCheckerMap();
}  // namespace host
