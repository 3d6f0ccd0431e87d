// Every name and id outside scene files that saved settings, presets, the installer, the
// host's menu and shortcut files and the viewport's shader depend on, taken from the module's own
// handlers and constants and compared with stored_names.golden. Users keep these files across
// versions and the installer and the shader effect are built apart, so a renamed file, section, key
// or value loses their data as surely as a renamed parameter loses a scene's.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/action_manager.h"
#include "frame/curve_ini.h"
#include "frame/folders.h"
#include "frame/ini_handler.h"
#include "frame/mem_ini_handler.h"
#include "frame/menu.h"
#include "frame/module_seams.h"
#include "frame/param_ini.h"
#include "frame/stored_names.h"
#include "frame/uvgen_ini.h"
#include "host/base/strings.h"
#include "host/core/action_manager.h"
#include "host/core/interface.h"
#include "host/core/menu_manager.h"
#include "host/os/file_system.h"
#include "host/ref/single_ref_maker.h"
#include "host/shade/curve_ctl.h"
#include "host/shade/parameter_translator.h"
#include "host/shade/uv_gen.h"
#include "host/testkit/host_fixture.h"
#include "host/testkit/owned.h"
#include "line/brush_preset_lists.h"
#include "line/line_settings_file.h"
#include "line/lnt4_brush_detail.h"
#include "line/lnt4_line_rend_elem.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_ref_map.h"
#include "line/stored_names.h"
#include "material/gradation_files.h"
#include "material/lnt4_mtl.h"
#include "material/lnt4_mtl_rend_elem.h"
#include "material/lnt4_stroke.h"
#include "material/stored_names.h"
#include "material/zw_polygon_ctrl.h"
#include "material/zw_polygon_ctrl_ini.h"
#include "modifiers/stored_names.h"
#include "tests/frame/plugin_test_env.h"

