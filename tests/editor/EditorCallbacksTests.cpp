/*
 * Runs the editor's callbacks and checks what each leaves in the engine, the parameters, the
 * labels and the dialogs. Every test builds its own CallbackFixture, which holds a processor, an
 * editor on it and a millisecond counter that moves only when the test moves it. Calls go in
 * through the access structs, and results are read at once or after tick, which runs the editor's
 * timer handler. A test that measures how long a message lasts moves the counter first and ticks
 * afterwards, because the tick is what replaces a message that has run out.
 */
#include "editor/EditorCallbacksTestAccess.h"
#include "editor/EditorSyncTestAccess.h"
#include "editor/EditorTimerTestAccess.h"

#include "editor/SliderColours.h"
#include "processor/ParameterLayout.h"
#include "support/MessageLoop.h"
#include "support/ReturningUser.h"
#include "trovik/core/JsonText.h"
#include "trovik/ui/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
using Access = EditorCallbacksTestAccess;
using Timer = EditorTimerTestAccess;
using Sync = EditorSyncTestAccess;
namespace theme = trovik::theme;

// One row with a hit on every fourth of its 16 steps, which is enough to give Fill a row to work
// on.
Vexla::PatternData kickPattern()
{
    Vexla::PatternData pattern;
    pattern.name = "Beat";
    pattern.instruments[Vexla::BD] = "x...x...x...x...";
    return pattern;
}

struct CallbackFixture
{
    CallbackFixture()
    {
        editor.layoutChildren();
        // The counter starts at 100000 and stands still until a test adds to *now, so the end of a
        // message can be checked to the millisecond.
        now = Timer::injectMillisecondCounter (editor, 100000);
    }

    void tick() { Timer::tick (editor); }
    juce::String statusText() { return Timer::statusLabel (editor).getText(); }
    float fillParameter() { return processor.parameters.getParameter (ParameterIds::fillMode)->getValue(); }
    bool fillActive()
    {
        const juce::SpinLock::ScopedLockType lock (processor.editEngine.lock);
        return processor.editEngine.fillActive;
    }

    // The editor is built from the processor, so the processor comes first: it is constructed
    // earlier and destroyed later.
    VexlaAudioProcessor processor;
    VexlaAudioProcessorEditor editor{vexla::test::returningUser (processor)};
    std::shared_ptr<juce::uint32> now;
};

TEST (EditorCallbacks, OctaveButtonsStepWithinFourOctavesEitherWay)
{
    struct Case
    {
        int start;
        bool up;
        int expected;
        const char* label;
    };
    const Case cases[] = {
        {4, true, 4, "Oct: +4"},
        {0, false, -1, "Oct: -1"},
        {-4, false, -4, "Oct: -4"},
        {-1, true, 0, "Oct: +0"},
    };

    CallbackFixture f;
    for (const auto& c : cases)
    {
        // The offset is stored without the editor knowing, so its label may be out of date here.
        // The first case shows that a step held at +4 still rewrites the label.
        f.processor.editEngine.octaveOffset.store (c.start);
        if (c.up)
            Access::shiftOctaveUp (f.editor);
        else
            Access::shiftOctaveDown (f.editor);
        EXPECT_EQ (f.processor.editEngine.octaveOffset.load(), c.expected) << c.start;
        EXPECT_EQ (Access::octaveLabel (f.editor).getText(), c.label) << c.start;
    }
}

TEST (EditorCallbacks, TheHistoryButtonListsRecentPresetsAndAddsTheChosenOne)
{
    CallbackFixture f;
    Access::showPresetHistory (f.editor);
    // dismissAllActiveMenus answers true only if a menu was open, so false shows that none came
    // up.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu without recent presets";

    const auto& library = f.processor.editEngine.library;
    ASSERT_GT (library.size(), 5u);
    {
        const juce::ScopedLock selection (f.processor.selectionLock);
        // The entry at position 0 is library index 5, which the size check above makes valid.
        f.processor.recentPresets = {5, 100000, 3};
    }
    Access::showPresetHistory (f.editor);
    auto& host = Access::popupHost (f.editor);
    ASSERT_EQ (host.getNumChildComponents(), 1) << "the menu opens inside the window";

    // The first item is the entry at list position 0: library pattern 5.
    auto& menu = *host.getChildComponent (0);
    menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The choice arrives through the message loop, so the test waits up to 2 seconds for the
    // section's first pattern to take on the name of library pattern 5.
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&f]
                                                   { return f.processor.editEngine.getCurrentSectionPatterns().front().name == f.processor.editEngine.library[5].name; },
                                                   2000));
    const juce::ScopedLock selection (f.processor.selectionLock);
    EXPECT_EQ (f.processor.selectedPatternIndex, 5);
    EXPECT_EQ (f.processor.recentPresets.front(), 5);
}

