#include "host/plugin/plugin_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/base/debug_output.h"
#include "host/core/action_manager.h"
#include "host/core/interface.h"
#include "host/notify/notify.h"
#include "host/plugin/class_desc.h"
#include "host/plugin/class_directory.h"
#include "host/plugin/elf_image_check.h"
#include "host/plugin/sdk_version.h"
#include "host/plugin/superclass_ids.h"
#include "host/ref/reference_target.h"
#include "host/res/module_image.h"
#include "host/testkit/host_fixture.h"
#include "tests/support/sanitized.h"
#include "tests/support/scratch_folder.h"

namespace {

// ---- in process: exports of a fake library that log the order of the calls ----

std::vector<std::string> calls;
HINSTANCE attachedInstance = nullptr;
bool initialized = false;

class HelperDesc : public ClassDesc {
public:
    explicit HelperDesc(ULONG a) : id(a, 0) {}
    int IsPublic() override { return TRUE; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Fake"; }
    SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
    Class_ID ClassID() override { return id; }
    const wchar_t* Category() override { return L""; }

private:
    Class_ID id;
};
HelperDesc first(0x1001), second(0x1002);

const wchar_t* FakeDescription() {
    return L"fake";
}
int FakeNumberClasses() {
    calls.push_back("LibNumberClasses");
    return initialized ? 2 : 0;
}
ClassDesc* FakeClassDesc(int i) {
    calls.push_back("LibClassDesc " + std::to_string(i));
    return i == 0 ? &first : i == 1 ? &second : nullptr;
}
ULONG FakeVersion() {
    return SdkVersion2018;
}
int FakeInitialize() {
    calls.push_back("LibInitialize");
    initialized = true;
    return 7;
}
ULONG FakeCanAutoDefer() {
    calls.push_back("CanAutoDefer");
    return 0;
}
BOOL FakeDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    calls.push_back("DllMain " + std::to_string(reason));
    if (reason == DLL_PROCESS_ATTACH) attachedInstance = instance;
    return TRUE;
}

host::PluginExports FakeExports() {
    return {.LibDescription = FakeDescription,
            .LibNumberClasses = FakeNumberClasses,
            .LibClassDesc = FakeClassDesc,
            .LibVersion = FakeVersion,
            .LibInitialize = FakeInitialize,
            .CanAutoDefer = FakeCanAutoDefer,
            .DllMain = FakeDllMain};
}

constexpr host::ResourceTable NoResources{};
host::ModuleImage fakeImage(NoResources);

class InProcessLoad : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        attachedInstance = nullptr;
        initialized = false;
        ClassDirectory::Instance().Clear();
    }
    void TearDown() override { ClassDirectory::Instance().Clear(); }
};

TEST_F(InProcessLoad, RunsTheLoadSequenceInOrderAndRegistersTheClasses) {
    std::string error;
    auto lib = host::PluginLibrary::LoadInProcess(FakeExports(), &fakeImage, error,
                                                  {.windowsFileName = L"C:\\x\\fake.dlt"});
    ASSERT_TRUE(lib) << error;
    const std::vector<std::string> expected = {"DllMain 1",      "CanAutoDefer",
                                               "LibInitialize",  "LibNumberClasses",
                                               "LibClassDesc 0", "LibClassDesc 1"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(attachedInstance, &fakeImage);
    EXPECT_EQ(fakeImage.FileName(), L"C:\\x\\fake.dlt");
    EXPECT_EQ(lib->InitializeResult(), 7);
    EXPECT_EQ(lib->AutoDeferResult(), 0u);
    EXPECT_EQ(lib->Version(), SdkVersion2018);
    EXPECT_EQ(lib->Description(), L"fake");
    EXPECT_EQ(ClassDirectory::Instance().FindClass(HELPER_CLASS_ID, Class_ID(0x1002, 0)), &second);

    calls.clear();
    lib->Unload();
    EXPECT_EQ(calls, std::vector<std::string>{"DllMain 0"});
    EXPECT_EQ(ClassDirectory::Instance().Count(), 0);
    lib->Unload();  // a second unload does nothing
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(InProcessLoad, AMissingExportIsAnErrorAndNothingRuns) {
    host::PluginExports exports = FakeExports();
    exports.LibClassDesc = nullptr;
    exports.CanAutoDefer = nullptr;
    std::string error;
    EXPECT_FALSE(host::PluginLibrary::LoadInProcess(exports, &fakeImage, error));
    EXPECT_NE(error.find("LibClassDesc"), std::string::npos) << error;
    EXPECT_NE(error.find("CanAutoDefer"), std::string::npos) << error;
    EXPECT_TRUE(calls.empty());
}

TEST_F(InProcessLoad, AnExceptionFromTheLibraryIsAnErrorAndUnloads) {
    host::PluginExports exports = FakeExports();
    exports.LibInitialize = []() -> int { throw std::runtime_error("boom"); };
    std::string error;
    EXPECT_FALSE(host::PluginLibrary::LoadInProcess(exports, &fakeImage, error));
    EXPECT_NE(error.find("boom"), std::string::npos) << error;
    EXPECT_EQ(calls.back(), "DllMain 0");
    EXPECT_EQ(ClassDirectory::Instance().Count(), 0);
}

// ---- dlopen of the test module ----

class DlopenLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ClassDirectory::Instance().Clear();
        host::CaptureDebugOutput();
    }
    void TearDown() override {
        host::ResetDebugOutput();
        ClassDirectory::Instance().Clear();
    }
};