namespace storednamestest {

std::string Quoted(const std::wstring& text) {
    return "\"" + host::ToUtf8(text.c_str()) + "\"";
}

// The file name a handler was built on, as the code appends it to the folder; a handler
// in some other folder shows its whole path, so the difference is seen.
std::string FileIn(const IniHandler* ini, const wchar_t* folder) {
    if (!ini) return "(no handler)";
    const std::wstring path = ini->GetPath();
    const std::wstring base = folder ? folder : L"";
    if (base.empty() || path.compare(0, base.size(), base) != 0) return "elsewhere " + Quoted(path);
    return Quoted(path.substr(base.size()));
}

std::string Hex(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

// What the host keeps of the module in its menu, toolbar and shortcut files: the menu-bar
// context and the menu it finds again by title, and the action context, table and command
// ids that name each command. Each is read back from the host after the menu is built, so
// one the module registers under another id shows as missing.
std::string HostMenuAndActionIds() {
    BuildMenu();
    std::string out;
    IMenuManager* menus = GetCOREInterface()->GetMenuManager();
    auto* context = static_cast<IMenuBarContext*>(menus->GetContext(LintraMenuContextId));
    IMenu* menu = menus->FindMenu(LintraMenuTitle);
    out += "host menu file: menu bar context " + std::to_string(LintraMenuContextId) +
           (context != nullptr ? " " + Quoted(context->GetName().data()) : " (not registered)") +
           ", menu " + Quoted(LintraMenuTitle) +
           (menu != nullptr && context != nullptr && context->GetMenu() == menu
                ? ""
                : " (not the context's menu)") +
           "\n";
    ActionTable* table = GetActionManager()->GetTable();
    if (table == nullptr) return out + "host shortcut files: (no action table)\n";
    IActionManager* actions = GetCOREInterface()->GetActionManager();
    out += "host shortcut files: action context " + Hex(table->GetContextId()) +
           (host::Actions().IsContextRegistered(table->GetContextId()) ? "" : " (not registered)") +
           ", action table " + Hex(table->GetId()) + " " + Quoted(table->GetName().data()) +
           (actions->FindTable(table->GetId()) == table ? "" : " (not registered)") + "\n";
    out += "  command ids";
    for (int i = 0; i < table->Count(); ++i)
        out += " " + std::to_string((*table)[i]->GetId());
    return out + "\n";
}

void Sections(std::string& out, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names)
        out += "  section " + Quoted(name) + "\n";
}

// The keys an encoding writes, in the order it writes them.
std::string KeysOf(const MemIniHandler& ini) {
    std::string keys;
    for (const IniSection& section : ini.Sections())
        for (const IniEntry& entry : section.entries)
            keys += " " + Quoted(entry.key);
    return keys;
}

std::string StoredNames(Lnt4Mtl& toonMtl) {
    std::string out;
    out += "folders under the common documents folder\n";
    out += "  maker " + Quoted(MakerFolderName) + "  product " + Quoted(ProductFolderName) +
           "  configs " + Quoted(ConfigsFolderName) + "  presets " + Quoted(PresetsFolderName) +
           "\n";
    out += "  installed files last looked for in " + Quoted(FixedInstallFolder) + "\n";
    out += "  installed files " + Quoted(ShaderSetupProgram) + ", " + Quoted(ManualEnglish) + ", " +
           Quoted(ManualJapanese) + "\n";
    out += "registry HKEY_LOCAL_MACHINE " + Quoted(InstallRegistryKey) + "\n";
    for (const wchar_t* value : {ManualDirValue, ToolsDirValue, HWShaderValue, SamplesDirValue})
        out += "  value " + Quoted(value) + "\n";

    LintraIni mainSettings;
    out += "product folder file " + FileIn(&mainSettings, GetUserDataDir()) + "\n";
    out += "  section " + Quoted(GeneralSection) + " key " + Quoted(LanguageKey) + " values";
    for (MenuCommand command :
         {MenuCommand::AutoSelect, MenuCommand::English, MenuCommand::Japanese}) {
        LANGID language = 0xFFFF;
        LanguageOfCommand(static_cast<int>(command), language);
        out += " " + std::to_string(language);
    }
    out += "\n";
    out += "  section " + Quoted(MaterialSection) + " key " + Quoted(LegacyViewportModeKey) + "\n";

    // The paths module load bound each default file and preset list to.
    const wchar_t* configs = GetConfigsDir();
    out += "Configs folder file " + FileIn(GetBrushIniHandler(), configs) + "\n";
    Sections(out, {BrushDetailBasicSection, BrushDetailStrokeSection, BrushDetailNoiseSection,
                   BrushDetailSizeReductionSection, BrushDetailAlphaReductionSection,
                   BrushDetailColorRangeSection, BrushDetailSizeCurveSection,
                   BrushDetailAlphaCurveSection});
    out += "Configs folder file " + FileIn(GetRefMapIniHandler(), configs) + "\n";
    Sections(out, {RefMapColorRangeSection});
    out += "Configs folder file " + FileIn(GetStrokeIniHandler(), configs) + "\n";
    Sections(out, {StrokeColorRangeSection, StrokeDampSizeSection, StrokeDampAlphaSection,
                   StrokeDampSizeCurveSection, StrokeDampAlphaCurveSection});
    out += "Configs folder file " + FileIn(&GetGradationDefaultsIni(), configs) + "\n";
    MemIniHandler gradationKeys;
    SaveGradation(gradationKeys, &toonMtl, GradationDefaultSection);
    out += "  section " + Quoted(GradationDefaultSection) + " keys of a new material" +
           KeysOf(gradationKeys) + "\n";

    const wchar_t* presets = GetPresetsDir();
    const MemIniHandler* lists[] = {&GetBrushPresetList(),           &GetStrokePresetList(),
                                    &GetLineElementPresetList(),     &GetMtlElementPresetList(),
                                    &GetHighlightDesignPresetList(), &GetGradationPresetList(),
                                    GetStrokeMapPresetList()};
    for (const MemIniHandler* list : lists)
        out += "Presets folder file " + FileIn(list, presets) + "\n";

    // The encodings that make keys of their own rather than of parameter names.
    host::CurveControl curves;
    curves.SetNumCurves(1);
    MemIniHandler curveKeys;
    SaveCurveToIni(curveKeys, L"S", curves.GetControlCurve(0));
    out += "curve keys" + KeysOf(curveKeys) + "\n";
    StdUVGen* uvGen = static_cast<StdUVGen*>(GetNewDefaultUVGen());
    uvGen->InitSlotType(MAPSLOT_ENVIRON);
    MemIniHandler uvGenKeys;
    SaveUVGenToIni(uvGenKeys, L"S", uvGen);
    uvGen->DeleteThis();
    out += "texture coordinate keys" + KeysOf(uvGenKeys) + "\n";
    // A highlight design preset's shape, as the rollout saves it.
    auto* polygon = new ZWPolygonCtrl;  // deleted by the host when the holder lets go
    SingleRefMaker holdPolygon;
    holdPolygon.SetRef(polygon);
    polygon->ResetPolygonNodes(1);
    MemIniHandler polygonKeys;
    SavePolygonCurveToIni(polygonKeys, L"S", polygon, HighlightDesignKeyPrefix);
    out += "highlight design preset keys" + KeysOf(polygonKeys) + "\n";
    out += "line stroke preset curve prefixes " + Quoted(BrushSizeCurveKeyPrefix) + ", " +
           Quoted(BrushAlphaCurveKeyPrefix) + "\n";
    out += "stroke map preset prefixes: curves " + Quoted(StrokeSizeCurveKeyPrefix) + ", " +
           Quoted(StrokeAlphaCurveKeyPrefix) + ", texture coordinates " +
           Quoted(StrokeUVGenKeyPrefix) + "\n";
    out += "integer table keys: name + " + Quoted(TabCountKeySuffix) + ", name + " +
           Quoted(TabEntryKeySuffix) + " + index\n";

    // A line settings file of a new line set: the sections it is made of, and the keys of
    // those whose keys are not parameter names.
    host::Owned<Lnt4Lineset> lineset(
        static_cast<Lnt4Lineset*>(GetLnt4LinesetDesc()->Create(FALSE)));
    const std::wstring lineSettingsPath = L"C:\\StoredNames\\names.ln4";
    std::filesystem::create_directories(host::MapPath(lineSettingsPath).parent_path());
    MemIniHandler lineSettings;
    if (SaveLineSettingsFile(lineset.get(), lineSettingsPath.c_str()))
        lineSettings.LoadFromFile(lineSettingsPath.c_str());
    std::filesystem::remove(host::MapPath(lineSettingsPath));
    // Instances 1 and 2 are the first brush and its detail; the others repeat their form.
    out += "line settings file of a new line set, up to its first brush and brush detail\n";
    auto isShown = [](const std::wstring& name) {
        for (const wchar_t* shown : {L"Params", L"Instance0", L"Instance1", L"Instance2"})
            if (name == shown || name.starts_with(std::wstring(shown) + L" ")) return true;
        return false;
    };
    for (const IniSection& section : lineSettings.Sections()) {
        if (!isShown(section.name)) continue;
        out += "  section " + Quoted(section.name);
        if (section.name.find(L" PB") == std::wstring::npos)
            for (const IniEntry& entry : section.entries)
                out += " " + Quoted(entry.key);
        out += "\n";
    }

    out += "viewport shader class " + Quoted(ViewportShaderClassName) + "\n";
    for (const wchar_t* name : ShaderValueNames)
        out += "  value " + Quoted(name) + "\n";
    for (const wchar_t* name : ShaderZoneValuePrefixes)
        out += "  value " + Quoted(name) + " + zone index\n";
    out += "  texture inputs " + Quoted(ShaderReflecMap) + ", " + Quoted(ShaderZoneMap) +
           " + zone index, " + Quoted(ShaderGradOffsetMap) + "\n";

    out += HostMenuAndActionIds();

    out += "switch point lens presets (mm)";
    for (float lens : PresetLensesMm)
        out += " " + std::to_string(static_cast<int>(lens));
    out += "\n";
    return out;
}

class StoredNamesTest : public host::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        toonMtl = static_cast<Lnt4Mtl*>(GetLnt4MtlDesc()->Create(FALSE));
        holdMtl.SetRef(toonMtl);
    }
    void TearDown() override {
        holdMtl.SetRef(nullptr);
        HostFixture::TearDown();
    }
    IParameterTranslator& Translator() {
        auto* translator = static_cast<IParameterTranslator*>(
            toonMtl->GetInterface(IPARAMETER_TRANSLATOR_INTERFACE_ID));
        EXPECT_NE(translator, nullptr);
        return *translator;
    }

    SingleRefMaker holdMtl;  // holds the material as a scene would; releasing it ends it
    Lnt4Mtl* toonMtl = nullptr;
};

