#pragma once
// The toon material in the host's viewports: the legacy viewport mode of the settings file,
// the shading-model switch, the named values the viewport's hardware shader reads through
// the parameter translator, and the viewport shader manager. The colour getters the
// standard display asks are Lnt4Mtl's own (defined in lnt4_mtl_viewport.cpp).

#include <string>

#include <Graphics/IParameterTranslator.h>
#include <IMaterialViewportShading.h>

class IShaderManager;
class Lnt4Mtl;
class Mtl;
struct NotifyInfo;

// Non-zero: the standard viewport display shows the Basic Material's colours instead of
// the toon colours (when a Basic Material is set). 0 at load.
int GetLegacyViewportMode();
// The handler of host notifications 5, 7, 9 and 80: reads "legacyViewportMode" of section
// "Material" in "lintra4.ini"; a missing key or file keeps the mode.
void ReadLegacyViewportMode(void* param, NotifyInfo* info);

// IMaterialViewportShading of a material: Standard, or Hardware while the material has the
// host flag MTL_HW_MAT_ENABLED.
class GeneralMaterialViewportShading : public IMaterialViewportShading {
public:
    explicit GeneralMaterialViewportShading(Mtl& owner) : owner(owner) {}
    bool IsShadingModelSupported(ShadingModel model) const override;
    ShadingModel GetCurrentShadingModel() const override;
    // The current model answers true without a change; another supported one sets or clears
    // the flag and redraws the viewports.
    bool SetCurrentShadingModel(ShadingModel model) override;
    int GetSupportedMapLevels() const override { return 100; }

private:
    Mtl& owner;
};

// The named values of the toon material's viewport shader, from its last update. Colours
// are written as four floats (alpha 1); "hiBlend", "zoneBlendType%d",
// "baseSelfIllumColorOn" and "bumpHiDisable" as one int; everything else as one float.
// "%d" is a zone table index from 0 to 7.
class ToonParameterTranslator : public IParameterTranslator {
public:
    explicit ToonParameterTranslator(Lnt4Mtl& owner) : owner(owner) {}
    bool GetParameterValue(const TimeValue t, const wchar_t* shaderParamName, void* value,
                           ShaderParameterType type) override;
    bool GetShaderInputParameterName(SubMtlBaseType type, int subMtlBaseIndex,
                                     std::wstring& shaderInputParamName) override;
    bool OnPreParameterTranslate() override { return true; }

private:
    bool ZoneValue(TimeValue t, const std::wstring& name, void* value);

    Lnt4Mtl& owner;
};

// What the toon material hands the viewport: its shading-model switch, its parameter
// translator and, from the first request on, its viewport shader manager, given back to
// the host's creator when the material goes.
class Lnt4MtlViewport {
public:
    explicit Lnt4MtlViewport(Lnt4Mtl& owner);
    ~Lnt4MtlViewport();
    Lnt4MtlViewport(const Lnt4MtlViewport&) = delete;
    Lnt4MtlViewport& operator=(const Lnt4MtlViewport&) = delete;

    // The part for a viewport interface id; none for other ids.
    BaseInterface* GetInterface(Interface_ID id);

private:
    // Made at the first request (none in hosts without shader managers); the display
    // override is read again at every request.
    IShaderManager* ShaderManager();
    // Asks the host's creator for the manager of the "Lintra_4_0" effect and keeps it.
    void CreateViewportShaderManager();

    Lnt4Mtl& owner;
    GeneralMaterialViewportShading shading;
    ToonParameterTranslator translator;
    IShaderManager* shaderManager = nullptr;  // the host's creator owns it
};
