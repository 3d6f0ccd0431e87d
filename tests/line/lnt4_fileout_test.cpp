/*
 * Tests the render effect that writes a frame's lines to an EPS or AIEPS vector file. It covers
 * the effect's two parameter blocks, how the filter block turns check boxes into exclusion lists,
 * how frame numbers enter file names and how each format is set up. It then checks the files
 * written by direct OutputVectorFile calls and by full renders of a demo scene. FileOutRootTest
 * points the host file system at a new temporary folder, so host paths such as C:\out\lines.eps
 * land below it, and it requires every file read or listed to open in Ghostscript.
 * OutputVectorFileTest drives one effect with no line effect present, while FileOutRenderTest adds
 * a line effect and the output effect to the scene and renders through the host render loop.
 */
#include "line/lnt4_fileout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/language.h"
#include "frame/module_seams.h"
#include "host/base/debug_output.h"
#include "host/core/interface.h"
#include "host/core/render_state.h"
#include "host/os/file_system.h"
#include "host/pb2/iparam_block2.h"
#include "host/pb2/param_block_desc2.h"
#include "host/ref/remap_dir.h"
#include "host/render/check_abort_callback.h"
#include "host/render/host_render_context.h"
#include "host/render/render_loop.h"
#include "host/scene/demo_scene.h"
#include "host/scene/scene.h"
#include "host/testkit/owned.h"
#include "line/ai_eps_image.h"
#include "line/eps_image.h"
#include "line/line_render_state.h"
#include "line/lnt4_frame_render_info.h"
#include "line/lnt4_line.h"
#include "line/lnt4_lineset.h"
#include "line/lnt4_lineset_blocks.h"
#include "tests/frame/plugin_test_env.h"
#include "tests/line/demo_line_effect.h"
#include "tests/support/ghostscript.h"

