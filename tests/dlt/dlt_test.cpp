#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/base/debug_output.h"
#include "host/core/interface.h"
#include "host/core/language.h"
#include "host/core/menu_manager.h"
#include "host/notify/notify.h"
#include "host/os/file_system.h"
#include "host/os/profile.h"
#include "host/pb2/param_block_desc2.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/plugin_library.h"
#include "host/render/render_element.h"
#include "host/res/resource_loader.h"
#include "host/testkit/non_regular_files.h"
#include "host/win/window.h"
#include "tests/support/scratch_folder.h"

namespace {

struct Deliverable {
    const char* name;
    const char* path;
    ULONG version;
};

void PrintTo(const Deliverable& d, std::ostream* os) {
    *os << "Lintra4_" << d.name;
}

const Deliverable Deliverables[] = {
    {"2015", LNT4_DLT_2015, 0x42682C00},
    {"2016", LNT4_DLT_2016, 0x46502E00},
    {"2017", LNT4_DLT_2017, 0x4A383000},
    {"2018", LNT4_DLT_2018, 0x4E203200},
};

// The class table is stored scene data: every identity must stay exactly as it is.
struct ClassRow {
    const wchar_t* internalName;
    ULONG idA, idB;
    SClass_ID superClass;
    int isPublic;
    const wchar_t* displayName;
};

const ClassRow ClassTable[24] = {
    {L"Lintra4_Material", 0x20160205, 0x081454de, 0x0c00, 1, L"Lintra 4 Material"},
    {L"Lintra4_Zone", 0x06bd2229, 0x7d7d6ca5, 0x0200, 1, L"Zone "},
    {L"Lintra4_MaterialEx", 0x6f223fda, 0x2f974568, 0x0c00, 0, L"Advanced Settings"},
    {L"Lintra4_MaterialLine", 0x20152057, 0x08140140, 0x0c00, 0, L"Line Related Functions"},
    {L"ZWPolygonCtrl", 0x54022257, 0x081400cc, 0x0200, 0, L"ZWPolygonCtrl"},
    {L"Lintra4_Stroke", 0x1b9d7cc6, 0x19e06b02, 0x0c10, 1, L"Lintra 4 Stroke"},
    {L"Lintra4_RefMap", 0x5cd833b7, 0x46b46ae3, 0x0c10, 1, L"Lintra 4 Reflection/Refraction"},
    {L"Lintra4_Line", 0x20150208, 0x0814032e, 0x1090, 1, L"Lintra 4 Line"},
    {L"Lintra4_Lineset", 0x7dd9314a, 0x42da53ee, 0x0200, 1, L"Lintra 4 Line Set"},
    {L"Lintra4_Brush", 0x73ff07c0, 0x251f4b0f, 0x0c10, 0, L"Brush Settings"},
    {L"Lintra4_BrushDetail", 0x1efd57dd, 0x46032733, 0x0c10, 0, L"Brush Details"},
    {L"Lintra4_LineReduction", 0x4f331e9a, 0x665178d7, 0x0c10, 0, L"Reduction Settings"},
    {L"Lintra4_Fileout", 0x4ce84a1b, 0x663e60cf, 0x1090, 1, L"Lintra 4 File Output"},
    {L"Lintra4_NormalCopyModifier", 0x56a3263b, 0x622a476f, 0x0810, 1, L"Lintra 4 Normal Copy"},
    {L"Lintra4_PerspectiveCameraModifier", 0x21651fed, 0x2512351c, 0x0810, 1,
     L"Lintra 4 Perspective Deform"},
    {L"Lintra4_PerspectiveSWPoint", 0x14c01f8e, 0x7dd77591, 0x0200, 0,
     L"Lintra 4 Perspective Deform Switch Point"},
    {L"Lintra4_PerspectiveObjectModifier", 0x0c253c2a, 0x649c3c79, 0x0820, 1,
     L"Lintra 4 Perspective Deform\uFF08Obj\uFF09"},
    {L"Lintra4_SelectEdgeMod", 0x0cba427d, 0x0143402f, 0x0810, 1, L"Lintra 4 Select Edge"},
    {L"Lintra4_MtlRenderElement", 0x1e9625a3, 0x56532b6f, 0x1150, 1, L"Lintra 4 Material"},
    {L"Lintra4_LineRenderElement", 0x5fe949af, 0x20671f95, 0x1150, 1, L"Lintra 4 Line"},
    {L"Lintra4_HelperLineMerge", 0x12235376, 0x62083ce5, 0x0050, 1, L"Line Merge"},
    {L"Lintra4_LineXref", 0x49cb07e4, 0x0e6e4702, 0x1090, 0, L"Lintra 4 Line\uFF08Xref\uFF09"},
    {L"Lintra4_User_Defined", 0x5eb210d1, 0x081a5a7c, 0x1160, 1, L"Lintra 4 User Defined"},
    {L"Lintra4_SingleRefHolder", 0x3bd518f6, 0x26f6563d, 0x0100, 0, L"Lintra 4 SingleRefHolder"},
};

constexpr int FileoutIndex = 12;
constexpr int LineElementIndex = 19;

class DltTest : public ::testing::TestWithParam<Deliverable> {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        root = scratch.path;
        host::SetFileSystemRoot(root);
        host::SetHostLanguage(1033);
        host::SetQuietMode(false);
    }
    void TearDown() override { host::ResetFileSystem(); }
    void WriteLanguageSetting(const char* value) {
        std::filesystem::path dir = root / "C/Users/Public/Documents/QUOLT/Lintra 4 for 3ds Max";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "lintra4.ini") << "[General]\r\nLanguage=" << value << "\r\n";
    }

    const ScratchFolder scratch{"lnt4-dlt-test"};  // removed after TearDown
    std::filesystem::path root;
};

