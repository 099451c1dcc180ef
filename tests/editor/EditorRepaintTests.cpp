/*
 * Measures the area a settled editor window asks to have repainted while its timers are ticked by
 * hand: nothing when nothing changes, and no more than the status line when the grid reports a
 * hint. Both tests start from the same settled window and record the requests made inside a
 * callback, so a failure can print how many pixels were asked for and where.
 */
#include "editor/EditorTimerTestAccess.h"
#include "support/ComponentSearch.h"
#include "support/RepaintRecorder.h"
#include "support/ReturningUser.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;

/** The window at zoom 1.0, past its first ticks. */
struct EditorAtRest
{
    EditorAtRest()
    {
        editor.setSize (EditorLayout::logicalWidth, EditorLayout::logicalHeight);
        editor.setVisible (true);
        // These ticks run before any recording, so the repaints they cause are not counted.
        for (int i = 0; i < 3; ++i)
            tickEveryTimer (editor);
    }

    // Declared before the editor, which is built from it and has to be destroyed first.
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor{returningUser (processor)};
};

TEST (EditorRepaint, AWindowAtRestAsksForNoRepaintFromAnyOfItsTimers)
{
    EditorAtRest rest;
    auto& editor = rest.editor;
    const auto asked = repaintsDuring (editor, [&]
                                       {
                                           for (int i = 0; i < 30; ++i)
                                               tickEveryTimer (editor); });
    EXPECT_TRUE (asked.isEmpty()) << coveredArea (asked) << " px asked over 30 ticks, within " << asked.getBounds().toString();
}

// Moving over the grid changes the hint with every cell: the status line is all that shows it.
TEST (EditorRepaint, AHintFromTheGridRepaintsTheStatusLineOnly)
{
    EditorAtRest rest;
    auto& editor = rest.editor;
    auto* grid = findChildOfType<DrumGridComponent> (editor);
    ASSERT_NE (grid, nullptr);
    auto& status = EditorTimerTestAccess::statusLabel (editor);

    const auto asked = repaintsDuring (editor, [&]
                                       {
                                           // The tick is recorded too, so the repaint counts
                                           // whether the callback or a timer asks for it.
                                           grid->onHoverText ("Kick, step 5");
                                           tickEveryTimer (editor); });
    EXPECT_EQ (status.getText(), "Kick, step 5");
    auto outsideTheLine = asked;
    // The label's bounds are converted to editor coordinates, those of the recorded region.
    outsideTheLine.subtract (editor.getLocalArea (&status, status.getLocalBounds()));
    EXPECT_TRUE (outsideTheLine.isEmpty()) << coveredArea (outsideTheLine) << " px asked outside the status line, within "
                                           << outsideTheLine.getBounds().toString();
}
} // namespace