namespace lnt4_fileout_test {

namespace fs = std::filesystem;
using Kind = VectorCommandKind;

// Creates the effect through its class descriptor and wraps it in host::Owned so each test
// releases it; the static_cast depends on the descriptor creating a Lnt4FileOut.
host::Owned<Lnt4FileOut> NewFileOut() {
    return host::Owned<Lnt4FileOut>(static_cast<Lnt4FileOut*>(GetLnt4FileoutDesc()->Create(FALSE)));
}

// Block 0 is the file block. The name is stored as entered, and any frame number is added only
// when a file is written. The type picks the format, FileOutAIEPS or FileOutEPS; MakeFileOutImage
// gives no image for other values.
void SetFile(Lnt4FileOut& fileout, const wchar_t* name, int type) {
    fileout.GetParamBlock(0)->SetValue(fileout_fileName, 0, name);
    fileout.GetParamBlock(0)->SetValue(fileout_fileType, 0, type);
}

// The file text of a frame with no line at all: header, coordinate set-up and trailer.
std::string EmptyFrameText(int fileType, int width, int height) {
    // Builds the expected text the same way a written frame is built: choose the image by type,
    // set it up for the frame size, then optimize. Callers pass only FileOutAIEPS or FileOutEPS,
    // because any other type gives a null image.
    std::unique_ptr<VectorImage> image = MakeFileOutImage(fileType);
    SetUpFileOutImage(*image, static_cast<float>(width), static_cast<float>(height));
    image->Optimize();
    // The written file ends each line in CR LF, so a '\r' is put before every '\n' of the image
    // text; for example "%%EOF\n" becomes "%%EOF\r\n".
    std::string crlf;
    for (char c : static_cast<EPSImage&>(*image).Text()) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// Matches may overlap, because the next search starts one character past the last match:
// Count("aaa", "aa") is 2.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The file block has two parameters: type, an int from 0 to 1 with default 0, and name, a string.
// Neither gets an automatic dialog control, so the rollout procedure must show and set both.
TEST(FileOutBlocks, FileBlockHoldsTypeAndNameForTheRolloutProcedure) {
    ParamBlockDesc2& desc = *GetLnt4FileoutBlockDescs()[0];
    EXPECT_STREQ(desc.int_name, L"lintra4_fileout");
    EXPECT_EQ(desc.flags, P_AUTO_CONSTRUCT | P_AUTO_UI);
    EXPECT_EQ(desc.ref_no, 0);
    EXPECT_EQ(desc.dlg_template, 9147);
    EXPECT_EQ(desc.title, 13001);
    ASSERT_EQ(desc.Count(), 2);
    const ParamDef& type = *desc.GetParamDefByIndex(0);
    EXPECT_EQ(type.ID, fileout_fileType);
    EXPECT_STREQ(type.int_name, L"fileType");
    EXPECT_EQ(type.type, TYPE_INT);
    EXPECT_EQ(type.def.i, 0);
    EXPECT_EQ(type.range_low.i, 0);
    EXPECT_EQ(type.range_high.i, 1);
    EXPECT_EQ(host::ControlOf(type), host::ParamControl::None);
    EXPECT_EQ(type.local_name, 3010);
    const ParamDef& name = *desc.GetParamDefByIndex(1);
    EXPECT_EQ(name.ID, fileout_fileName);
    EXPECT_STREQ(name.int_name, L"fileName");
    EXPECT_EQ(name.type, TYPE_STRING);
    EXPECT_EQ(host::ControlOf(name), host::ParamControl::None);
    EXPECT_EQ(name.local_name, 3011);

    // A new effect starts in the AIEPS format, which is type 0, with an empty name; an empty name
    // makes OutputVectorFile write nothing.
    host::Owned<Lnt4FileOut> fileout = NewFileOut();
    EXPECT_EQ(fileout->GetParamBlock(0)->GetInt(fileout_fileType, 0), FileOutAIEPS);
    EXPECT_STREQ(fileout->GetParamBlock(0)->GetStr(fileout_fileName, 0), L"");
}

TEST(FileOutBlocks, FilterBlockDeclaresOneCheckBoxPerSwitchInItsOrder) {
    ParamBlockDesc2& desc = *GetLnt4FileoutBlockDescs()[1];
    EXPECT_STREQ(desc.int_name, L"lintra4_fileout_line");
    EXPECT_EQ(desc.ID, 1);
    EXPECT_EQ(desc.flags, P_AUTO_CONSTRUCT | P_AUTO_UI);
    EXPECT_EQ(desc.ref_no, 1);
    EXPECT_EQ(desc.dlg_template, 9148);
    EXPECT_EQ(desc.title, 13002);
    struct Row {
        ParamID id;
        const wchar_t* name;
        int control;
        int label;
    };
    // The ids skip 2 and 9, so the loop walks definitions by index 0 to 9 and compares each one's
    // id against the row; index 10 is the line set ID table, checked after the loop.
    const Row rows[] = {
        {0, L"visibleLineEnable", 1138, 7012}, {1, L"hiddenLineEnable", 1139, 7013},
        {3, L"outlineEnable", 1142, 7015},     {4, L"objectEnable", 1143, 7016},
        {5, L"isectEnable", 1144, 7017},       {6, L"smoothEnable", 1145, 7018},
        {7, L"matidEnable", 1146, 7019},       {8, L"normalEnable", 1147, 7020},
        {10, L"selEnable", 1148, 7022},        {11, L"wireEnable", 1149, 7023},
    };
    ASSERT_EQ(desc.Count(), 11);
    for (int i = 0; i < 10; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const ParamDef& def = *desc.GetParamDefByIndex(i);
        EXPECT_EQ(def.ID, row.id);
        EXPECT_STREQ(def.int_name, row.name);
        EXPECT_EQ(def.type, TYPE_BOOL);
        // Every switch defaults to on, which is why a new effect excludes nothing.
        EXPECT_EQ(def.def.i, 1);
        EXPECT_EQ(host::ControlOf(def), host::ParamControl::CheckBox);
        EXPECT_EQ(def.ctrl_IDs, std::vector<int>{row.control});
        EXPECT_EQ(def.local_name, row.label);
    }
    const ParamDef& ids = *desc.GetParamDefByIndex(10);
    EXPECT_EQ(ids.ID, fileout_linesetID);
    EXPECT_STREQ(ids.int_name, L"linesetID");
    EXPECT_EQ(ids.type, TYPE_BOOL_TAB);
    // Eight entries, one check box each; entry i stands for line set ID i + 1, as the filter cases
    // below show.
    EXPECT_EQ(ids.tab_size, 8);
    EXPECT_EQ(host::ControlOf(ids), host::ParamControl::CheckBoxPerEntry);
    EXPECT_EQ(ids.ctrl_IDs, (std::vector<int>{1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058}));
    EXPECT_EQ(ids.local_name, 7021);

    // A new effect writes everything.
    host::Owned<Lnt4FileOut> fileout = NewFileOut();
    EXPECT_EQ(fileout->GetParamBlock(1)->Count(fileout_linesetID), 8);
    // With every switch on, ReadFileOutFilters returns a default FileOutFilters: both halves on
    // and both exclusion lists empty.
    EXPECT_EQ(ReadFileOutFilters(fileout->GetParamBlock(1), 0), FileOutFilters{});
}

// Turns off one switch or table entry at a time on a new effect. FileOutFilters holds, in order:
// visible on, hidden on, excluded line set IDs, then excluded edge kinds.
TEST(FileOutFilters, EachSwitchOffExcludesItsHalfKindOrId) {
    struct Case {
        ParamID id;
        int entry;
        FileOutFilters expected;
    };
    auto kinds = [](std::vector<std::int32_t> k) { return FileOutFilters{true, true, {}, k}; };
    auto ids = [](std::vector<std::int32_t> i) { return FileOutFilters{true, true, i, {}}; };
    // Kind numbers follow this list rather than the parameter ids: outline 0 through normal 5,
    // then wire 6 and selected 7. A line set ID is its table entry plus one, so entry 0 gives 1
    // and entry 7 gives 8.
    const Case cases[] = {
        {fileout_visibleLineEnable, 0, {false, true, {}, {}}},
        {fileout_hiddenLineEnable, 0, {true, false, {}, {}}},
        {fileout_outlineEnable, 0, kinds({0})},
        {fileout_objectEnable, 0, kinds({1})},
        {fileout_isectEnable, 0, kinds({2})},
        {fileout_smoothEnable, 0, kinds({3})},
        {fileout_matidEnable, 0, kinds({4})},
        {fileout_normalEnable, 0, kinds({5})},
        // Wire edges have the switch with id 11, selected edges the one with id 10.
        {fileout_wireEnable, 0, kinds({6})},
        {fileout_selEnable, 0, kinds({7})},
        {fileout_linesetID, 0, ids({1})},
        {fileout_linesetID, 7, ids({8})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " entry " << c.entry);
        host::Owned<Lnt4FileOut> fileout = NewFileOut();
        IParamBlock2* block = fileout->GetParamBlock(1);
        // The call sets value 0 at time 0 for the given table entry; plain switches use entry 0.
        ASSERT_TRUE(block->SetValue(c.id, 0, 0, c.entry));
        EXPECT_EQ(ReadFileOutFilters(block, 0), c.expected);
    }
    // Several at once keep kind and id order.
    host::Owned<Lnt4FileOut> fileout = NewFileOut();
    IParamBlock2* block = fileout->GetParamBlock(1);
    // Switches go off out of kind order (selected, outline, wire) and IDs go off as 6 then 3
    // (entries 5 then 2). The result still lists kinds 0, 6, 7 and IDs 3, 6 in ascending order.
    for (ParamID id : {fileout_selEnable, fileout_outlineEnable, fileout_wireEnable})
        block->SetValue(id, 0, 0);
    block->SetValue(fileout_linesetID, 0, 0, 5);
    block->SetValue(fileout_linesetID, 0, 0, 2);
    EXPECT_EQ(ReadFileOutFilters(block, 0), (FileOutFilters{true, true, {3, 6}, {0, 6, 7}}));
    // A null block reads as the default, so nothing is excluded.
    EXPECT_EQ(ReadFileOutFilters(nullptr, 0), FileOutFilters{});
}

// The frame number is padded to four characters and put before the last dot of the name. Longer
// numbers keep every digit, and a negative number keeps its sign inside the four characters (-5
// gives -005). A dot in a folder name such as v1.2 is not an extension, so a name without one gets
// the number at its end.
TEST(FileOutFrameName, FrameNumberGoesBetweenNameAndExtension) {
    struct Case {
        const wchar_t* name;
        int frame;
        const wchar_t* expected;
    };
    for (const Case& c : {
             Case{L"C:\\out\\lines.eps", 12, L"C:\\out\\lines0012.eps"},
             Case{L"C:\\out\\lines.eps", 12345, L"C:\\out\\lines12345.eps"},
             Case{L"name.eps", 9999, L"name9999.eps"},
             Case{L"name.eps", 10000, L"name10000.eps"},
             Case{L"name.eps", 0, L"name0000.eps"},
             Case{L"name.eps", -5, L"name-005.eps"},
             Case{L"name.eps", -12345, L"name-12345.eps"},
             Case{L"C:\\v1.2\\lines", 3, L"C:\\v1.2\\lines0003"},
             Case{L"D:a.b.eps", 7, L"D:a.b0007.eps"},
         }) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FileOutFrameName(c.name, c.frame), c.expected);
    }
}