// On a difference the whole text is written beside the test program and the first
// differing line shown; copying that file over the golden one accepts a meant change.
TEST_F(StoredNamesTest, MatchTheGoldenFile) {
    std::ifstream goldenFile(LNT4_STORED_NAMES_GOLDEN);
    ASSERT_TRUE(goldenFile) << "cannot read " << LNT4_STORED_NAMES_GOLDEN;
    std::stringstream golden;
    golden << goldenFile.rdbuf();
    const std::string actual = StoredNames(*toonMtl);
    if (actual == golden.str()) return;

    const std::string written = "stored_names.txt";
    std::ofstream(written, std::ios::binary) << actual;
    std::istringstream want(golden.str()), got(actual);
    std::string wantLine, gotLine;
    for (int line = 1;; ++line) {
        const bool moreWanted = static_cast<bool>(std::getline(want, wantLine));
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        if (!moreWanted && !moreGot) break;
        if (moreWanted && moreGot && wantLine == gotLine) continue;
        ADD_FAILURE() << "line " << line << " of " << LNT4_STORED_NAMES_GOLDEN
                      << "\n  golden: " << (moreWanted ? wantLine : "(end)")
                      << "\n  module: " << (moreGot ? gotLine : "(end)")
                      << "\nif the change is meant, copy " << written << " (in the test's "
                      << "working folder) over the golden file";
        break;
    }
}

