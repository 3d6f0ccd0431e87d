#include "host/ui/save_file_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/ui/file_dialog.h"
#include "host/ui/filter_list.h"
#include "host/win/dialog.h"

namespace save_file_name_test {
namespace {

using namespace std::string_literals;

// The dialog never draws its owner, so any window handle serves.
HWND Owner() {
    static char cell;
    return reinterpret_cast<HWND>(&cell);
}

class SaveFileName : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(host::UnconsumedFileDialogScripts(), 0u);
        host::ClearFileDialogScripts();
        host::ClearDialogScripts();
    }
    // A structure over this fixture's buffers, `initial` in the file buffer.
    OPENFILENAMEW Request(const std::wstring& initial, DWORD fileSize = 16) {
        file.assign(fileSize, L'\0');
        std::copy(initial.begin(), initial.end(), file.begin());
        title.assign(8, L'#');
        OPENFILENAMEW ofn;
        ofn.hwndOwner = Owner();
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = fileSize;
        ofn.lpstrFileTitle = title.data();
        ofn.nMaxFileTitle = static_cast<DWORD>(title.size());
        return ofn;
    }
    std::wstring File() const { return file.data(); }
    std::wstring Title() const { return std::wstring(title.data(), title.size()); }

    std::vector<wchar_t> file;
    std::vector<wchar_t> title;
};

TEST(FilterListText, PiecesEndInNulAndTheListInASecondOne) {
    FilterList filters;
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(filters), 1), L"\0"s);
    filters.Append(L"Pictures (*.eps)");
    filters.Append(L"*.eps");
    filters.Append(nullptr);
    filters.Append(L"");
    EXPECT_EQ(filters.Text(), L"Pictures (*.eps)\0*.eps\0\0\0"s);
    const wchar_t* text = filters;
    EXPECT_EQ(text[filters.Text().size()], L'\0');
}

TEST_F(SaveFileName, RecordsWhatTheDialogWasOpenedWith) {
    FilterList filters;
    for (const wchar_t* piece : {L"EPS (*.eps)", L"*.eps", L"All Files (*.*)", L"*.*"})
        filters.Append(piece);
    OPENFILENAMEW ofn = Request(L"C:\\a.eps");
    ofn.lpstrFilter = filters;
    ofn.lpstrTitle = L"Save Lines";
    ofn.Flags = OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = L"eps";
    host::ScriptFileDialog(std::nullopt);
    EXPECT_EQ(GetSaveFileNameW(&ofn), FALSE);

    host::FileDialogRequest expected;
    expected.save = true;
    expected.title = L"Save Lines";
    expected.filters = {{L"EPS (*.eps)", L"*.eps"}, {L"All Files (*.*)", L"*.*"}};
    expected.defaultExt = L"eps";
    expected.initialFile = L"C:\\a.eps";
    expected.flags = OFN_OVERWRITEPROMPT;
    expected.owner = Owner();
    EXPECT_EQ(host::LastFileDialog(), expected);
    EXPECT_EQ(File(), L"C:\\a.eps");  // a cancel leaves the buffer alone
}

// As the system reads the list, an empty description ends it.
TEST_F(SaveFileName, AnEmptyDescriptionEndsTheFilters) {
    FilterList filters;
    for (const wchar_t* piece : {L"", L"", L"All Files (*.*)", L"*.*"})
        filters.Append(piece);
    OPENFILENAMEW ofn = Request(L"");
    ofn.lpstrFilter = filters;
    host::ScriptFileDialog(L"C:\\x.eps");
    EXPECT_EQ(GetSaveFileNameW(&ofn), TRUE);
    ASSERT_TRUE(host::LastFileDialog());
    EXPECT_TRUE(host::LastFileDialog()->filters.empty());
    EXPECT_TRUE(host::LastFileDialog()->defaultExt.empty());
}

TEST_F(SaveFileName, ThePathFillsTheBuffersWhenItFits) {
    struct Case {
        const wchar_t* chosen;
        const wchar_t* defaultExt;
        DWORD fileSize;
        BOOL answer;
        std::wstring file;   // after the call
        std::wstring title;  // the whole title buffer after the call
    };
    const Case cases[] = {
        {L"C:\\out\\a.ai", L"eps", 16, TRUE, L"C:\\out\\a.ai", L"a.ai\0###"s},
        {L"C:\\out\\lines", L"eps", 20, TRUE, L"C:\\out\\lines.eps", L"lines.e\0"s},
        {L"C:\\out.d\\lines", nullptr, 16, TRUE, L"C:\\out.d\\lines", L"lines\0##"s},
        {L"C:\\out.d\\lines", L"eps", 20, TRUE, L"C:\\out.d\\lines.eps", L"lines.e\0"s},
        // 15 characters and the terminator fill 16 exactly; one more does not fit.
        {L"C:\\abcdefghij.e", nullptr, 16, TRUE, L"C:\\abcdefghij.e", L"abcdefg\0"s},
        {L"C:\\abcdefghijk.e", nullptr, 16, FALSE, L"start", L"########"s},
        {L"C:\\abcdefghijk", L"eps", 16, FALSE, L"start", L"########"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.chosen)));
        OPENFILENAMEW ofn = Request(L"start", c.fileSize);
        ofn.lpstrDefExt = c.defaultExt;
        host::ScriptFileDialog(c.chosen);
        EXPECT_EQ(GetSaveFileNameW(&ofn), c.answer);
        EXPECT_EQ(File(), c.file);
        EXPECT_EQ(Title(), c.title);
    }
}

TEST_F(SaveFileName, ABufferWithoutRoomOrEndOpensNoDialog) {
    EXPECT_EQ(GetSaveFileNameW(nullptr), FALSE);
    OPENFILENAMEW ofn = Request(L"");
    ofn.lpstrFile = nullptr;
    EXPECT_EQ(GetSaveFileNameW(&ofn), FALSE);
    ofn = Request(L"");
    ofn.nMaxFile = 0;
    EXPECT_EQ(GetSaveFileNameW(&ofn), FALSE);
    ofn = Request(L"0123456789abcdef", 16);  // the name fills the buffer: no end to find
    EXPECT_EQ(GetSaveFileNameW(&ofn), FALSE);
    EXPECT_EQ(host::LastFileDialog(), std::nullopt);
}

TEST_F(SaveFileName, AnUnscriptedDialogFailsInsteadOfWaiting) {
    OPENFILENAMEW ofn = Request(L"");
    EXPECT_THROW(GetSaveFileNameW(&ofn), host::UnscriptedDialogError);
    EXPECT_EQ(host::DialogScriptFailures().size(), 1u);
}

}  // namespace
}  // namespace save_file_name_test