TEST (EditorCallbacks, FillWithoutRowsWarnsForTwoSecondsAndStaysOff)
{
    CallbackFixture f;
    Access::toggleFillMode (f.editor);

    EXPECT_EQ (f.fillParameter(), 0.0f);
    EXPECT_FALSE (f.fillActive());
    // The message starts at 100000 and lasts 2000 ms: the tick at 101999 keeps it and the tick at
    // 102000 replaces it.
    f.tick();
    EXPECT_EQ (f.statusText(), "Fill needs an active pattern row");
    EXPECT_EQ (Timer::statusLabel (f.editor).findColour (juce::Label::textColourId), theme::readablePeach());

    *f.now += 1999;
    f.tick();
    EXPECT_EQ (f.statusText(), "Fill needs an active pattern row");
    *f.now += 1;
    f.tick();
    EXPECT_NE (f.statusText(), "Fill needs an active pattern row");
}

TEST (EditorCallbacks, FillSwitchesOnAndOffWithARowToFill)
{
    CallbackFixture f;
    f.processor.editEngine.loadPattern (kickPattern());

    Access::toggleFillMode (f.editor);
    // The engine flag, the parameter and the button each show the fill state, so all three are
    // checked after each switch.
    EXPECT_TRUE (f.fillActive());
    EXPECT_EQ (f.fillParameter(), 1.0f);
    EXPECT_TRUE (Sync::fillButton (f.editor).getToggleState());

    Access::toggleFillMode (f.editor);
    EXPECT_FALSE (f.fillActive());
    EXPECT_EQ (f.fillParameter(), 0.0f);
    EXPECT_FALSE (Sync::fillButton (f.editor).getToggleState());
}

TEST (EditorCallbacks, AutoAdvanceSwitchesTheSongAndItsTextWaitsForARunningMessage)
{
    CallbackFixture f;
    auto& toggle = Timer::autoAdvanceToggle (f.editor);
    const auto following = "Status: Following the DAW playhead through Sections";

    // This message runs out 2000 ms from here. Switching the toggle puts its own text in the label
    // without starting a new period, so that text lasts only until the same moment.
    Timer::showTimedStatus (f.editor, "Status: Saved", theme::readableGreen());
    // The state is set silently and onClick is called by hand, so the handler runs once.
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.onClick();
    EXPECT_EQ (f.processor.editEngine.getSong()->sectionPlaybackMode, SongMode::advanceSectionsMode);
    // The shared file is read and parsed again, since the song's own mode would not show that
    // anything was written there.
    const auto shared = trovik::parseSharedAutoAdvanceState (trovik::readSharedText (trovik::SharedAutoAdvance::sharedFile()));
    EXPECT_TRUE (shared.valid && shared.autoAdvance) << "the other instances are told";

    *f.now += 1999;
    f.tick();
    EXPECT_EQ (f.statusText(), following) << "it stays for the rest of the running message";
    *f.now += 1;
    f.tick();
    EXPECT_NE (f.statusText(), following);

    toggle.setToggleState (false, juce::dontSendNotification);
    toggle.onClick();
    EXPECT_EQ (f.processor.editEngine.getSong()->sectionPlaybackMode, SongMode::loopSectionMode);
    EXPECT_EQ (f.statusText(), "Status: This section will repeat");
    f.tick();
    EXPECT_NE (f.statusText(), "Status: This section will repeat") << "without a message the next tick replaces it";
}

TEST (EditorCallbacks, KnobValueLabelsFollowTheirKnobs)
{
    struct Case
    {
        const char* knob;
        double value;
        const char* text;
    };
    // The speed values select a note length, so 3.0 and 0.0 are positions, not amounts. Each value
    // differs from the one before it on the same knob, because a slider sends nothing when it is
    // set to the value it already has.
    const Case cases[] = {
        {"humanize", 0.2, "Tight"},
        {"humanize", 0.5, "Human"},
        {"humanize", 0.9, "Drunk"},
        {"drift", 0.2, "20%"},
        {"drift", 0.37, "37%"},
        {"speed", 3.0, "1/16T"},
        {"speed", 0.0, "1/8"},
        {"chaos", 0.7, "70%"},
    };

    CallbackFixture f;
    for (const auto& c : cases)
    {
        auto& knob = Sync::knob (f.editor, c.knob);
        // With sendNotificationSync the handler has run by the time setValue returns, so the label
        // can be read straight away.
        knob.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (Sync::valueLabel (f.editor, c.knob).getText(), c.text) << c.knob << " " << c.value;
    }

    // Drift and chaos also take their value's colour.
    EXPECT_EQ (Sync::knob (f.editor, "drift").findColour (juce::Slider::rotarySliderFillColourId), driftColour (0.37f));
    // The arguments are the values the loop set last: 0.37 for drift and 0.7 for chaos.
    EXPECT_EQ (Sync::knob (f.editor, "chaos").findColour (juce::Slider::rotarySliderFillColourId), chaosColour (0.7f));
}

