// The plug-in's own resource files, compiled here a second time: the texts that other
// code and stored scenes depend on, and the twins of the two languages.

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/res/module_image.h"
#include "host/res/resource_loader.h"
#include "host/res/resource_table.h"
#include "tests/host/res/test_modules.h"

namespace {

std::wstring Load(UINT id) {
    wchar_t buffer[256];
    LoadStringW(PluginResourcesImage(), id, buffer, 256);
    return buffer;
}

TEST(PluginResources, EnglishTextsAreExact) {
    struct Case {
        UINT id;
        const wchar_t* text;
    };
    for (const Case& c : {
             Case{1, L"Lintra 4 (QUOLT)"},
             Case{8800, L"Lintra 4 SingleRefHolder"},
             Case{10100, L"Lintra 4 Material"},
             Case{10400, L"Zone "},
             Case{10200, L"Advanced Settings"},
             Case{10300, L"Line Related Functions"},
             Case{10500, L"Lintra 4 Stroke"},
             Case{10800, L"Lintra 4 Reflection/Refraction"},
             Case{11100, L"Lintra 4 Line"},
             Case{11200, L"Lintra 4 Line Set"},
             Case{11300, L"Brush Settings"},
             Case{11600, L"Brush Details"},
             Case{11500, L"Reduction Settings"},
             Case{13000, L"Lintra 4 File Output"},
             Case{12200, L"Lintra 4 Normal Copy"},
             Case{12300, L"Lintra 4 Perspective Deform"},
             Case{12400, L"Lintra 4 Perspective Deform Switch Point"},
             Case{12500, L"Lintra 4 Perspective Deform\uFF08Obj\uFF09"},
             Case{18000, L"Lintra 4 Select Edge"},
             Case{17100, L"Lintra 4 Material"},
             Case{17000, L"Lintra 4 Line"},
             Case{12000, L"Line Merge"},
             Case{11900, L"Lintra 4 Line\uFF08Xref\uFF09"},
             Case{14900, L"Lintra 4 User Defined"},
             Case{19990, L"Param Change"},
             Case{19991, L"Lines Set Change"},
             Case{19992, L"Zone Change"},
             Case{19993, L"Switch Point Change"},
             Case{59990, L"Lintra 4"},
             Case{10020, L"The file could not be saved.\r\n%s"},
         }) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Load(c.id), c.text);
    }
}

// The English ids that code asks for and their Japanese twins must come in pairs, or one
// language shows nothing.
template <class Resource>
void ExpectTwins(std::span<const Resource> all, int englishFirst, int japaneseFirst, int count) {
    std::set<int> ids;
    for (const Resource& r : all)
        ids.insert(r.id);
    for (int id : ids) {
        if (id >= englishFirst && id < englishFirst + count) {
            EXPECT_TRUE(ids.count(id - englishFirst + japaneseFirst))
                << "no Japanese twin of " << id;
        } else if (id >= japaneseFirst && id < japaneseFirst + count) {
            EXPECT_TRUE(ids.count(id - japaneseFirst + englishFirst))
                << "no English twin of " << id;
        }
    }
}

TEST(PluginResources, EveryMappedIdHasItsTwin) {
    const host::ResourceTable& table = PluginResourcesImage()->Resources();
    ExpectTwins(table.strings, 10000, 50000, 10000);
    ExpectTwins(table.dialogs, 9100, 9500, 100);
    ExpectTwins(table.menus, 9100, 9500, 100);
}

// The addressed controls of a dialog, in tab order, by id and window class.
std::vector<std::pair<int, std::wstring>> AddressedControls(const host::DialogTemplate& dialog) {
    std::vector<std::pair<int, std::wstring>> controls;
    for (const host::DialogControl& control : dialog.controls)
        if (control.id != -1) controls.emplace_back(control.id, control.className);
    return controls;
}

// Code finds controls by id: a twin without one, or with it in another class, breaks the
// rollout in that language only.
TEST(PluginResources, TwinDialogsCarryTheSameControls) {
    const host::ResourceTable& table = PluginResourcesImage()->Resources();
    for (const host::DialogTemplate& english : table.dialogs) {
        if (english.id < 9100 || english.id >= 9200) continue;
        const host::DialogTemplate* japanese =
            host::FindDialog(table, english.id - 9100 + 9500, 0x0411);
        if (japanese == nullptr) continue;  // EveryMappedIdHasItsTwin reports it
        SCOPED_TRACE(english.id);
        EXPECT_EQ(AddressedControls(english), AddressedControls(*japanese));
    }
}

// Button icons are masks (black shape, white rest), so any other colour would vanish from
// the button; every picture the code loads must exist in every language.
TEST(PluginResources, PicturesHaveTheirSizesAndButtonIconsAreMasks) {
    struct Case {
        UINT id;
        bool icon;
        int width, height;
        bool blackAndWhite;
    };
    const Case cases[] = {{115, false, 16, 15, true},
                          {117, false, 16, 15, true},
                          {112, false, 16, 16, false},
                          {111, true, 16, 16, false}};
    const host::ResourceTable& table = PluginResourcesImage()->Resources();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (LANGID language : {LANGID(0x0409), LANGID(0x0411)}) {
            const host::ImageResource* image = c.icon ? host::FindIcon(table, c.id, language)
                                                      : host::FindBitmap(table, c.id, language);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->width, c.width);
            EXPECT_EQ(image->height, c.height);
            EXPECT_EQ(image->mask != nullptr, c.icon);
            if (!c.blackAndWhite) continue;
            for (const COLORREF pixel :
                 std::span(image->pixels, std::size_t(image->width * image->height)))
                EXPECT_TRUE(pixel == 0 || pixel == 0xFFFFFF) << std::hex << pixel;
        }
    }
}

}  // namespace