TEST(FileOutImage, FileTypeChoosesTheFormatAndItsSetUp) {
    // Only types 0 and 1 give an image; 2 and -1 give null.
    EXPECT_EQ(MakeFileOutImage(2), nullptr);
    EXPECT_EQ(MakeFileOutImage(-1), nullptr);
    struct Case {
        int fileType;
        bool illustrator;
        std::vector<Kind> setUp;
    };
    for (const Case& c :
         {Case{FileOutAIEPS, true, {Kind::Translate, Kind::Scale, Kind::LineJoin, Kind::LineCap}},
          Case{FileOutEPS,
               false,
               {Kind::Translate, Kind::Scale, Kind::ClipRect, Kind::LineJoin, Kind::LineCap}}}) {
        SCOPED_TRACE(c.fileType);
        std::unique_ptr<VectorImage> image = MakeFileOutImage(c.fileType);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(dynamic_cast<AIEPSImage*>(image.get()) != nullptr, c.illustrator);
        // Both formats set tolerance 0.01 and a bounding box equal to the frame, then record the
        // set-up commands checked below. Only plain EPS adds a clip rectangle of the frame before
        // line join and line cap, both 1.
        SetUpFileOutImage(*image, 160, 120);
        EXPECT_EQ(image->Tolerance(), 0.01f);
        const EPSBoundingBox& box = static_cast<EPSImage&>(*image).BoundingBox();
        EXPECT_EQ((std::vector<float>{box.x0, box.y0, box.x1, box.y1}),
                  (std::vector<float>{0, 0, 160, 120}));
        std::vector<Kind> kinds;
        for (const VectorCommand& command : image->Commands())
            kinds.push_back(command.kind);
        EXPECT_EQ(kinds, c.setUp);
        auto it = image->Commands().begin();
        // Translate (0, 120) followed by scale (1, -1) maps a frame point (x, y) to (x, 120 - y),
        // so the frame's top row y = 0 lands at y = 120 in PostScript's upward y.
        EXPECT_EQ((it++)->values, (std::vector<float>{0, 120}));
        EXPECT_EQ((it++)->values, (std::vector<float>{1, -1}));
        if (!c.illustrator) {
            EXPECT_EQ((it++)->values, (std::vector<float>{0, 0, 160, 120}));
        }
        EXPECT_EQ((it++)->integer, 1);
        EXPECT_EQ(it->integer, 1);
    }
}