TEST_F(DlopenLoad, LoadsTheModuleAndUnloadsItWithItsGlobals) {
    const std::size_t registrationsBefore = host::NotificationRegistrationCount();
    std::string error;
    auto lib = host::PluginLibrary::Load(TEST_MODULE_PATH, error);
    ASSERT_TRUE(lib) << error;

    const std::vector<std::string> loadOrder = {"test module: construct", "test module: DllMain 1",
                                                "test module: CanAutoDefer",
                                                "test module: LibInitialize"};
    EXPECT_EQ(host::DebugOutputRecords(), loadOrder);
    EXPECT_EQ(host::NotificationRegistrationCount(), registrationsBefore + 1);
    EXPECT_EQ(lib->Instance()->FileName(),
              L"C:\\Program Files\\Autodesk\\3ds Max 2016\\plugins\\Lintra4Test_2016.dlt");
    EXPECT_EQ(lib->Description(), L"Lintra host test module");
    EXPECT_EQ(lib->Version(), SdkVersion2016);
    EXPECT_EQ(lib->InitializeResult(), 1);
    ASSERT_EQ(lib->NumberClasses(), 1);
    EXPECT_EQ(lib->ClassDescAt(1), nullptr);

    // The directory creates the module's class.
    const Class_ID thing(0x7e57a001, 0x7e57a002);
    ClassDesc* cd = ClassDirectory::Instance().FindClass(REF_TARGET_CLASS_ID, thing);
    ASSERT_EQ(cd, lib->ClassDescAt(0));
    EXPECT_EQ(cd->HInstance(), lib->Instance());
    auto* made = static_cast<ReferenceTarget*>(CreateInstance(REF_TARGET_CLASS_ID, thing));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassID(), thing);
    made->DeleteThis();

    // The host learns of the class's action table, and keeps it until the unload.
    constexpr ActionTableId testTableId = 0x7e57a0a0;
    IActionManager* actions = GetCOREInterface()->GetActionManager();
    ActionTable* table = actions->FindTable(testTableId);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, cd->GetActionTable(0));
    EXPECT_EQ(table->GetInstance(), lib->Instance());

    lib->Unload();
    EXPECT_EQ(ClassDirectory::Instance().FindClass(REF_TARGET_CLASS_ID, thing), nullptr);
    EXPECT_EQ(host::NotificationRegistrationCount(), registrationsBefore);
    EXPECT_EQ(actions->FindTable(testTableId), nullptr);
    // The table goes while the module's code is still there.
    const std::vector<std::string> records = host::DebugOutputRecords();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[records.size() - 3], "test module: DllMain 0");
    EXPECT_EQ(records[records.size() - 2], "test module: action table deleted");
    EXPECT_EQ(records.back(), "test module: destroy");
}

TEST_F(DlopenLoad, TheWindowsFileNameCanBeGiven) {
    std::string error;
    auto lib = host::PluginLibrary::Load(TEST_MODULE_PATH, error,
                                         {.windowsFileName = L"D:\\Max\\plugins\\x.dlt"});
    ASSERT_TRUE(lib) << error;
    wchar_t buffer[64];
    EXPECT_EQ(GetModuleFileNameW(lib->Instance(), buffer, 64), 20u);
    EXPECT_STREQ(buffer, L"D:\\Max\\plugins\\x.dlt");
}

