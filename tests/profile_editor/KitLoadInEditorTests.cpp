#include "editor/EditorPendingEditsTestAccess.h"
#include "editor/EditorTimerTestAccess.h"
#include "processor/OutputProfileOperations.h"
#include "profile_editor/KitOverlayTestAccess.h"

#include <gtest/gtest.h>

TEST (KitLoadInEditor, LoadingAKitEmptiesBothPatternUndoStacks)
{
    vexla::test::SongEditor s;
    s.setStep (Vexla::SN, 4, 110);
    s.setStep (Vexla::SN, 8, 110);
    EditorPendingEditsTestAccess::undo (*s.editor);
    const auto& history = EditorPendingEditsTestAccess::history (*s.editor);
    ASSERT_FALSE (history.undoStack.empty());
    ASSERT_FALSE (history.redoStack.empty());

    auto& overlay = EditorTimerTestAccess::kitOverlay (*s.editor);
    overlay.showBrowser();
    KitOverlayTestAccess::selectKit (overlay, "multi_channel");
    KitOverlayTestAccess::chooseKit (overlay, "multi_channel", false);

    EXPECT_EQ (selectedProfileIdOf (s.processor->editEngine), "multi_channel");
    EXPECT_EQ (selectedProfileIdOf (s.processor->audioEngine), "multi_channel");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (history.undoStack.empty());
    EXPECT_TRUE (history.redoStack.empty());
    EXPECT_EQ (s.processor->loadedPatternIndex.load(), -1);
}

TEST (KitLoadInEditor, AfterAKitSwitchTheRowsShowTheNoteThatPlaysAndOtherEditsKeepIt)
{
    vexla::test::SongEditor s;
    auto& overlay = EditorTimerTestAccess::kitOverlay (*s.editor);
    const auto chooseKit = [&] (const juce::String& id)
    {
        overlay.showBrowser();
        KitOverlayTestAccess::selectKit (overlay, id);
        KitOverlayTestAccess::chooseKit (overlay, id, false);
        EXPECT_EQ (selectedProfileIdOf (s.processor->editEngine), id);
    };
    const auto drumNotes = [&s]
    {
        const auto chain = s.engine().getCurrentSectionPatterns();
        return patternRowNotes (chain.at ((size_t)s.selectedChip()), Vexla::D1, s.engine());
    };

    chooseKit ("multi_channel");
    s.setStep (Vexla::D1, 0, 100);
    ASSERT_EQ (drumNotes(), std::vector<int> ({60}));

    chooseKit ("gm_standard");
    EXPECT_EQ (s.engine().getRowNote (Vexla::D1), 60) << "the row shows what playback sends";
    s.setStep (Vexla::SN, 4, 100);
    EXPECT_EQ (drumNotes(), std::vector<int> ({60})) << "an edit of another row keeps the note";
}