// The listed names are the ones the material answers, for each of the eight zones the
// viewport shows, so the list above cannot drift from what the shader is given.
TEST_F(StoredNamesTest, TheMaterialAnswersEveryListedShaderValue) {
    float value[4] = {};
    for (const wchar_t* name : ShaderValueNames)
        EXPECT_TRUE(Translator().GetParameterValue(0, name, value,
                                                   IParameterTranslator::ShaderParameterTypeFloat))
            << host::ToUtf8(name);
    for (const wchar_t* prefix : ShaderZoneValuePrefixes) {
        for (int zone = 0; zone < 8; ++zone) {
            const std::wstring name = prefix + std::to_wstring(zone);
            EXPECT_TRUE(Translator().GetParameterValue(
                0, name.c_str(), value, IParameterTranslator::ShaderParameterTypeFloat))
                << host::ToUtf8(name.c_str());
        }
        const std::wstring ninth = prefix + std::to_wstring(8);
        EXPECT_FALSE(Translator().GetParameterValue(0, ninth.c_str(), value,
                                                    IParameterTranslator::ShaderParameterTypeFloat))
            << host::ToUtf8(ninth.c_str());
    }
    EXPECT_FALSE(Translator().GetParameterValue(0, L"hiColour", value,
                                                IParameterTranslator::ShaderParameterTypeFloat));
}

}  // namespace storednamestest
