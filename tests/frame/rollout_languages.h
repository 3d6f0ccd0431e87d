#pragma once
// Rollouts in both interface languages, for the tests of any floor: a Japanese start for one
// block's rollout, and the check that a dialog's two languages hold the same controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/language.h"
#include "frame/module_entry.h"
#include "frame/module_seams.h"
#include "host/pb2/param_block_desc2.h"
#include "host/res/module_image.h"
#include "host/res/resource_loader.h"

namespace lnt4test {

inline constexpr LANGID EnglishLanguage = 1033;
inline constexpr LANGID JapaneseLanguage = 1041;

// The module maps a block's rollout ids once, when it initialises: this maps them as a
// Japanese start would, and puts the English ids back at the end.
class JapaneseRolloutIds {
public:
    explicit JapaneseRolloutIds(ParamBlockDesc2* desc)
        : desc(desc), dialogId(desc->dlg_template), titleId(desc->title) {
        desc->dlg_template = LocalizedDialogIDIn(dialogId, JapaneseLanguage);
        desc->title = LocalizedStringIDIn(titleId, JapaneseLanguage);
    }
    JapaneseRolloutIds(const JapaneseRolloutIds&) = delete;
    JapaneseRolloutIds& operator=(const JapaneseRolloutIds&) = delete;
    ~JapaneseRolloutIds() {
        desc->dlg_template = dialogId;
        desc->title = titleId;
    }

private:
    ParamBlockDesc2* desc;
    int dialogId;
    int titleId;
};

// Expects the English and Japanese templates of the dialog to hold the same controls in the
// same places; answers the ids of the English controls that code addresses (not -1).
inline std::vector<int> ControlsOfBothLanguages(int dialogId) {
    std::vector<int> addressed;
    const host::DialogTemplate* english = host::FindDialogTemplate(
        Lnt4ModuleImage(), static_cast<WORD>(LocalizedDialogIDIn(dialogId, EnglishLanguage)));
    const host::DialogTemplate* japanese = host::FindDialogTemplate(
        Lnt4ModuleImage(), static_cast<WORD>(LocalizedDialogIDIn(dialogId, JapaneseLanguage)));
    EXPECT_NE(english, nullptr);
    EXPECT_NE(japanese, nullptr);
    if (!english || !japanese) return addressed;
    EXPECT_NE(english, japanese);
    EXPECT_EQ(english->controls.size(), japanese->controls.size());
    const std::size_t count = std::min(english->controls.size(), japanese->controls.size());
    for (std::size_t i = 0; i < count; ++i) {
        const host::DialogControl& en = english->controls[i];
        const host::DialogControl& ja = japanese->controls[i];
        EXPECT_EQ(en.id, ja.id);
        EXPECT_EQ(en.rect, ja.rect) << en.id;
        if (en.id != -1) addressed.push_back(en.id);
    }
    return addressed;
}

}  // namespace lnt4test