// Any sub-anim index, here 0, 1 or 5, returns the file block under the title name. References
// number two, index 1 being the filter block; index 2 reads null and SetReference on it changes
// nothing. Blocks are also found by ID, 0 and 1.
TEST(Lnt4FileOut, HostSeesOneSubAnimAndTwoBlockReferences) {
    host::Owned<Lnt4FileOut> fileout = NewFileOut();
    IParamBlock2* file = fileout->GetParamBlock(0);
    IParamBlock2* filters = fileout->GetParamBlock(1);
    ASSERT_TRUE(file && filters && file != filters);
    EXPECT_EQ(fileout->ClassID(), Class_ID(0x4ce84a1b, 0x663e60cf));
    EXPECT_EQ(fileout->SuperClassID(), RENDER_EFFECT_CLASS_ID);
    // The effect's name, its class name and its sub-anim name all come from string resource 13001,
    // which is also the file block's rollout title.
    const std::wstring title = StringOrEmpty(13001);
    EXPECT_EQ(fileout->GetName(), title);
    // Starting from a non-empty string shows that GetClassName leaves exactly the title, not the
    // old text.
    MSTR className = L"stale";
    fileout->GetClassName(className);
    EXPECT_EQ(className, title.c_str());

    EXPECT_EQ(fileout->NumSubs(), 1);
    for (int i : {0, 1, 5}) {
        EXPECT_EQ(fileout->SubAnim(i), file);
        EXPECT_EQ(fileout->SubAnimName(i), title.c_str());
    }
    EXPECT_EQ(fileout->NumRefs(), 2);
    EXPECT_EQ(fileout->GetReference(1), filters);
    EXPECT_EQ(fileout->GetReference(2), nullptr);
    fileout->SetReference(2, file);  // ignored
    EXPECT_EQ(fileout->GetReference(2), nullptr);
    EXPECT_EQ(fileout->NumParamBlocks(), 2);
    EXPECT_EQ(fileout->GetParamBlockByID(0), file);
    EXPECT_EQ(fileout->GetParamBlockByID(1), filters);
    EXPECT_EQ(fileout->GetParamBlockByID(2), nullptr);
}

TEST(Lnt4FileOut, CloneGetsItsOwnCopiesOfBothBlocks) {
    host::Owned<Lnt4FileOut> fileout = NewFileOut();
    SetFile(*fileout, L"C:\\out\\lines.eps", FileOutEPS);
    fileout->GetParamBlock(1)->SetValue(fileout_linesetID, 0, 0, 3);
    // The clone must get new blocks owned by itself that hold the same values: entry 3 switched
    // off in the ID table reads back as excluded ID 4.
    host::Owned<Lnt4FileOut> clone(static_cast<Lnt4FileOut*>(CloneRefHierarchy(fileout.get())));
    ASSERT_NE(clone, nullptr);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(clone->GetParamBlock(i), nullptr);
        EXPECT_NE(clone->GetParamBlock(i), fileout->GetParamBlock(i));
        EXPECT_EQ(clone->GetParamBlock(i)->GetOwner(), clone.get());
    }
    EXPECT_STREQ(clone->GetParamBlock(0)->GetStr(fileout_fileName, 0), L"C:\\out\\lines.eps");
    EXPECT_EQ(clone->GetParamBlock(0)->GetInt(fileout_fileType, 0), FileOutEPS);
    EXPECT_EQ(ReadFileOutFilters(clone->GetParamBlock(1), 0).excludedLineSetIds,
              std::vector<std::int32_t>{4});
    // The copies are independent.
    clone->GetParamBlock(0)->SetValue(fileout_fileName, 0, L"C:\\other.eps");
    EXPECT_STREQ(fileout->GetParamBlock(0)->GetStr(fileout_fileName, 0), L"C:\\out\\lines.eps");
}

