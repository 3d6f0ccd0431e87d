// A tiny plug-in library for the loader tests: the six exports, the entry point and the
// module image, one class, and a notification registration that lives as long as the
// module's globals, and an action table its class hands to the host. Every step of the load
// sequence leaves a debug-output record. With TEST_MODULE_OMIT_LIB_INITIALIZE the LibInitialize
// export is left out.

#include <vector>

#include "host/base/debug_output.h"
#include "host/base/strings.h"
#include "host/core/action_table.h"
#include "host/notify/notify.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/sdk_version.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/reference_target.h"
#include "host/res/module_image.h"
#include "host/res/resource_loader.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr host::StringResource Strings[] = {
    {.id = 1, .language = 0, .text = L"Lintra host test module"},
    {.id = 2, .language = 0, .text = L"Test Thing"},
};
constexpr host::ResourceTable Resources{.strings = Strings, .dialogs = {}, .menus = {}};
constinit host::ModuleImage Image(Resources);

HINSTANCE moduleInstance = nullptr;

void Log(const char* text) {
    OutputDebugStringA(text);
}

void OnNotify(void*, NotifyInfo*) {}

// Registered while the module's globals live.
struct Registration {
    Registration() {
        Log("test module: construct");
        RegisterNotification(OnNotify, this, NOTIFY_SYSTEM_PRE_NEW);
    }
    ~Registration() {
        UnRegisterNotification(OnNotify, this, NOTIFY_SYSTEM_PRE_NEW);
        Log("test module: destroy");
    }
};
Registration registration;

constexpr Class_ID ThingClassID{0x7e57a001, 0x7e57a002};

class Thing : public ReferenceTarget {
public:
    Class_ID ClassID() override { return ThingClassID; }
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
};

constexpr ActionTableId TestTableId = 0x7e57a0a0;
const ActionDescription TestActions[] = {{1, 2, 2, 2}};

class TestTable : public ActionTable {
public:
    TestTable() : ActionTable(TestTableId, 0, L"Test", nullptr, 1, TestActions, moduleInstance) {}
    ~TestTable() override { Log("test module: action table deleted"); }
};
ActionTable* testTable = nullptr;  // the host deletes it once it has it

class ThingDesc : public ClassDesc2 {
public:
    int IsPublic() override { return TRUE; }
    void* Create(BOOL) override { return new Thing(); }  // deleted through DeleteThis
    const wchar_t* ClassName() override { return L"Test Thing"; }
    SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
    Class_ID ClassID() override { return ThingClassID; }
    const wchar_t* Category() override { return L""; }
    const wchar_t* InternalName() override { return L"TestThing"; }
    HINSTANCE HInstance() override { return moduleInstance; }
    int NumActionTables() override { return 1; }
    ActionTable* GetActionTable(int) override {
        if (!testTable) testTable = new TestTable();
        return testTable;
    }
};
ThingDesc thingDesc;

std::vector<ClassDesc*> classList;

}  // namespace

// Hidden, as the resource compiler writes it, so that every loaded module keeps its own.
[[gnu::visibility("hidden")]] HINSTANCE Lnt4ModuleImage();
HINSTANCE Lnt4ModuleImage() {
    return &Image;
}

TEST_EXPORT HINSTANCE HostModuleImage() {
    return Lnt4ModuleImage();
}

TEST_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    Log(("test module: DllMain " + std::to_string(unsigned(reason))).c_str());
    if (reason == 1) moduleInstance = instance;
    return TRUE;
}

TEST_EXPORT const wchar_t* LibDescription() {
    static wchar_t buffer[256];
    return moduleInstance && LoadStringW(moduleInstance, 1, buffer, 256) ? buffer : nullptr;
}

TEST_EXPORT int LibNumberClasses() {
    return static_cast<int>(classList.size());
}

TEST_EXPORT ClassDesc* LibClassDesc(int i) {
    return i >= 0 && i < LibNumberClasses() ? classList[static_cast<std::size_t>(i)] : nullptr;
}

TEST_EXPORT ULONG LibVersion() {
    return SdkVersion2016;
}

TEST_EXPORT ULONG CanAutoDefer() {
    Log("test module: CanAutoDefer");
    return 0;
}

#ifndef TEST_MODULE_OMIT_LIB_INITIALIZE
TEST_EXPORT int LibInitialize() {
    Log("test module: LibInitialize");
    if (classList.empty()) classList.push_back(&thingDesc);
    return 1;
}
#endif
