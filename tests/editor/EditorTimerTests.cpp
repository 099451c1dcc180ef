/*
 * Drives the editor's timer callback and key handler by direct calls and checks what they do to
 * the song, the selection and the playhead displays. In the timer tests a fixture writes the
 * host's state into the processor, a tick lets the editor react, and the song's change counter
 * tells whether anything was touched. The playhead test publishes snapshots and moves an injected
 * clock, so no real time passes. The last tests show the editor in a window, because they depend
 * on real keyboard focus and on the message loop.
 */
#include "editor/EditorTimerTestAccess.h"

#include "processor/SectionParameter.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"
#include "support/ReturningUser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Access = EditorTimerTestAccess;

// Patterns are numbered from 1 after their section, so a chain of 2 named "Verse" holds "Verse 1"
// and "Verse 2". A length of 0 gives a section with an empty chain.
SongMode::Section sectionOf (const juce::String& name, int chainLength)
{
    SongMode::Section section;
    section.name = name;
    for (int i = 0; i < chainLength; ++i)
    {
        Vexla::PatternData pattern;
        pattern.name = (name + " " + juce::String (i + 1)).toStdString();
        section.sequence.push_back (pattern);
    }
    return section;
}

/** A song of three sections (chains of 1, 2 and 2 patterns) on a real processor and editor. */
struct TimerFixture
{
    // Both members are already built when this body runs, so the song is put in behind an existing
    // editor and the children are laid out after it.
    TimerFixture()
    {
        SongMode::SectionedProject song;
        song.sections = {sectionOf ("Intro", 1), sectionOf ("Verse", 2), sectionOf ("Chorus", 2)};
        processor.editEngine.setProject (song);
        editor.layoutChildren();
    }

    // The parameter takes a normalised value, so 1 is on and 0 is off.
    void setAutoAdvance (bool on) { processor.sectionParameter->setValueNotifyingHost (on ? 1.0f : 0.0f); }
    // Only sets what the processor reports as playing; the editor does not follow it until the
    // next tick.
    void hostPlays (int section, int slot)
    {
        processor.hostPlaying = true;
        processor.loadedSectionIndex = section;
        processor.loadedPatternIndex = slot;
    }
    void tick() { Access::tick (editor); }
    // Compared before and after a step, this shows whether the song was changed, even where the
    // section index would look the same.
    std::uint64_t songChanges() { return processor.editEngine.changeCounter.load(); }

    // Declared before the editor, which is built on it, so that it is also destroyed after it.
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor {vexla::test::returningUser (processor)};
};

TEST (EditorTimerFollow, AutoAdvanceFollowsTheHostOncePerPosition)
{
    TimerFixture f;
    f.setAutoAdvance (true);
    f.hostPlays (1, 1);
    f.tick();

    EXPECT_TRUE (Access::autoAdvanceToggle (f.editor).getToggleState());
    EXPECT_EQ (f.processor.editEngine.getCurrentSectionIndex(), 1);
    {
        // The selection fields are read under the lock that guards them, and the braces release it
        // before the next tick.
        const juce::ScopedLock hold (f.processor.selectionLock);
        EXPECT_EQ (f.processor.selectedSongSlotIndex, 1);
        EXPECT_EQ (f.processor.selectedPatternIndex, -1);
        EXPECT_EQ (f.processor.selectedSection, "Verse");
    }

    // Counted after the first follow. The second tick finds (1, 1) already remembered and must
    // leave the count alone, while (2, 0) below is a new position and must raise it.
    const auto changes = f.songChanges();
    f.tick();
    EXPECT_EQ (f.songChanges(), changes) << "the same position is not followed again";

    f.hostPlays (2, 0);
    f.tick();
    EXPECT_EQ (f.processor.editEngine.getCurrentSectionIndex(), 2);
    EXPECT_GT (f.songChanges(), changes);
}

TEST (EditorTimerFollow, StalePositionsAreRememberedNotFollowed)
{
    struct Case
    {
        const char* name;
        int section, slot;
    };
    // The song has sections 0 to 2, so 5 does not exist, and section 0 has a chain of one, so slot
    // 1 is just past its end.
    const Case cases[] = {
        {"a section the song lacks", 5, 0},
        {"a slot beyond the chain", 0, 1},
    };
    for (const auto& c : cases)
    {
        TimerFixture f;
        f.setAutoAdvance (true);
        f.hostPlays (c.section, c.slot);
        const auto changes = f.songChanges();
        f.tick();
        // The pair is stored although nothing was selected: the position counts as dealt with,
        // while section and song stay as they were.
        EXPECT_EQ (Access::followedPlayPosition (f.editor), std::pair (c.section, c.slot)) << c.name;
        EXPECT_EQ (f.processor.editEngine.getCurrentSectionIndex(), 0) << c.name;
        EXPECT_EQ (f.songChanges(), changes) << c.name;
    }
}

