/*
 * Drives the song area of a real editor: the section strip, the song row and the ghost of a
 * dragged pattern. The access struct makes sure the three parts exist and lays them out, so
 * prepare has to run before the other accessors, which dereference them unchecked. One test then
 * checks where the ghost lands, the other how hover texts travel through the editor's timer tick
 * to the status line.
 */
#include "editing/SongAreaTestSupport.h"
#include "editor/EditorTimerTestAccess.h"
#include "editor/PatternDragGhost.h"
#include "editor/VexlaAudioProcessorEditor.h"
#include "trovik/ui/ThemeState.h"
#include "support/ReturningUser.h"

#include <gtest/gtest.h>

/** Reaches the editor's song area. */
struct SongAreaEditorTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    /** The strip, the song row in its viewport and the ghost, as the constructor makes them; laid out. */
    static void prepare (Editor& e, const SongMode::SectionedProject& song)
    {
        // Parts the editor already has are kept, so a second call only swaps the song and lays out
        // again.
        if (e.sectionStrip == nullptr)
        {
            e.sectionStrip = std::make_unique<SectionStripComponent>();
            e.addAndMakeVisible (*e.sectionStrip);
        }
        if (e.songRow == nullptr)
        {
            e.songRow = std::make_unique<SongRowComponent>();
            // With false the viewport does not delete the row; the editor's unique_ptr stays its
            // sole owner.
            e.songRowViewport.setViewedComponent (e.songRow.get(), false);
            e.addAndMakeVisible (e.songRowViewport);
        }
        if (e.dragGhost == nullptr)
        {
            e.dragGhost = std::make_unique<Editor::PatternDragGhost>();
            // Added without being made visible, so the ghost appears only when a drag shows it.
            e.addChildComponent (*e.dragGhost);
        }
        e.sectionStrip->setProject (song);
        e.layoutChildren();
    }

    static SectionStripComponent& strip (Editor& e) { return *e.sectionStrip; }
    static SongRowComponent& row (Editor& e) { return *e.songRow; }
    static juce::Component& presetSelectOverlay (Editor& e) { return *e.presetSelectOverlay; }
    static Editor::PatternDragGhost& ghost (Editor& e) { return *e.dragGhost; }

    static void showGhost (Editor& e, juce::Point<int> pointer, SectionStripComponent::DropTarget target)
    {
        auto* content = e.dragGhost->getParentComponent();
        // Tests give the pointer in the coordinates of the ghost's parent, while the editor
        // expects screen coordinates.
        e.showPatternDragGhost (vexla::test::chipPattern ("Dragged"), content->localPointToGlobal (pointer), target.kind, target.sectionIndex, target.insertIndex);
    }
};

namespace
{
using Access = SongAreaEditorTestAccess;
using Rect = juce::Rectangle<int>;

TEST (EditorSongAreaGhost, OnARealEditorTheGhostSnapsToTabsAndGapsAndStaysInTheSongArea)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    Access::prepare (editor, vexla::test::songOf (6));
    ASSERT_EQ (Access::strip (editor).getBounds(), Rect (64, 64, 684, 30));

    struct Case
    {
        const char* what;
        juce::Point<int> pointer;
        SectionStripComponent::DropTarget target;
        Rect expected;
    };
    // Tabs start at x 64 and step by 128, so tab 2 is at 64 + 256 = 320. Without a snap the ghost
    // centres on the pointer: 300 - 62 = 238, and its top is held at 64 where 75 - 15 would give
    // 60. At the right end 940 - 62 = 878 would overrun the edge at 946, so x becomes 946 - 124 =
    // 822.
    const Case cases[] = {
        // Section 5 has no tab of its own (tabs 0 to 3 show): the ghost stays at the pointer.
        {"tab out of view", {300, 75}, {1, 5, -1}, {238, 64, 124, 30}},
        {"visible tab", {330, 75}, {1, 2, -1}, {64 + 256, 64, 124, 30}},
        // The gap after the last visible tab (at 448): one tab step further right.
        {"gap after the last tab", {580, 75}, {2, -1, 4}, {448 + 128, 64, 124, 30}},
        {"right end", {940, 75}, {}, {946 - 124, 64, 124, 30}},
    };
    for (const auto& c : cases)
    {
        Access::showGhost (editor, c.pointer, c.target);
        const auto& ghost = Access::ghost (editor);
        EXPECT_EQ (ghost.getBounds(), c.expected) << c.what;
        EXPECT_TRUE (ghost.isVisible()) << c.what;
        EXPECT_EQ (ghost.pattern.name, "Dragged");
    }
}
TEST (EditorSongAreaHover, TheStripAndRowTextsFeedTheStatusLineUntilAnOverlayCoversThem)
{
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor (vexla::test::returningUser (processor));
    Access::prepare (editor, vexla::test::songOf (2));
    Access::row (editor).setChain ({vexla::test::chipPattern ("Groove", 1, "Funk")});
    auto& status = EditorTimerTestAccess::statusLabel (editor);

    Access::strip (editor).setHoverCode (-2);
    EditorTimerTestAccess::tick (editor);
    EXPECT_EQ (status.getText(), "Add section");

    // The strip goes back to -1, its value for no hover, so the text can only come from the row.
    Access::strip (editor).setHoverCode (-1);
    Access::row (editor).setHoverIndex (0);
    EditorTimerTestAccess::tick (editor);
    EXPECT_EQ (status.getText(), "Funk - Groove");

    // Both parts are hovered when the overlay appears, so one tick has to reset the two of them;
    // the row's value for no hover is -99, not -1.
    Access::strip (editor).setHoverCode (1);
    Access::presetSelectOverlay (editor).setVisible (true);
    EditorTimerTestAccess::tick (editor);
    EXPECT_EQ (Access::strip (editor).getHoverCode(), -1);
    EXPECT_EQ (Access::row (editor).getHoverIndex(), -99);
    EXPECT_EQ (status.getText(), "");
}
} // namespace
