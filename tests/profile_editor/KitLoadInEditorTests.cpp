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