TEST (EditorTimerFollow, StoppingOrLeavingAutoAdvanceForgetsThePosition)
{
    TimerFixture f;
    // Auto-advance is still off in a new fixture, so even a position that exists in the song is
    // neither followed nor remembered.
    f.hostPlays (1, 0);
    f.tick();
    EXPECT_FALSE (Access::autoAdvanceToggle (f.editor).getToggleState());
    EXPECT_EQ (Access::followedPlayPosition (f.editor), std::pair (-1, -1)) << "auto-advance off";
    EXPECT_EQ (f.processor.editEngine.getCurrentSectionIndex(), 0);

    f.setAutoAdvance (true);
    f.tick();
    EXPECT_EQ (f.processor.editEngine.getCurrentSectionIndex(), 1);

    f.processor.hostPlaying = false;
    f.tick();
    EXPECT_EQ (Access::followedPlayPosition (f.editor), std::pair (-1, -1)) << "host stopped";

    // Selected by hand meanwhile; the same position played again is followed again.
    f.processor.editEngine.updateSong ([] (SongMode::SectionedProject& song)
                                       { song.activeSectionIndex = 0; return true; });
    // Position (1, 0) was followed before the stop. Had the stop not reset the pair to (-1, -1),
    // this tick would take it for the same position and leave the song on section 0.
    f.hostPlays (1, 0);
    f.tick();
    EXPECT_EQ (f.processor.editEngine.getCurrentSectionIndex(), 1);
}

TEST (EditorTimerPlayhead, TheSnapshotTheProcessorPublishesDrivesBothDisplays)
{
    TimerFixture f;
    f.tick(); // the current section, 0, as the song row shows it
    auto now = Access::injectHighResolutionMs (f.editor, 10000.0);

    // One beat into a pattern of 4 and a section of 8 gives progress 0.25 and 0.125. The host time
    // equals the injected clock, so nothing is extrapolated until a case moves the clock.
    SectionPlayheadSnapshot playing;
    playing.sectionIndex = 0;
    playing.patternIndex = 0;
    playing.offsetInPattern = 1.0;
    playing.patternLength = 4.0;
    playing.offsetInSection = 1.0;
    playing.sectionLength = 8.0;
    playing.beatsPerSecond = 2.0;
    playing.blockSeconds = 0.01;
    playing.hostTimeMs = 10000.0;

    struct Case
    {
        const char* name;
        bool hostPlaying;
        double elapsedMs;
        std::function<void (SectionPlayheadSnapshot&)> change;
        int chip;
        float chipProgress;
        int section;
        float sectionProgress;
    };
    const auto none = [] (SectionPlayheadSnapshot&) {};
    // In the second case 1000 ms have passed, but extrapolation stops at two blocks of 10 ms plus
    // 50 ms, which is 70 ms. At 2 beats per second that adds 0.14 beats, so the chip shows 1.14 /
    // 4 = 0.285 and the section 1.14 / 8 = 0.1425. An index of -1 means that display shows no
    // playhead. When section 1 plays while the song row shows section 0, no chip is marked but the
    // strip still is.
    const Case cases[] = {
        {"at publication", true, 0.0, none, 0, 0.25f, 0, 0.125f},
        {"extrapolated for at most two blocks and 50 ms", true, 1000.0, none, 0, (1.0f + 0.14f) / 4.0f, 0, (1.0f + 0.14f) / 8.0f},
        {"clamped to the end", true, 0.0, [] (auto& s)
         { s.offsetInPattern = 9.0; s.offsetInSection = 9.0; },
         0, 1.0f, 0, 1.0f},
        {"another section: only the strip", true, 0.0, [] (auto& s)
         { s.sectionIndex = 1; },
         -1, 0.0f, 1, 0.125f},
        {"a time that is not finite clears both", true, 0.0, [] (auto& s)
         { s.hostTimeMs = std::numeric_limits<double>::infinity(); },
         -1, 0.0f, -1, 0.0f},
        {"host stopped clears both", false, 0.0, none, -1, 0.0f, -1, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Each case changes a fresh copy, so an infinite time or another section does not carry
        // over into the next one.
        auto snapshot = playing;
        c.change (snapshot);
        f.processor.playheadSnapshot.publish (snapshot);
        f.processor.hostPlaying = c.hostPlaying;
        *now = 10000.0 + c.elapsedMs;

        const auto progress = Access::readPlayheadProgress (f.editor);
        EXPECT_EQ (progress.chip, c.chip) << c.name;
        EXPECT_NEAR (progress.chipProgress, c.chipProgress, 1.0e-4) << c.name;
        EXPECT_EQ (progress.section, c.section) << c.name;
        EXPECT_NEAR (progress.sectionProgress, c.sectionProgress, 1.0e-4) << c.name;
    }

    // A writer that never finishes: eight tries fail and both displays clear.
    f.processor.playheadSnapshot.publish (playing);
    // The last case stopped the host, which would clear the displays by itself and hide what is
    // tested here.
    f.processor.hostPlaying = true;
    // Moving the counter on by one, with no write to complete it, makes the snapshot look as if it
    // were still being written, so the reader accepts none of its tries.
    f.processor.playheadSnapshot.sequenceCounter.fetch_add (1);
    EXPECT_EQ (Access::readPlayheadProgress (f.editor), PlayheadProgress{});
}

// The text character is left at 0, so the handler has only the key code and the modifiers to go
// by.
juce::KeyPress key (int code, int modifiers = 0)
{
    return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0);
}

constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// A consumed key need not change anything: with no history and no pending edit, Ctrl+Z and Ctrl+S
// are still taken, and the checks after the loop confirm that song and buffer stay as they were.
// Upper and lower case key codes count as the same key.
TEST (EditorKeys, ShortcutsAreConsumedOnlyWithCtrlAndWithoutAlt)
{
    TimerFixture f;
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool consumed;
    };
    const Case cases[] = {
        {"Ctrl+Z", key ('Z', ctrl), true},
        {"Ctrl+z", key ('z', ctrl), true},
        {"Ctrl+Shift+Z", key ('Z', ctrl | shift), true},
        {"Ctrl+Alt+Z", key ('Z', ctrl | alt), false},
        {"plain Z", key ('Z'), false},
        {"Ctrl+S", key ('S', ctrl), true},
        {"Ctrl+Shift+S", key ('S', ctrl | shift), true},
        {"Ctrl+Alt+S", key ('S', ctrl | alt), false},
        {"Shift+S", key ('S', shift), false},
        {"Ctrl+A", key ('A', ctrl), false},
    };
    const auto changes = f.songChanges();
    for (const auto& c : cases)
        EXPECT_EQ (f.editor.keyPressed (c.key), c.consumed) << c.name;

    const juce::ScopedLock hold (f.processor.selectionLock);
    EXPECT_FALSE (f.processor.patternBufferDirty) << "no edit was pending: Write and Revert change nothing";
    EXPECT_EQ (f.songChanges(), changes);
}

TEST (EditorKeys, TheWelcomeSwallowsEveryKeyAndTheKitOverlayAnswersForItself)
{
    TimerFixture f;
    auto& overlay = Access::kitOverlay (f.editor);
    overlay.setVisible (true);
    const auto ctrlS = key ('S', ctrl);
    EXPECT_EQ (f.editor.keyPressed (ctrlS), overlay.keyPressed (ctrlS));
    // The test above shows that the editor itself consumes Ctrl+S, so false here can only come
    // from the overlay.
    EXPECT_FALSE (f.editor.keyPressed (ctrlS)) << "the overlay's answer, not the editor's own";

    auto& welcome = Access::addWelcomeDialog (f.editor, f.processor.telemetryClient);
    // The kit overlay is still visible at this point, so the test also shows that the welcome
    // dialog is asked first. Even 'q', which is no shortcut, is swallowed.
    welcome.setVisible (true);
    for (const auto& k : {key ('Z', ctrl), key ('S', ctrl), key (juce::KeyPress::spaceKey), key ('q')})
        EXPECT_TRUE (f.editor.keyPressed (k)) << k.getTextDescription();
}

// Shows the editor in a real window, since a component can take the keyboard focus only while it
// is on screen.
struct EditorKeysWindow : vexla::test::WindowTest
{
    void SetUp() override
    {
        WindowTest::SetUp();
        editor.setBounds (50, 50, 960, 518);
        // A fatal failure here keeps the test body from running, where the missing focus would
        // give misleading errors.
        ASSERT_TRUE (show (editor));
    }

    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor {vexla::test::returningUser (processor)};
};

TEST_F (EditorKeysWindow, SpaceInATextFieldGoesToTheHostAndClearsTheFocus)
{
    juce::TextEditor field;
    field.setBounds (10, 10, 100, 20);
    editor.addAndMakeVisible (field);
    field.grabKeyboardFocus();
    // Without real focus in the field, the checks below would pass and prove nothing.
    ASSERT_TRUE (field.hasKeyboardFocus (false));

    EXPECT_FALSE (editor.keyPressed (key (juce::KeyPress::spaceKey)));
    // Passing true counts children as well, so this covers the text field and not just the editor
    // itself.
    EXPECT_FALSE (editor.hasKeyboardFocus (true));
}

TEST_F (EditorKeysWindow, SpaceOnTheFocusedKitButtonClicksItThroughTheMessageQueue)
{
    auto& button = Access::kitButton (editor);
    int clicks = 0;
    button.onClick = [&clicks]
    { ++clicks; };
    button.setBounds (10, 10, 100, 20);
    // A component that does not want the keyboard focus would not receive it from the call below.
    button.setWantsKeyboardFocus (true);
    button.grabKeyboardFocus();
    ASSERT_TRUE (button.hasKeyboardFocus (false));

    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::spaceKey)));
    // The key is reported as consumed before the click has happened. The click waits in the
    // message queue, so the count turns 1 only once the loop runs, for which it has up to 2000 ms.
    EXPECT_EQ (clicks, 0) << "delivered later";
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&clicks]
                                                   { return clicks == 1; },
                                                   2000));
}
} // namespace