// A fresh stand-in root below which the tests' files go; the program's own root comes back
// afterwards.
class FileOutRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old root is saved before anything changes, so TearDown can restore it even after a
        // failed assertion.
        previousRoot = host::FileSystemRoot();
        std::string pattern = (fs::temp_directory_path() / "lnt4-fileout-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is
        // passed and then taken as the root.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        host::SetFileSystemRoot(root);
        // Host paths like C:\out\lines.eps resolve to root/C/out/lines.eps, so that folder is
        // created for the writes.
        fs::create_directories(root / "C" / "out");
        // Output is captured so tests can check the reports: none on a normal write, one record
        // for a file that cannot be written.
        host::CaptureDebugOutput();
    }
    void TearDown() override {
        // Undoes SetUp in reverse and also resets render state such as the time type set by tests;
        // the error_code form of remove_all keeps a failed removal from throwing.
        host::ResetDebugOutput();
        host::ResetRenderState();
        host::SetFileSystemRoot(previousRoot);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Every file read or listed must also open in Ghostscript without an error.
    std::string Read(const fs::path& relative) {
        // A missing file skips the Ghostscript check and reads as an empty string, which the
        // caller's expectations then catch.
        if (fs::exists(root / relative)) {
            EXPECT_TRUE(ghostscript::OpensWithoutError(root / relative));
        }
        std::ifstream in(root / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The file names in C/out.
    std::set<std::string> Written() {
        std::set<std::string> names;
        // directory_iterator throws if C/out is missing, so listing requires the folder to exist.
        for (const fs::directory_entry& entry : fs::directory_iterator(root / "C" / "out")) {
            EXPECT_TRUE(ghostscript::OpensWithoutError(entry.path()));
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path root;
    fs::path previousRoot;
};

class AlwaysAbort : public CheckAbortCallback {
public:
    // Reports an abort on every check, so OutputVectorFile writes nothing.
    BOOL Check() override { return TRUE; }
    BOOL Progress(int, int) override { return TRUE; }
    void SetTitle(const MCHAR*) override {}
};

class NeverAbort : public CheckAbortCallback {
public:
    // Never reports an abort, which writes the file just as passing no callback does.
    BOOL Check() override { return FALSE; }
    BOOL Progress(int, int) override { return FALSE; }
    void SetTitle(const MCHAR*) override {}
};

// OutputVectorFile called directly, with no line effect in the scene.
class OutputVectorFileTest : public FileOutRootTest {
protected:
    void SetUp() override {
        FileOutRootTest::SetUp();
        // The device size is the frame size that the written bounding box reports, 64 by 48.
        context.devWidth = 64;
        context.devHeight = 48;
    }
    host::HostRenderContext context;
    host::Owned<Lnt4FileOut> fileout = NewFileOut();
};

TEST_F(OutputVectorFileTest, WritesNothingWithoutANameAFormatARenderContextOrAfterAnAbort) {
    AlwaysAbort aborting;
    NeverAbort going;
    struct Case {
        const char* label;
        const wchar_t* name;
        int type;
        bool withContext;
        CheckAbortCallback* callback;
        bool written;
    };
    const wchar_t* path = L"C:\\out\\lines.eps";
    // The file is written only with a name, a known type, a render context and no abort; a null
    // callback counts as no abort. Each case deletes the file first so an earlier write cannot
    // pass it.
    for (const Case& c : {Case{"written", path, FileOutEPS, true, &going, true},
                          Case{"without a callback", path, FileOutAIEPS, true, nullptr, true},
                          Case{"empty name", L"", FileOutEPS, true, &going, false},
                          Case{"type 2", path, 2, true, &going, false},
                          Case{"no render context", path, FileOutEPS, false, &going, false},
                          Case{"aborted", path, FileOutEPS, true, &aborting, false}}) {
        SCOPED_TRACE(c.label);
        fs::remove(root / "C" / "out" / "lines.eps");
        SetFile(*fileout, c.name, c.type);
        fileout->OutputVectorFile(0, c.withContext ? &context : nullptr, c.callback);
        EXPECT_EQ(fs::exists(root / "C" / "out" / "lines.eps"), c.written);
        // The image is gone with the call: a delegate asked now writes nothing.
        EXPECT_FALSE(fileout->GetLineDrawDelegate(0, {L"Lines"})->BeginLineSet({}, 0, false));
    }
    // None of these skipped writes produces a debug record.
    EXPECT_TRUE(host::DebugOutputRecords().empty());
}

TEST_F(OutputVectorFileTest, FrameWithoutLinesHoldsHeaderSetUpAndTrailer) {
    for (int type : {FileOutAIEPS, FileOutEPS}) {
        SCOPED_TRACE(type);
        SetFile(*fileout, L"C:\\out\\lines.eps", type);
        fileout->OutputVectorFile(0, &context, nullptr);
        const std::string text = Read("C/out/lines.eps");
        // With no line effect in the scene, the file must match EmptyFrameText byte for byte.
        EXPECT_EQ(text, EmptyFrameText(type, 64, 48));
        EXPECT_NE(text.find("%%BoundingBox: 0 0 64 48\r\n"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 7), "%%EOF\r\n");
    }
}

TEST_F(OutputVectorFileTest, FramesOfAnAnimationGetNumberedNames) {
    struct Case {
        int timeType;
        int frame;
        const char* expected;
    };
    // Segment, range and pickup renders number the file by frame, while a single-frame render
    // keeps the name as entered whatever the time. Each time is frame × ticks per frame, so frame
    // 12 names lines0012.eps.
    for (const Case& c :
         {Case{REND_TIMESEGMENT, 12, "lines0012.eps"}, Case{REND_TIMERANGE, 9999, "lines9999.eps"},
          Case{REND_TIMEPICKUP, 10000, "lines10000.eps"},
          Case{REND_TIMESEGMENT, 0, "lines0000.eps"}, Case{REND_TIMESEGMENT, -5, "lines-005.eps"},
          Case{REND_TIMESINGLE, 10000, "lines.eps"}, Case{REND_TIMESINGLE, 12, "lines.eps"}}) {
        SCOPED_TRACE(c.expected);
        // The folder is cleared each case so Written sees only this case's file.
        fs::remove_all(root / "C" / "out");
        fs::create_directories(root / "C" / "out");
        ASSERT_TRUE(host::SetRendTimeType(c.timeType));
        SetFile(*fileout, L"C:\\out\\lines.eps", FileOutEPS);
        fileout->OutputVectorFile(c.frame * GetTicksPerFrame(), &context, nullptr);
        EXPECT_EQ(Written(), std::set<std::string>{c.expected});
    }
    // Times between frames belong to the frame they follow (toward zero).
    fs::remove_all(root / "C" / "out");
    fs::create_directories(root / "C" / "out");
    host::SetRendTimeType(REND_TIMESEGMENT);
    // No SetFile here: the name and EPS type from the loop stay. With t ticks per frame, 3t - 1
    // gives frame 2 and -t + 1 gives frame 0, not -1, because the division truncates toward zero.
    fileout->OutputVectorFile(3 * GetTicksPerFrame() - 1, &context, nullptr);
    fileout->OutputVectorFile(-GetTicksPerFrame() + 1, &context, nullptr);
    EXPECT_EQ(Written(), (std::set<std::string>{"lines0002.eps", "lines0000.eps"}));
}

// The demo scene rendered with a line effect of one line set ("Ink", every object) and a
// file output effect.
class FileOutRenderTest : public FileOutRootTest {
protected:
    void SetUp() override {
        FileOutRootTest::SetUp();
        demo = host::BuildDemoScene();
        const demolines::DemoLineEffect added = demolines::AddDemoLineEffect(demo);
        line = added.line;
        lineset = added.lineset;
        // The line set is named Ink, so its AIEPS layers appear as (Ink) for visible lines and
        // (Inkhidden) for hidden ones.
        line->SetLineSizeType(0, LineSizeAbsolute);
        lineset->GetParamBlock(lineset_main_block)->SetValue(lineset_name, 0, L"Ink");
        // The output starts as AIEPS at C:\out\lines.eps; tests change it with SetFile.
        fileout = AddFileOut(L"C:\\out\\lines.eps", FileOutAIEPS);
    }
    void TearDown() override {
        // Render info and the scene are cleared before the base TearDown so nothing from one
        // test's render reaches the next.
        host::ResetRenderState();
        GetMainFrameRenderInfo()->Clear();
        host::ResetScene();
        FileOutRootTest::TearDown();
    }

    Lnt4FileOut* AddFileOut(const wchar_t* name, int type) {
        auto* added = static_cast<Lnt4FileOut*>(GetLnt4FileoutDesc()->Create(FALSE));
        GetCOREInterface()->AddEffect(added);  // the effect list owns it
        SetFile(*added, name, type);
        return added;
    }
    host::RenderResult Render(TimeValue end = 0, bool withContext = true) {
        // Renders the whole scene at 160 by 120 from time 0 to end on two threads; withContext
        // false renders without a render context, which makes the output effect write nothing.
        host::RenderOptions options;
        options.width = Width;
        options.height = Height;
        options.end = end;
        options.withContext = withContext;
        options.threadCount = 2;
        return host::RenderScene(options);
    }
    void SetFilter(ParamID id, bool on, int entry = 0) {
        // Table entries use the entry argument; plain switches use entry 0.
        fileout->GetParamBlock(1)->SetValue(id, 0, on ? 1 : 0, entry);
    }

    static constexpr int Width = 160;
    static constexpr int Height = 120;
    host::DemoScene demo;
    Lnt4Line* line = nullptr;
    Lnt4Lineset* lineset = nullptr;  // held by the effect's "linesets"
    Lnt4FileOut* fileout = nullptr;  // held by the effect list
};

// The points of the "x y m" and "x y l" lines of a file.
std::vector<std::pair<float, float>> PathPoints(const std::string& text) {
    // A row counts only if it ends in " m" or " l" after its CR is dropped; its first two numbers
    // are taken, and a row not starting with two numbers is skipped.
    std::vector<std::pair<float, float>> points;
    std::istringstream lines(text);
    for (std::string row; std::getline(lines, row);) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (row.size() < 3 ||
            (row.substr(row.size() - 2) != " m" && row.substr(row.size() - 2) != " l"))
            continue;
        std::istringstream numbers(row);
        float x = 0, y = 0;
        if (numbers >> x >> y) points.emplace_back(x, y);
    }
    return points;
}

TEST_F(FileOutRenderTest, RenderedFrameWritesItsLinesInEitherFormat) {
    struct Case {
        int type;
        const char* marker;  // what only this format writes
        const char* stroke;
    };
    // Plain EPS is told apart by its two set-up lines with the translate and scale values above,
    // AIEPS by its layer start. The stroke operator is S on a line of its own.
    for (const Case& c : {Case{FileOutEPS, "0 120 _t\r\n1 -1 _s\r\n", "\r\nS\r\n"},
                          Case{FileOutAIEPS, "%AI5_BeginLayer\r\n", "\r\nS\r\n"}}) {
        SCOPED_TRACE(c.type);
        SetFile(*fileout, L"C:\\out\\lines.eps", c.type);
        ASSERT_TRUE(Render().completed);
        const std::string text = Read("C/out/lines.eps");
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\r\n", 0), 0u);
        EXPECT_NE(text.find("%%BoundingBox: 0 0 160 120\r\n"), std::string::npos);
        EXPECT_NE(text.find(c.marker), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 7), "%%EOF\r\n");
        // Every '\n' must be part of a CR LF pair, or the two counts differ.
        EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n")) << "every line ends in CR LF";
        EXPECT_GT(Count(text, c.stroke), 3);
        // Lines lie on the frame (Illustrator points are already flipped to PostScript y).
        const auto points = PathPoints(text);
        EXPECT_GT(points.size(), 20u);
        for (const auto& [x, y] : points) {
            // A margin of one unit on every side of the frame is allowed.
            EXPECT_TRUE(x >= -1 && x <= Width + 1 && y >= -1 && y <= Height + 1) << x << " " << y;
        }
    }
    EXPECT_TRUE(host::DebugOutputRecords().empty());
}

TEST_F(FileOutRenderTest, FiltersChooseTheLayersAndStrokesWritten) {
    // Hidden outline and object edges are switched on for the line set, so the hidden layer has
    // strokes to filter.
    IParamBlock2* hiddenKinds = lineset->GetParamBlockByID(lineset_edgeHidden_block);
    hiddenKinds->SetValue(lineset_edgeOutline, 0, 1);
    hiddenKinds->SetValue(lineset_edgeObject, 0, 1);
    struct Case {
        const char* label;
        std::vector<ParamID> off;
        int idOff;  // a line set ID switched off, or 0
        int visibleLayers;
        int hiddenLayers;
        bool strokes;
    };
    const std::vector<ParamID> allKinds = {
        fileout_outlineEnable, fileout_objectEnable, fileout_isectEnable, fileout_smoothEnable,
        fileout_matidEnable,   fileout_normalEnable, fileout_selEnable,   fileout_wireEnable};
    // The line set's ID is 1: switching off entry 0 (ID 1) drops both its layers, while ID 2 drops
    // neither. With every edge kind off the layers are still written but hold no stroke.
    const Case cases[] = {
        {"everything", {}, 0, 1, 1, true},
        {"hidden only", {fileout_visibleLineEnable}, 0, 0, 1, true},
        {"visible only", {fileout_hiddenLineEnable}, 0, 1, 0, true},
        {"another line set ID off", {}, 2, 1, 1, true},
        {"its line set ID off", {}, 1, 0, 0, false},
        {"both halves off", {fileout_visibleLineEnable, fileout_hiddenLineEnable}, 0, 0, 0, false},
        {"every edge kind off", allKinds, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The effect persists across cases, so every switch and ID entry is turned back on before
        // this case turns its own off.
        for (ParamID id : {fileout_visibleLineEnable, fileout_hiddenLineEnable})
            SetFilter(id, true);
        for (ParamID id : allKinds)
            SetFilter(id, true);
        for (int i = 0; i < 8; ++i)
            SetFilter(fileout_linesetID, true, i);
        for (ParamID id : c.off)
            SetFilter(id, false);
        if (c.idOff > 0) SetFilter(fileout_linesetID, false, c.idOff - 1);

        ASSERT_TRUE(Render().completed);
        const std::string text = Read("C/out/lines.eps");
        EXPECT_EQ(Count(text, "(Ink) Ln\r\n"), c.visibleLayers);
        EXPECT_EQ(Count(text, "(Inkhidden) Ln\r\n"), c.hiddenLayers);
        EXPECT_EQ(Count(text, "\r\nS\r\n") > 0, c.strokes);
        // When no layer is written, the file equals the empty frame, with nothing between the
        // set-up and the trailer.
        if (c.visibleLayers + c.hiddenLayers == 0) {
            EXPECT_EQ(text, EmptyFrameText(FileOutAIEPS, Width, Height));
        }
    }
}

TEST_F(FileOutRenderTest, EveryActiveLineEffectDrawsIntoTheOneFile) {
    // The line sets of every active line effect become layers of the same file; switching a line
    // effect off drops its layer from the next render.
    const demolines::DemoLineEffect second = demolines::AddDemoLineEffect(demo);
    second.lineset->GetParamBlock(lineset_main_block)->SetValue(lineset_name, 0, L"Second");
    ASSERT_TRUE(Render().completed);
    std::string text = Read("C/out/lines.eps");
    EXPECT_EQ(Count(text, "(Ink) Ln\r\n"), 1);
    EXPECT_EQ(Count(text, "(Second) Ln\r\n"), 1);

    second.line->SetActive(false);
    ASSERT_TRUE(Render().completed);
    text = Read("C/out/lines.eps");
    EXPECT_EQ(Count(text, "(Ink) Ln\r\n"), 1);
    EXPECT_EQ(Count(text, "(Second) Ln\r\n"), 0);
}

TEST_F(FileOutRenderTest, TwoOutputsOfOneFileWriteInTurnAndTheLaterWins) {
    // Both outputs write the same path in turn, so the file holds the later one's format: the
    // added EPS output overwrites AIEPS, and with the types swapped the AIEPS text wins.
    Lnt4FileOut* second = AddFileOut(L"C:\\out\\lines.eps", FileOutEPS);
    ASSERT_TRUE(Render().completed);
    EXPECT_EQ(Read("C/out/lines.eps").find("Adobe Illustrator"), std::string::npos);

    SetFile(*fileout, L"C:\\out\\lines.eps", FileOutEPS);
    SetFile(*second, L"C:\\out\\lines.eps", FileOutAIEPS);
    ASSERT_TRUE(Render().completed);
    EXPECT_NE(Read("C/out/lines.eps").find("%%Creator: Adobe Illustrator(R) 8.0"),
              std::string::npos);

    // An output switched off in the effect list writes nothing.
    second->SetActive(false);
    // With the second output inactive, the first, now EPS, alone writes the file.
    ASSERT_TRUE(Render().completed);
    EXPECT_EQ(Read("C/out/lines.eps").find("Adobe Illustrator"), std::string::npos);
}

TEST_F(FileOutRenderTest, AFileThatCannotBeWrittenIsReportedAndTheRenderGoesOn) {
    // Its folder is a file.
    std::ofstream(root / "C" / "blocker") << "not a folder";
    // A path through a regular file cannot be opened. The render still completes with its image,
    // one debug record names the path as entered, and the blocking file stays a file.
    SetFile(*fileout, L"C:\\blocker\\lines.eps", FileOutEPS);
    host::RenderResult result = Render();
    EXPECT_TRUE(result.completed) << result.error;
    EXPECT_TRUE(result.output);
    const std::vector<std::string> records = host::DebugOutputRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("C:\\blocker\\lines.eps"), std::string::npos) << records[0];
    EXPECT_TRUE(fs::is_regular_file(root / "C" / "blocker"));
}

TEST_F(FileOutRenderTest, AFrameRenderedWithoutARenderContextWritesNoFile) {
    // SetUp created C/out, so Written cannot throw and an empty set means no file was made.
    host::RenderResult result = Render(0, false);
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_TRUE(Written().empty());
}

TEST_F(FileOutRenderTest, AnAnimationWritesOneNumberedFilePerFrame) {
    ASSERT_TRUE(host::SetRendTimeType(REND_TIMESEGMENT));
    // A segment from frame 0 to frame 2 renders three frames and writes three files numbered 0000
    // to 0002; the last one holds the Ink layer.
    host::RenderResult result = Render(2 * GetTicksPerFrame());
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_EQ(result.framesDone, 3);
    EXPECT_EQ(Written(),
              (std::set<std::string>{"lines0000.eps", "lines0001.eps", "lines0002.eps"}));
    EXPECT_GT(Count(Read("C/out/lines0002.eps"), "(Ink) Ln\r\n"), 0);
}

}  // namespace lnt4_fileout_test