TEST (EditorCallbacks, ExportToggleSwapsTheMuteButtonsForRowExports)
{
    CallbackFixture f;
    Access::toggleIndividualExports (f.editor);
    EXPECT_TRUE (Access::rowExportButton (f.editor, 0).isVisible());
    EXPECT_FALSE (Access::muteButton (f.editor, 0).isVisible());
    f.tick();
    EXPECT_EQ (f.statusText(), "Hide individual voice exports") << "the new hint shows while the pointer is still there";

    Access::toggleIndividualExports (f.editor);
    EXPECT_FALSE (Access::rowExportButton (f.editor, 0).isVisible());
    EXPECT_TRUE (Access::muteButton (f.editor, 0).isVisible());
    f.tick();
    EXPECT_EQ (f.statusText(), "Show individual voice exports");
}

TEST (EditorCallbacks, KitButtonOpensTheBrowserOverTheWholeWindowAndAKitChangeRenamesIt)
{
    CallbackFixture f;
    Access::openKitBrowser (f.editor);
    auto& overlay = Timer::kitOverlay (f.editor);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, 960, 518));

    {
        const juce::SpinLock::ScopedLockType lock (f.processor.editEngine.lock);
        // With an id that matches no kit there is no name to show, so the button falls back to its
        // prompt. Writing the field tells the editor nothing, which is why onKitChanged is called
        // by hand.
        f.processor.editEngine.catalog.selectedId = "no_such_kit";
    }
    Access::onKitChanged (f.editor);
    EXPECT_EQ (Timer::kitButton (f.editor).getButtonText(), "Choose a MIDI kit");
}

TEST (EditorCallbacks, HelpAndSupportDialogsTakeTurnsOverTheWholeWindow)
{
    CallbackFixture f;
    auto& help = Access::helpDialog (f.editor);
    auto& support = Access::supportDialog (f.editor);
    const juce::Rectangle<int> window (0, 0, 960, 518);

    Access::openHelpDialog (f.editor);
    EXPECT_TRUE (help.isVisible());
    EXPECT_EQ (help.getBounds(), window);

    // Both dialogs cover the whole window, so opening support has to hide help; the test does not
    // close help first.
    Access::openSupportDialog (f.editor);
    EXPECT_FALSE (help.isVisible());
    EXPECT_TRUE (support.isVisible());
    EXPECT_EQ (support.getBounds(), window);

    Access::showHelpDialog (f.editor);
    EXPECT_TRUE (help.isVisible());
    Access::hideHelpDialog (f.editor);
    EXPECT_FALSE (help.isVisible());
}

TEST (EditorCallbacks, TheHelpDialogsTelemetrySwitchReachesTheClient)
{
    CallbackFixture f;
    // This sequence switches both ways, whatever the client's starting state is.
    for (const bool enabled : {true, false, true})
    {
        Access::onHelpTelemetryToggled (f.editor, enabled);
        EXPECT_EQ (f.processor.telemetryClient.isTelemetryEnabled(), enabled);
    }
}

TEST (EditorCallbacks, SupportSnapshotNamesTheProjectAndRefusesAnInvalidSong)
{
    CallbackFixture f;
    SongMode::SectionedProject song;
    song.sections.emplace_back().sequence.push_back (kickPattern());
    f.processor.editEngine.setProject (song);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto savedFile = home.getChildFile ("Demo Song.json");
    ASSERT_TRUE (savedFile.replaceWithText ("{}"));
    const auto folder = home.getChildFile ("Folder.json");
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        const char* projectName;
        juce::File file;
        const char* expected;
    };
    // The project's own name wins. Without one, the file's name minus its extension is used if a
    // file is really there, so "Demo Song.json" gives "Demo Song". A folder, a missing file and no
    // file at all lead to the default name.
    const Case cases[] = {
        {"Live Set", savedFile, "Live Set"},
        {"", savedFile, "Demo Song"},
        {"", folder, "Vexla Support Snapshot"},
        {"", home.getChildFile ("Missing.json"), "Vexla Support Snapshot"},
        {"", {}, "Vexla Support Snapshot"},
    };
    for (const auto& c : cases)
    {
        Access::setCurrentProject (f.editor, c.projectName, c.file);
        const auto text = Access::buildSupportSnapshot (f.editor);
        EXPECT_FALSE (text.containsChar ('\n'));
        juce::var envelope;
        ASSERT_TRUE (trovik::json::parse (text, envelope).wasOk()) << text;
        EXPECT_EQ (envelope["name"].toString(), c.expected);
        EXPECT_EQ (envelope["project"]["sections"].size(), 1);
    }

    song.sections[0].sequence[0].instruments[Vexla::BD] = std::string (32, '.'); // portable rows have 16 steps
    f.processor.editEngine.setProject (song);
    // The song is refused as a whole: one row of 32 steps gives an empty text, not a shortened
    // snapshot.
    EXPECT_EQ (Access::buildSupportSnapshot (f.editor), "");
}
} // namespace
