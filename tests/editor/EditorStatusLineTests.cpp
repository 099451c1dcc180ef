/*
 * Checks which text, colour and place the editor's status line gets. Each timer tick picks one
 * source in order: a running timed message, a recent outside change, then a pending edit, with
 * hover hints shown when none of these applies. The tests set the millisecond counter by hand and
 * call the tick themselves, so time limits are exact to the millisecond. The later tests cover the
 * wording of hover hints and the messages that exports and MIDI saves send to the line.
 */
#include "editor/EditorTimerTestAccess.h"

#include "support/ComponentEvents.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"
#include "support/ReturningUser.h"

#include <gtest/gtest.h>

namespace
{
using Access = EditorTimerTestAccess;
namespace theme = trovik::theme;

// The arithmetic is unsigned, so wrap - 1000 is 0xFFFFFC18, a valid counter value 1,000 ms before
// zero.
constexpr juce::uint32 wrap = 0; // the counter value after 0xFFFFFFFF

/** A laid-out editor on a real processor whose millisecond counter the test sets. */
struct StatusFixture
{
    StatusFixture()
    {
        // Layout comes first because showsText compares the label with the area that layout
        // reserves for it.
        editor.layoutChildren();
        // The editor reads the counter through this shared pointer, so writing to *now moves its
        // clock; it starts at 100,000 ms.
        now = Access::injectMillisecondCounter (editor, 100000);
    }

    void tick() { Access::tick (editor); }
    void setEditPending (bool pending)
    {
        // The flag is written under the processor's selectionLock, so keep the lock around any
        // further state set here.
        const juce::ScopedLock hold (processor.selectionLock);
        processor.patternBufferDirty = pending;
    }

    juce::Label& label() { return Access::statusLabel (editor); }
    juce::Colour colour() { return label().findColour (juce::Label::textColourId); }
    // The bounds are part of the check because an idle line shrinks to nothing; the right text in
    // an empty label would not be seen.
    bool showsText (const juce::String& text) { return label().getText() == text && label().getBounds() == Access::statusTextArea (editor); }