template <typename F>
F Export(void* handle, const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
}

TEST_P(DltTest, ExportsFollowTheHostProtocol) {
    void* handle = dlopen(GetParam().path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto dllMain = Export<BOOL (*)(HINSTANCE, DWORD, LPVOID)>(handle, "DllMain");
    auto description = Export<const wchar_t* (*)()>(handle, "LibDescription");
    auto numberClasses = Export<int (*)()>(handle, "LibNumberClasses");
    auto classDesc = Export<ClassDesc* (*)(int)>(handle, "LibClassDesc");
    auto version = Export<ULONG (*)()>(handle, "LibVersion");
    auto initialize = Export<int (*)()>(handle, "LibInitialize");
    auto canAutoDefer = Export<ULONG (*)()>(handle, "CanAutoDefer");
    auto moduleImage = Export<HINSTANCE (*)()>(handle, "HostModuleImage");
    for (void* f : {(void*)dllMain, (void*)description, (void*)numberClasses, (void*)classDesc,
                    (void*)version, (void*)initialize, (void*)canAutoDefer, (void*)moduleImage})
        ASSERT_NE(f, nullptr);

    // Without a module handle there is no resource to answer with.
    EXPECT_EQ(description(), nullptr);
    EXPECT_EQ(numberClasses(), 0);
    EXPECT_EQ(dllMain(moduleImage(), DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(canAutoDefer(), 0u);
    EXPECT_EQ(version(), GetParam().version);
    ASSERT_NE(description(), nullptr);
    EXPECT_STREQ(description(), L"Lintra 4 (QUOLT)");
    EXPECT_EQ(numberClasses(), 0);

    EXPECT_EQ(initialize(), 1);
    ASSERT_EQ(numberClasses(), 24);
    EXPECT_EQ(classDesc(-1), nullptr);
    EXPECT_EQ(classDesc(24), nullptr);
    for (int i = 0; i < 24; ++i) {
        const ClassRow& row = ClassTable[i];
        SCOPED_TRACE(i);
        ClassDesc* cd = classDesc(i);
        ASSERT_NE(cd, nullptr);
        EXPECT_STREQ(cd->InternalName(), row.internalName);
        EXPECT_EQ(cd->ClassID(), Class_ID(row.idA, row.idB));
        EXPECT_EQ(cd->SuperClassID(), row.superClass);
        EXPECT_EQ(cd->IsPublic(), row.isPublic);
        ASSERT_NE(cd->ClassName(), nullptr);
        EXPECT_STREQ(cd->ClassName(), row.displayName);
        EXPECT_STREQ(cd->Category(), i == 20 ? L"Lintra 4" : L"");
        EXPECT_EQ(cd->InitialRollupPageState(), 0x7fffffffu);
        EXPECT_EQ(cd->HInstance(), moduleImage());
    }

    // A second initialisation neither appends to the list nor maps an id twice.
    auto* fileout = static_cast<ClassDesc2*>(classDesc(FileoutIndex));
    ASSERT_EQ(fileout->NumParamBlockDescs(), 2);
    EXPECT_EQ(fileout->GetParamBlockDesc(0)->dlg_template, 9147);
    EXPECT_EQ(initialize(), 1);
    EXPECT_EQ(numberClasses(), 24);
    EXPECT_EQ(classDesc(FileoutIndex), fileout);
    EXPECT_EQ(fileout->GetParamBlockDesc(0)->dlg_template, 9147);
    EXPECT_EQ(fileout->GetParamBlockDesc(0)->title, 13001);
    EXPECT_EQ(fileout->GetParamBlockDesc(1)->dlg_template, 9148);
    EXPECT_EQ(fileout->GetParamBlockDesc(1)->title, 13002);

    // The menu's action table is the host's now; the host drops it before the code goes, as
    // its loader does.
    host::ReleaseModuleActions(moduleImage());
    EXPECT_EQ(dlclose(handle), 0);
}

TEST_P(DltTest, ExportsAnswerFailureInsteadOfThrowing) {
    void* handle = dlopen(GetParam().path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto dllMain = Export<BOOL (*)(HINSTANCE, DWORD, LPVOID)>(handle, "DllMain");
    auto description = Export<const wchar_t* (*)()>(handle, "LibDescription");
    auto initialize = Export<int (*)()>(handle, "LibInitialize");
    auto moduleImage = Export<HINSTANCE (*)()>(handle, "HostModuleImage");
    ASSERT_EQ(dllMain(moduleImage(), DLL_PROCESS_ATTACH, nullptr), TRUE);
    host::CaptureDebugOutput();

    // The class list's set-up reads the brush details' defaults file, when there is one.
    wchar_t documents[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, documents);
    const std::wstring brushDefaults =
        std::wstring(documents) + L"\\QUOLT\\Lintra 4 for 3ds Max\\Configs\\lintra4_brush.ini";
    std::filesystem::create_directories(host::MapPath(brushDefaults).parent_path());
    ASSERT_TRUE(WritePrivateProfileStringW(L"BrushDetailBasic", L"x", L"1", brushDefaults.c_str()));
    host::SetProfileReadThrowsFor(L"lintra4_brush.ini");
    EXPECT_EQ(initialize(), 0);
    host::SetProfileReadThrowsFor(L"");
    std::filesystem::remove(host::MapPath(brushDefaults));

    const std::vector<std::string> records = host::DebugOutputRecords();
    host::ResetDebugOutput();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const std::string& r) {
        return r.find("LibInitialize failed") != std::string::npos;
    }));
    // The module still answers the host.
    EXPECT_STREQ(description(), L"Lintra 4 (QUOLT)");
    host::ReleaseModuleActions(moduleImage());
    EXPECT_EQ(dlclose(handle), 0);
}

TEST_P(DltTest, BindsFortyParameterBlocks) {
    std::string error;
    auto library = host::PluginLibrary::Load(GetParam().path, error);
    ASSERT_TRUE(library) << error;
    int blocks = 0;
    for (int i = 0; i < library->NumberClasses(); ++i)
        blocks += static_cast<ClassDesc2*>(library->ClassDescAt(i))->NumParamBlockDescs();
    // The 40 bound ones and the polygon control's own.
    EXPECT_EQ(blocks, 41);
    auto* lineset = static_cast<ClassDesc2*>(library->ClassDescAt(8));
    ASSERT_EQ(lineset->NumParamBlockDescs(), 6);
    const wchar_t* names[] = {L"main",       L"dampRoll",    L"edgeVisible",
                              L"edgeHidden", L"dampVisible", L"dampHidden"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(lineset->GetParamBlockDesc(i)->int_name, names[i]);
        EXPECT_EQ(lineset->GetParamBlockDesc(i)->ID, i);
    }
}

TEST_P(DltTest, EveryParameterLabelHasAText) {
    std::string error;
    auto library = host::PluginLibrary::Load(GetParam().path, error);
    ASSERT_TRUE(library) << error;
    for (int i = 0; i < library->NumberClasses(); ++i) {
        auto* cd = static_cast<ClassDesc2*>(library->ClassDescAt(i));
        for (int b = 0; b < cd->NumParamBlockDescs(); ++b) {
            ParamBlockDesc2* block = cd->GetParamBlockDesc(b);
            for (int p = 0; p < block->Count(); ++p) {
                const ParamDef* def = block->GetParamDefByIndex(p);
                if (!def || def->local_name == 0) continue;
                wchar_t text[256] = {};
                EXPECT_GT(
                    LoadStringW(cd->HInstance(), static_cast<UINT>(def->local_name), text, 256), 0)
                    << "label " << def->local_name << " of " << def->int_name;
            }
        }
    }
}

TEST_P(DltTest, JapaneseSettingMapsResourceIds) {
    WriteLanguageSetting("1041");
    std::string error;
    auto library = host::PluginLibrary::Load(GetParam().path, error);
    ASSERT_TRUE(library) << error;
    auto* fileout = static_cast<ClassDesc2*>(library->ClassDescAt(FileoutIndex));
    ParamBlockDesc2* block = fileout->GetParamBlockDesc(0);
    EXPECT_EQ(block->dlg_template, 9547);
    EXPECT_EQ(block->title, 53001);
    EXPECT_EQ(fileout->GetParamBlockDesc(1)->dlg_template, 9548);
    EXPECT_EQ(fileout->GetParamBlockDesc(1)->title, 53002);
    // A block without a rollout (the line set's main block) keeps its zero ids.
    auto* lineset = static_cast<ClassDesc2*>(library->ClassDescAt(8));
    EXPECT_EQ(lineset->GetParamBlockDesc(0)->dlg_template, 0);
    EXPECT_EQ(lineset->GetParamBlockDesc(0)->title, 0);
    // Display names come from the Japanese twins; ids below 10000 are not mapped.
    EXPECT_STRNE(library->ClassDescAt(7)->ClassName(), L"Lintra 4 Line");
    EXPECT_STREQ(library->ClassDescAt(23)->ClassName(), L"Lintra 4 SingleRefHolder");
}

TEST_P(DltTest, HostLanguageIsFollowedWithoutASetting) {
    // A settings file that is not a file counts as none: as on Windows, the profile
    // functions answer their defaults for it.
    const std::filesystem::path ini =
        root / "C/Users/Public/Documents/QUOLT/Lintra 4 for 3ds Max/lintra4.ini";
    host::SetHostLanguage(1041);
    std::vector<std::optional<host::NonRegularFile>> cases = {std::nullopt};
    cases.insert(cases.end(), std::begin(host::NonRegularFiles), std::end(host::NonRegularFiles));
    for (const std::optional<host::NonRegularFile>& kind : cases) {
        SCOPED_TRACE(kind ? host::NonRegularFileName(*kind) : "no file");
        if (kind) host::MakeNonRegularFile(ini, *kind);
        std::string error;
        auto library = host::PluginLibrary::Load(GetParam().path, error);
        ASSERT_TRUE(library) << error;
        EXPECT_EQ(static_cast<ClassDesc2*>(library->ClassDescAt(FileoutIndex))
                      ->GetParamBlockDesc(0)
                      ->dlg_template,
                  9547);
        library.reset();
        std::filesystem::remove(ini);
    }
}

TEST_P(DltTest, UnloadLeavesNothingRegistered) {
    std::size_t notifications = host::NotificationRegistrationCount();
    int windows = host::LiveWindowCount();
    int classes = host::RegisteredClassCount();
    {
        std::string error;
        auto library = host::PluginLibrary::Load(GetParam().path, error);
        ASSERT_TRUE(library) << error;
        library->Unload();
    }
    EXPECT_EQ(host::NotificationRegistrationCount(), notifications);
    EXPECT_EQ(host::LiveWindowCount(), windows);
    EXPECT_EQ(host::RegisteredClassCount(), classes);
}

TEST_P(DltTest, OnlyTheOlderHostsBuildsAnswerTheOlderElementNameSetter) {
    std::string error;
    auto library = host::PluginLibrary::Load(GetParam().path, error);
    ASSERT_TRUE(library) << error;
    auto* object =
        static_cast<ReferenceTarget*>(library->ClassDescAt(LineElementIndex)->Create(FALSE));
    ASSERT_NE(object, nullptr);
    auto* element = static_cast<IRenderElement*>(object->GetInterface(IREND_ELEM_INTERFACE));
    ASSERT_NE(element, nullptr);
    std::wstring older = L"Older";
    element->SetElementNameOlder(older.data());
    const bool answers = GetParam().version < 0x4A383000;  // 2015 and 2016
    EXPECT_STREQ(element->ElementName(), answers ? L"Older" : L"Lintra 4 Line");
    element->SetElementName(L"Newer");
    EXPECT_STREQ(element->ElementName(), L"Newer");
    object->DeleteThis();
}

INSTANTIATE_TEST_SUITE_P(Deliverables, DltTest, ::testing::ValuesIn(Deliverables),
                         [](const auto& info) { return std::string("Max") + info.param.name; });

}  // namespace