TEST_F(DlopenLoad, AMissingExportIsAnErrorAndTheModuleIsClosed) {
    const std::size_t registrationsBefore = host::NotificationRegistrationCount();
    std::string error;
    EXPECT_FALSE(host::PluginLibrary::Load(TEST_MODULE_NOINIT_PATH, error));
    EXPECT_NE(error.find("lacks the export(s) LibInitialize"), std::string::npos) << error;
    EXPECT_EQ(ClassDirectory::Instance().Count(), 0);
    // Its globals were built by dlopen and destroyed by the close; it never got DllMain.
    const std::vector<std::string> expected = {"test module: construct", "test module: destroy"};
    EXPECT_EQ(host::DebugOutputRecords(), expected);
    EXPECT_EQ(host::NotificationRegistrationCount(), registrationsBefore);
}

TEST_F(DlopenLoad, AFileThatCannotBeOpenedIsAnError) {
    std::string error;
    EXPECT_FALSE(host::PluginLibrary::Load("/nonexistent/Lintra4_2017.dlt", error));
    EXPECT_NE(error.find("cannot load plug-in /nonexistent/Lintra4_2017.dlt"), std::string::npos)
        << error;
}

// A library cut short would map pages past the file's end: its own headers refuse it
// before it is mapped.
TEST_F(DlopenLoad, AFileItsOwnHeadersDoNotFitIsRefusedUnmapped) {
    std::ifstream in(TEST_MODULE_PATH, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(whole.size(), 4096u);
    const ScratchFolder dir("lnt4-elf-image-check");
    struct Case {
        std::string name;
        std::string bytes;
        const char* why;
    };
    const char* const cutShort = "the file is cut short: its headers place data past its end";
    const Case cases[] = {
        {"empty", "", "the file is shorter than an ELF header"},
        {"text", std::string(100, 'x'), "the file is not an ELF library"},
        {"headers only", whole.substr(0, 100), cutShort},
        {"half", whole.substr(0, whole.size() / 2), cutShort},
        {"all but the end", whole.substr(0, whole.size() - 16), cutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path / "Lintra4_2017.dlt";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        std::string error;
        EXPECT_FALSE(host::PluginLibrary::Load(path, error));
        EXPECT_EQ(error, "cannot load plug-in " + path.string() + ": " + c.why);
    }
}

// The part made read-only after relocation, as a linker that pads it to its page's end
// writes it: its own loaded segment ends mid-page, the next starts in that page. The test
// module's writable segment is split where the section holding the last protected byte
// starts (the note's header, which the loader does without, becomes the second half), and
// the protected range is then given each end.
TEST_F(DlopenLoad, AProtectedRangeIsHeldToThePagesTheSegmentsMap) {
    std::ifstream in(TEST_MODULE_PATH, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), {}};
    auto at = [&](auto& value, std::size_t offset) {
        ASSERT_LE(offset + sizeof value, whole.size());
        std::memcpy(&value, whole.data() + offset, sizeof value);
    };
    Elf64_Ehdr header{};
    at(header, 0);
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    for (std::size_t i = 0; i < segments.size(); ++i)
        at(segments[i], header.e_phoff + i * sizeof(Elf64_Phdr));
    auto index = [&](auto test) {
        return std::find_if(segments.begin(), segments.end(), test) - segments.begin();
    };
    const auto data = index([](auto& s) { return s.p_type == PT_LOAD && (s.p_flags & PF_W); });
    const auto relro = index([](auto& s) { return s.p_type == PT_GNU_RELRO; });
    const auto note = index([](auto& s) { return s.p_type == PT_NOTE; });
    ASSERT_LT(data, note);
    ASSERT_LT(relro, std::ssize(segments));
    const std::uint64_t protectedEnd = segments[relro].p_vaddr + segments[relro].p_memsz;
    std::uint64_t cut = 0;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        at(section, header.e_shoff + i * sizeof section);
        if ((section.sh_flags & SHF_ALLOC) && section.sh_addr < protectedEnd &&
            protectedEnd - 1 < section.sh_addr + section.sh_size)
            cut = section.sh_addr;
    }
    const Elf64_Phdr rw = segments[data];
    ASSERT_GT(cut, rw.p_vaddr);
    ASSERT_NE(cut % 4096, 0u);
    const std::uint64_t head = cut - rw.p_vaddr;
    Elf64_Phdr first = rw, second = rw;
    first.p_filesz = first.p_memsz = head;
    second.p_offset += head;
    second.p_vaddr = second.p_paddr = cut;
    second.p_filesz -= head;
    second.p_memsz -= head;
    const std::uint64_t pageAfterCut = (cut / 4096 + 1) * 4096;
    const std::uint64_t mappedEnd = (rw.p_vaddr + rw.p_memsz + 4095) / 4096 * 4096;

    const ScratchFolder dir("lnt4-elf-relro");
    const std::string outside =
        "the file is damaged: a segment the loader protects or reads lies outside its loaded "
        "segments";
    struct Case {
        std::string name;
        std::uint64_t protectedBytes;  // from the range's start
        std::string why;               // empty: it loads
    };
    const std::uint64_t start = segments[relro].p_vaddr;
    const Case cases[] = {
        {"padded to the page's end past its segment", pageAfterCut - start, ""},
        {"a page past the mapped pages", mappedEnd + 4096 - start, outside},
        {"its end past the address space", ~std::uint64_t{0} - start + 4097, outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = whole;
        Elf64_Phdr changed = segments[relro];
        changed.p_memsz = c.protectedBytes;
        auto put = [&](const Elf64_Phdr& s, std::ptrdiff_t i) {
            std::memcpy(bytes.data() + header.e_phoff + i * sizeof s, &s, sizeof s);
        };
        put(first, data);
        put(second, note);
        put(changed, relro);
        const auto folder = dir.path / std::to_string(&c - cases);
        std::filesystem::create_directory(folder);
        const auto path = folder / "Lintra4Test_2016.dlt";
        std::ofstream(path, std::ios::binary) << bytes;
        std::string error;
        auto lib = host::PluginLibrary::Load(path, error);
        if (c.why.empty()) {
            ASSERT_TRUE(lib) << error;
            EXPECT_EQ(lib->NumberClasses(), 1);
            lib->Unload();
        } else {
            EXPECT_FALSE(lib);
            EXPECT_EQ(error, "cannot load plug-in " + path.string() + ": " + c.why);
        }
    }
}

// Under the sanitizers the thousands of changed files take minutes; the default tree runs
// them.
using lnt4test::Sanitized;

// A changed bit in the first 4 KiB of a module (its headers, notes, hash table, symbols,
// strings, versions and relocations) never crashes the loader: the check refuses the file,
// or the loader loads or refuses it. Byte k has bit k % 8 changed: every byte of the first
// KiB, where the headers are, and every fourth after it.
// The files are checked and loaded in child processes, a batch each; a batch that a signal
// ends is run again a file at a time, so that the failure names the byte.
TEST_F(DlopenLoad, AChangedBitInTheHeadersNeverCrashesTheLoader) {
    if (Sanitized) GTEST_SKIP() << "the loader meets the changed files in the default tree";
    std::ifstream in(TEST_MODULE_PATH, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::size_t checked = std::min<std::size_t>(bytes.size(), 4096);
    const ScratchFolder dir("lnt4-elf-bit-flips");
    auto changed = [&](std::size_t k) {
        std::vector<char> copy = bytes;
        copy[k] = static_cast<char>(copy[k] ^ (1 << (k % 8)));
        return copy;
    };
    auto step = [](std::size_t k) -> std::size_t { return k < 1024 ? 1 : 4; };
    // Whether checking and loading the files of bytes [first, end), each with its bit
    // changed, ends without a signal.
    auto survives = [&](std::size_t first, std::size_t end) {
        const pid_t child = fork();
        if (child == 0) {
            for (std::size_t k = first; k < end; k += step(k)) {
                const auto path = dir.path / ("m" + std::to_string(k) + ".dlt");
                const std::vector<char> copy = changed(k);
                std::ofstream(path, std::ios::binary)
                    .write(copy.data(), static_cast<std::streamsize>(copy.size()));
                std::string why;
                if (host::CheckElfImage(path, why))
                    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) dlclose(handle);
                std::filesystem::remove(path);
            }
            _exit(0);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    };
    constexpr std::size_t Batch = 64;
    for (std::size_t first = 0; first < checked; first += Batch) {
        const std::size_t end = std::min(checked, first + Batch);
        if (survives(first, end)) continue;
        bool named = false;
        for (std::size_t k = first; k < end; k += step(k))
            if (!survives(k, k + 1)) {
                ADD_FAILURE() << "bit " << k % 8 << " of byte " << k << " crashes the loader";
                named = true;
            }
        if (!named) ADD_FAILURE() << "bytes " << first << " to " << end - 1 << " crash the loader";
    }
}

}  // namespace

// ---- the test kit's fixture around the loader ----

class PluginFixture : public host::HostFixture {};

TEST_F(PluginFixture, LoadsTheModuleAndLeavesNothingBehind) {
    EXPECT_TRUE(std::filesystem::is_directory(Root()));
    host::PluginLibrary* lib = LoadPlugin(TEST_MODULE_PATH);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->NumberClasses(), 1);
    EXPECT_EQ(host::NotificationRegistrationCount(), 1u);
    // TearDown unloads and checks that the module's registration went with it.
}