    // Must stay above the editor: the editor is built from the processor and, as members are
    // destroyed in reverse order, goes first.
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor {vexla::test::returningUser (processor)};
    std::shared_ptr<juce::uint32> now;
};

TEST (EditorStatusLine, WithNothingToSayTheLineHasNoSizeAndNoText)
{
    StatusFixture f;
    // Stale text and a stale size go in first, so the tick has to clear them; a label that began
    // empty would prove nothing.
    Access::statusLabel (f.editor).setText ("left over", juce::dontSendNotification);
    Access::statusLabel (f.editor).setBounds (1, 2, 3, 4);
    f.tick();

    EXPECT_TRUE (f.label().getBounds().isEmpty());
    EXPECT_EQ (f.label().getText(), "");
    EXPECT_EQ (f.colour(), theme::readableSubtext1());
    EXPECT_FALSE (Access::statusTextArea (f.editor).isEmpty()) << "the layout has given the line its place";
}

TEST (EditorStatusLine, AnOutsideChangeShowsForJustUnderTwoAndAHalfSeconds)
{
    StatusFixture f;
    // The limit is 2,500 ms: at 52,499 the change is 2,499 ms old and shows, at 52,500 it no
    // longer does.
    f.processor.lastExternalChangeMs = 50000;

    *f.now = 52499;
    f.tick();
    EXPECT_TRUE (f.showsText ("Status: Updated by Trovik MCP"));
    EXPECT_EQ (f.colour(), theme::readableGreen());

    *f.now = 52500;
    f.tick();
    EXPECT_EQ (f.label().getText(), "") << "the next rule: nothing";

    f.setEditPending (true);
    f.tick();
    EXPECT_TRUE (f.showsText ("Status: Project edited - Write or Revert"));
    EXPECT_EQ (f.colour(), theme::readablePeach());
}

TEST (EditorStatusLine, ARunningTimedMessageWinsAndTheLineGetsItsPlaceBack)
{
    StatusFixture f;
    // All three sources are active at once. The message runs until 102,000; at that moment the
    // outside change is 2,000 ms old, still under its limit, and so comes before the pending edit.
    f.setEditPending (true);
    Access::showTimedStatus (f.editor, "Status: Saved", theme::readableRed());
    f.processor.lastExternalChangeMs = *f.now;

    *f.now += 1999;
    f.tick();
    EXPECT_TRUE (f.showsText ("Status: Saved"));
    EXPECT_EQ (f.colour(), theme::readableRed());
    // Both start as true, so the check passes only if the label was really told to let clicks
    // through.
    bool clicks = true, childClicks = true;
    f.label().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    *f.now += 1;
    f.tick();
    EXPECT_TRUE (f.showsText ("Status: Updated by Trovik MCP")) << "over after 2,000 ms";
    EXPECT_EQ (Access::statusExpiryMs (f.editor), 0u) << "the tick that finds it over forgets it";
}

TEST (EditorStatusLine, HoveringDuringATimedMessageShowsTheHintAtOnceAndKeepsItAfterwards)
{
    StatusFixture f;
    Access::showTimedStatus (f.editor, "Status: Exported", theme::readableGreen());
    f.tick();

    auto& button = Access::autoAdvanceButton (f.editor);
    // The event goes to the editor's own handler with the button as its source, the way a mouse
    // listener receives it.
    f.editor.mouseEnter (vexla::test::mouseEventAt (button, {2, 2}));
    const juce::String hint ("Auto-Advance: Follow the DAW playhead through Sections; the last returns to the first");
    EXPECT_TRUE (f.showsText (hint)) << "at once, before any tick";
    EXPECT_EQ (f.colour(), theme::readableSubtext1());

    *f.now += 1000;
    // At 101,000 the message has 1,000 ms left. The tick leaves the line alone rather than writing
    // the message's text back over the hint.
    f.tick();
    EXPECT_TRUE (f.showsText (hint)) << "the message still owns the line and keeps what it shows";
    *f.now += 1500;
    // Now 102,500, past the end at 102,000, so the hint stays because the mouse is still over the
    // button.
    f.tick();
    EXPECT_TRUE (f.showsText (hint)) << "after expiry the hover rule";

    f.editor.mouseExit (vexla::test::mouseEventAt (button, {2, 2}));
    f.tick();
    EXPECT_EQ (f.label().getText(), "");
}

TEST (EditorStatusLine, AVisibleOverlayClearsTheHoverHint)
{
    // Plain function pointers let one loop serve both overlays; a lambda without captures converts
    // to the same pointer type.
    const std::pair<const char*, juce::Component& (*)(VexlaAudioProcessorEditor&)> overlays[] = {
        {"kit overlay", [] (VexlaAudioProcessorEditor& e) -> juce::Component&
         { return Access::kitOverlay (e); }},
        {"preset overlay", &Access::presetSelectOverlay},
    };
    for (const auto& [name, overlayOf] : overlays)
    {
        StatusFixture f;
        auto& overlay = overlayOf (f.editor);
        Access::hoverText (f.editor) = "Show last 10 recently used presets";
        overlay.setVisible (true);
        f.tick();
        EXPECT_EQ (Access::hoverText (f.editor), "") << name;
        EXPECT_EQ (f.label().getText(), "") << name;

        overlay.setVisible (false);
        // The overlay wiped the hover text itself, not just the label, so it has to be set again
        // to show that a hidden overlay leaves it alone.
        Access::hoverText (f.editor) = "Show last 10 recently used presets";
        f.tick();
        EXPECT_TRUE (f.showsText ("Show last 10 recently used presets")) << name;
    }
}

TEST (EditorStatusLine, TimedMessagesOwnTheLineAcrossTheCounterWrap)
{
    struct Case
    {
        const char* name;
        juce::uint32 setAt, tickAt;
        bool owns;
    };
    // A message lasts 2,000 ms, so one set at wrap - 1000 ends at counter value 1000. Comparing
    // the values directly would fail both ways: at wrap - 500 the counter is far above 1000 and
    // the message would seem over, while in the last case 1000 is below the end at wrap - 1000 and
    // it would seem to be running.
    const Case cases[] = {
        {"set 1 s before the wrap, 0.5 s later", wrap - 1000, wrap - 500, true},
        {"set 1 s before the wrap, 1.5 s later", wrap - 1000, wrap + 500, true},
        {"set 1 s before the wrap, 2.5 s later", wrap - 1000, wrap + 1500, false},
        {"ran out 1 s before the wrap", wrap - 3000, wrap + 1000, false},
    };
    for (const auto& c : cases)
    {
        StatusFixture f;
        f.setEditPending (true);
        *f.now = c.setAt;
        Access::showTimedStatus (f.editor, "Status: Timed", theme::readableGreen());
        *f.now = c.tickAt;
        f.tick();
        EXPECT_EQ (f.label().getText(), c.owns ? "Status: Timed" : "Status: Project edited - Write or Revert") << c.name;
    }
}

TEST (EditorHoverHintsInEditor, TextsFollowTheStateOfTheProcessorAndEditor)
{
    StatusFixture f;
    auto hint = [&f] (juce::Component& c)
    { return Access::hoverHintFor (f.editor, &c).value_or ("<none>"); };

    auto& fill = Access::fillButton (f.editor);
    EXPECT_EQ (hint (fill), "Fill needs an active pattern row");
    // One step with a velocity makes a row active, which is enough to make a fill available.
    f.processor.editEngine.setStepVelocity (0, 0, 100);
    EXPECT_EQ (hint (fill), "Create a fill variation from the current pattern");
    ASSERT_TRUE (f.processor.editEngine.setFillMode (true));
    EXPECT_EQ (hint (fill), "Fill active - click to return to the base groove");

    f.processor.muteValues[0]->store (1.0f);
    // Row 2 loses its parameter pointer, so building its hint must cope with null.
    f.processor.muteValues[2] = nullptr;
    EXPECT_EQ (hint (Access::mute (f.editor, 0)), "Kick [MUTED]");
    EXPECT_EQ (hint (Access::mute (f.editor, 1)), "Snare - click to mute");
    EXPECT_EQ (hint (Access::mute (f.editor, 2)), "Drum 1 - click to mute") << "a missing parameter reads as not muted";

    EXPECT_EQ (hint (Access::exportToggle (f.editor)), "Show individual voice exports");
    Access::showIndividualExports (f.editor) = true;
    EXPECT_EQ (hint (Access::exportToggle (f.editor)), "Hide individual voice exports");

    EXPECT_EQ (hint (Access::helpButton (f.editor)), "Open Help & Privacy dialog");
    EXPECT_EQ (hint (Access::octaveLabel (f.editor)), "<none>");
}

TEST (EditorHoverHintsInEditor, OtherComponentsLeaveTheHintAndLeavingClearsIt)
{
    StatusFixture f;
    Access::hoverText (f.editor) = "Section: Verse | 6 bars | 2 patterns";
    // The octave label has no hint, so entering it keeps the current text, while leaving it clears
    // the text whatever had set it.
    f.editor.mouseEnter (vexla::test::mouseEventAt (Access::octaveLabel (f.editor), {1, 1}));
    EXPECT_EQ (Access::hoverText (f.editor), "Section: Verse | 6 bars | 2 patterns");

    f.editor.mouseExit (vexla::test::mouseEventAt (Access::octaveLabel (f.editor), {1, 1}));
    EXPECT_EQ (Access::hoverText (f.editor), "");
}

TEST (EditorExportCallbacks, RowExportHintsAndStatusesReachTheStatusLine)
{
    StatusFixture f;
    auto& button = Access::rowExportButton (f.editor, 4);
    // Here the button gets the event itself and has to pass its tooltip on to the editor.
    button.mouseEnter (vexla::test::mouseEventAt (button, {2, 2}));
    EXPECT_TRUE (Access::hoverText (f.editor).isNotEmpty());
    EXPECT_EQ (Access::hoverText (f.editor), button.getTooltip());

    for (auto* exporter : {&button, &Access::allRowsExportButton (f.editor)})
    {
        Access::hoverText (f.editor) = {};
        // Calling the callback directly tests the path to the status line without running an
        // export.
        exporter->onStatus ("Status: Copied");
        f.tick();
        EXPECT_TRUE (f.showsText ("Status: Copied"));
        EXPECT_EQ (f.colour(), theme::readableOnBackground (juce::Colour (theme::getState().accentColour)));
        EXPECT_NE (Access::statusExpiryMs (f.editor), 0u);
    }
}

TEST (EditorExportCallbacks, SaveResultsShowRedOrGreenAndNothingWhenCancelledOrClosed)
{
    using Result = trovik::MidiFileSaveController::Result;
    const auto target = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Take.mid");

    StatusFixture f;
    juce::Component::SafePointer<VexlaAudioProcessorEditor> editor (&f.editor);

    Access::showMidiSaveResult (editor, {Result::failed, target, "Disk full."});
    f.tick();
    EXPECT_TRUE (f.showsText ("Status: Could not save Pattern MIDI to " + target.getFullPathName() + ". Disk full."));
    EXPECT_EQ (f.colour(), theme::readableRed());

    Access::showMidiSaveResult (editor, {Result::saved, target, {}});
    f.tick();
    EXPECT_TRUE (f.showsText ("Status: Pattern MIDI saved to " + target.getFullPathName()));
    EXPECT_EQ (f.colour(), theme::readableGreen());

    // The clock moves 10 ms before the cancelled save, since a message restarted at the same
    // instant would have the same expiry and go unnoticed.
    const auto expiry = Access::statusExpiryMs (f.editor);
    *f.now += 10;
    Access::showMidiSaveResult (editor, {Result::cancelled, {}, {}});
    EXPECT_EQ (Access::statusExpiryMs (f.editor), expiry) << "a cancelled save starts no message";
    EXPECT_TRUE (f.showsText ("Status: Pattern MIDI saved to " + target.getFullPathName()));

    juce::Component::SafePointer<VexlaAudioProcessorEditor> closed;
    {
        VexlaAudioProcessor processor;
        VexlaAudioProcessorEditor gone (vexla::test::returningUser (processor));
        // The SafePointer turns null when the editor is destroyed at the end of this scope, which
        // is how a late save result can tell that its window has gone.
        closed = &gone;
    }
    Access::showMidiSaveResult (closed, {Result::failed, target, "Disk full."}); // must not touch the closed editor
}

TEST (EditorExportCallbacks, AFileThatCannotBeReadIsReportedInRed)
{
    StatusFixture f;
    // The file is expected not to exist, so the export stops at reading it and reports a different
    // text from a failed save.
    Access::saveMidiExport (f.editor, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("missing/Verse.mid"));
    f.tick();
    EXPECT_TRUE (f.showsText ("Status: Could not prepare MIDI clip for saving."));
    EXPECT_EQ (f.colour(), theme::readableRed());
}
} // namespace
