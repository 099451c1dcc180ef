/*
 * Switches kits in a complete editor and processor and checks that the note a row shows is the
 * note that playback and MIDI export send. A pattern stores its own note per row, and a kit may
 * lack that note: a factory kit then learns it, while a user kit falls back to its default. The
 * switch reaches the processor by several routes, with the editor open or closed, and the editor
 * catches up on a tick that the tests run by hand. Both engines, the pattern undo stacks and the
 * patterns of sections out of view have to follow as well.
 */
#include "editor/EditorPendingEditsTestAccess.h"
#include "editor/EditorTimerTestAccess.h"
#include "library/MidiExportTrack.h"
#include "processor/OutputProfileOperations.h"
#include "processor/SectionParameter.h"
#include "profile_editor/KitOverlayTestAccess.h"
#include "profile_editor/KitProfileSaving.h"
#include "profiles/ProfileStore.h"
#include "support/BlockDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

namespace
{
using DeviceProfiles::DeviceProfile;

/** A user kit that plays every row on channel 10, the drum row with note 43 as its default and
    note 60 beside it only when asked. */
DeviceProfile userKit (const juce::String& id, bool withNote60)
{
    DeviceProfile kit;
    kit.id = id;
    kit.name = id;
    kit.isFactory = false;
    // Gives each row a note of its own, 36 plus the row index, with its single sound as the
    // default (index 0) on channel 10.
    for (int row = 0; row < Vexla::instrumentCount; ++row)
        kit.instruments[row] = {{{36 + row, "Sound", true}}, 0, 10};
    // The second sound, 45, matters later: the tests need another sound at index 1 to choose for
    // this row.
    kit.instruments[Vexla::D1] = {{{43, "Tom", true}, {45, "Tom 2", false}}, 0, 10};
    if (withNote60)
        kit.instruments[Vexla::D1].choices.push_back ({60, "Bongo", false});
    return kit;
}

// Follows the route of a user's click: open the browser, select the kit, choose it. It runs no
// tick, so what the timer would do is left to the caller.
void chooseInKitWindow (VexlaAudioProcessorEditor& editor, const juce::String& id)
{
    auto& overlay = EditorTimerTestAccess::kitOverlay (editor);
    overlay.showBrowser();
    KitOverlayTestAccess::selectKit (overlay, id);
    KitOverlayTestAccess::chooseKit (overlay, id, false);
}

/** Makes the kit active as the assistant does, through the bridge's output-profile operation. */
void activateThroughAssistant (VexlaAudioProcessor& processor, const juce::String& id)
{
    trovik::McpPluginBridge::ProductResourceResponse response;
    // The payload is reference counted: the Ptr keeps it alive during the call, which gets only a
    // raw pointer.
    juce::DynamicObject::Ptr payload = new juce::DynamicObject();
    payload->setProperty ("profileId", id);
    // A failed ASSERT in a helper leaves only the helper and not the test, so callers go on and
    // must check that the kit really changed.
    ASSERT_TRUE (handleOutputProfileOperation (processor, "vexla_set_active_output_profile", payload.get(), response).wasOk());
}

/** The distinct notes that one bar of playback and an export of the section send. */
std::set<int> playedNotes (VexlaAudioProcessor& processor)
{
    std::set<int> notes;
    vexla::test::BlockDriver driver (processor, 44100.0, 512);
    // 88200 samples at 44100 Hz are two seconds, the length of a 4/4 bar at 120 beats per minute.
    // Repeated hits collapse in the set, so only the choice of notes counts.
    driver.play (0.0, 88200, 512);
    for (const auto& e : driver.events)
        if (vexla::test::isNoteOn (e))
            notes.insert (e.data1);
    return notes;
}

// Renders one row through the export code itself, independently of the audio engine, so that the
// two results can be compared.
std::set<int> exportedNotes (PatternEngine& engine, int row)
{
    std::set<int> notes;
    for (const auto& e : MidiExportTrack::renderCurrentSection (engine, row).events)
        notes.insert (e.note);
    return notes;
}
} // namespace

// A kit switch must leave no undo steps that were recorded under the previous kit.
TEST (KitLoadInEditor, LoadingAKitEmptiesBothPatternUndoStacks)
{
    vexla::test::SongEditor s;
    s.setStep (Vexla::SN, 4, 110);
    s.setStep (Vexla::SN, 8, 110);
    // Two edits and one undo leave an entry on each stack, so emptying either one can be seen.
    EditorPendingEditsTestAccess::undo (*s.editor);
    // Holds a reference, so the checks after the switch read the live stacks and not a copy.
    const auto& history = EditorPendingEditsTestAccess::history (*s.editor);
    ASSERT_FALSE (history.undoStack.empty());
    ASSERT_FALSE (history.redoStack.empty());

    auto& overlay = EditorTimerTestAccess::kitOverlay (*s.editor);
    overlay.showBrowser();
    KitOverlayTestAccess::selectKit (overlay, "multi_channel");
    KitOverlayTestAccess::chooseKit (overlay, "multi_channel", false);

    // The edit engine and the audio engine each keep a selected profile, and a switch has to reach
    // both.
    EXPECT_EQ (selectedProfileIdOf (s.processor->editEngine), "multi_channel");
    EXPECT_EQ (selectedProfileIdOf (s.processor->audioEngine), "multi_channel");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (history.undoStack.empty());
    EXPECT_TRUE (history.redoStack.empty());
    // -1 means that no pattern counts as loaded after the switch.
    EXPECT_EQ (s.processor->loadedPatternIndex.load(), -1);
}

// Each case stores note 60 in a pattern, switches to another kit by one route, and compares the
// shown, played and exported notes. It then edits a different row, which must not write the shown
// note into the pattern, and finally chooses another sound for the row itself, which must be
// written.
TEST (KitLoadInEditor, AfterEveryKitSwitchTheRowsShowWhatPlaysAndAnEditElsewhereKeepsThePatternsNotes)
{
    enum class Path
    {
        kitWindow,
        assistant,
        // Here the editor is gone during the switch and is opened again before anything is
        // compared. The two routes after it also play and export while no editor exists, so the
        // processor has to get the notes right without one.
        assistantWhileClosed,
        assistantWithNoWindow,
        switchWithNoWindow,
        newKit,
        savedActiveKit,
        restore
    };
    struct Case
    {
        const char* what;
        Path path;
        const char* kitId;
        /** The note the pattern stores (60) where the kit has it or, a factory kit, learns it;
            else the kit's default. */
        int rowNote;
    };
    // "Roland TR-8S" lacks note 60 on the drum row; "General MIDI" has it beside its default 43.
    const Case cases[] = {
        {"kit window, factory kit", Path::kitWindow, "gm_standard", 60},
        {"kit window, factory kit without the note", Path::kitWindow, "tr8s", 60},
        {"kit window, user kit without the note", Path::kitWindow, "user_toms", 43},
        {"assistant, factory kit", Path::assistant, "gm_standard", 60},
        {"assistant, factory kit without the note", Path::assistant, "tr8s", 60},
        {"assistant, user kit without the note", Path::assistant, "user_toms", 43},
        {"assistant while the window is closed, factory kit", Path::assistantWhileClosed, "gm_standard", 60},
        {"assistant while the window is closed, factory kit without the note", Path::assistantWhileClosed, "tr8s", 60},
        {"assistant while the window is closed, user kit without the note", Path::assistantWhileClosed, "user_toms", 43},
        {"assistant, played before any window opens, factory kit without the note", Path::assistantWithNoWindow, "tr8s", 60},
        {"assistant, played before any window opens, user kit without the note", Path::assistantWithNoWindow, "user_toms", 43},
        {"a switch played before any window opens, factory kit without the note", Path::switchWithNoWindow, "tr8s", 60},
        {"new kit with the note", Path::newKit, "", 60},
        {"new kit without the note", Path::newKit, "", 43},
        {"the active user kit saved with the note", Path::savedActiveKit, "user_toms", 60},
        {"restore, factory kit", Path::restore, "gm_standard", 60},
        {"restore, factory kit without the note", Path::restore, "tr8s", 60},
        {"restore, user kit without the note", Path::restore, "user_toms", 43},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SongMode::SectionedProject song;
        song.sections.push_back ({});
        song.sections.front().name = "Verse";
        song.sections.front().sequence = {vexla::test::kickPattern ("Toms", "")};
        // Empties the pattern, so the drum row is the only one that sounds and the note sets below
        // can be compared exactly.
        song.sections.front().sequence.front().instruments.clear();
        vexla::test::SongEditor s (song);
        auto& processor = *s.processor;

        // "Generic Multi-Channel" plays note 60 on every row: the pattern stores it.
        chooseInKitWindow (*s.editor, "multi_channel");
        s.setStep (Vexla::D1, 0, 100);
        // A copy taken before the switch: the later edits change the engine's pattern and are
        // compared with this one.
        const auto stored = s.engine().getCurrentSectionPatterns().at (0);
        ASSERT_EQ (stored.noteMappings.at (Vexla::D1), 60);

        const juce::String kitId = c.kitId;
        if (kitId == "user_toms")
        {
            // The kit is stored without note 60. The audio engine keeps its own profiles, so it
            // has to reload them before the kit can be selected there.
            ASSERT_TRUE (s.engine().saveUserProfile (userKit (kitId, false), {}));
            processor.audioEngine.reloadProfilesIfChanged();
        }

        /** What playback and an export sent before any window opened on the new kit. */
        std::optional<std::pair<std::set<int>, std::set<int>>> sentWithNoWindow;
        switch (c.path)
        {
            case Path::kitWindow:
                chooseInKitWindow (*s.editor, kitId);
                break;
            case Path::assistant:
                activateThroughAssistant (processor, kitId);
                break;
            case Path::assistantWhileClosed:
                // Destroying the editor makes the processor handle the switch alone. The editor
                // created afterwards has to pick up the new kit from the processor.
                s.editor.reset();
                activateThroughAssistant (processor, kitId);
                s.editor = std::make_unique<VexlaAudioProcessorEditor> (vexla::test::returningUser (processor));
                s.editor->setSize (960, 518);
                break;
            case Path::assistantWithNoWindow:
            case Path::switchWithNoWindow:
                s.editor.reset();
                if (c.path == Path::assistantWithNoWindow)
                    activateThroughAssistant (processor, kitId);
                else
                    ASSERT_TRUE (processor.setActiveOutputProfile (kitId, false, false));
                // Must be taken before the next editor is created, as opening one could put the
                // notes right and hide a wrong result. On the other routes the optional stays
                // empty and the two extra checks are skipped.
                sentWithNoWindow = {playedNotes (processor), exportedNotes (s.engine(), Vexla::D1)};
                s.editor = std::make_unique<VexlaAudioProcessorEditor> (vexla::test::returningUser (processor));
                s.editor->setSize (960, 518);
                break;
            case Path::newKit:
            {
                auto target = outputProfileTargetOf (processor);
                // The expected note decides the kit's content: with 60 in the case the kit
                // includes that sound, with 43 it does not. No switch follows, so saving a new kit
                // has to make it active as well.
                auto kit = userKit ("New Kit", c.rowNote == 60);
                bool conflict = false;
                ASSERT_TRUE (KitProfileSaving::saveKit (target, kit, true, {}, conflict).wasOk());
                break;
            }
            case Path::savedActiveKit:
            {
                // First activates the kit without note 60 and lets the editor settle on it. Saving
                // the same id with note 60 added must then bring the row back to the stored 60,
                // although the selected id does not change.
                ASSERT_TRUE (processor.setActiveOutputProfile (kitId, false, false));
                EditorTimerTestAccess::tick (*s.editor);
                auto target = outputProfileTargetOf (processor);
                auto kit = userKit (kitId, true);
                bool conflict = false;
                // Overwriting a stored kit takes its current revision, where the new kit above
                // passes an empty one.
                ASSERT_TRUE (KitProfileSaving::saveKit (target, kit, false, DeviceProfiles::storedProfileRevision (kitId), conflict).wasOk());
                break;
            }
            case Path::restore:
            {
                // A state saved after a kit switch made while the window was closed.
                processor.setActiveOutputProfile (kitId, false, false);
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                // Goes back to the first kit, so that restoring the state has a real switch to
                // make.
                processor.setActiveOutputProfile ("multi_channel", false, false);
                processor.setStateInformation (state.getData(), (int)state.getSize());
                break;
            }
        }
        // Stands in for the editor's timer, which is what notices a switch made outside the
        // window.
        EditorTimerTestAccess::tick (*s.editor);
        // Guards against a route that did nothing: the first kit also plays 60, so the cases that
        // expect 60 would pass without any switch.
        ASSERT_NE (selectedProfileIdOf (s.engine()), "multi_channel");

        const auto shown = s.engine().getRowNote (Vexla::D1);
        EXPECT_EQ (shown, c.rowNote);
        EXPECT_EQ (exportedNotes (s.engine(), Vexla::D1), std::set<int> ({shown})) << "the row shows what the export sends";
        EXPECT_EQ (playedNotes (processor), std::set<int> ({shown})) << "the row shows what playback sends";
        if (sentWithNoWindow.has_value())
        {
            EXPECT_EQ (sentWithNoWindow->first, std::set<int> ({shown})) << "playback before a window opened";
            EXPECT_EQ (sentWithNoWindow->second, std::set<int> ({shown})) << "an export before a window opened";
        }

        s.setStep (Vexla::SN, 4, 100);
        // With "user_toms" the row shows 43 while the pattern still stores 60. Editing the other
        // row must keep that 60, so that a kit which has the note can play it again.
        const auto edited = s.engine().getCurrentSectionPatterns().at (0);
        EXPECT_EQ (edited.noteMappings, stored.noteMappings) << "an edit of another row keeps the pattern's notes";
        EXPECT_EQ (edited.noteLayers, stored.noteLayers);

        // Choosing another sound for the row is an edit of its note, and is written.
        {
            // The masks are written under the engine's lock. The block ends before the edit below
            // because juce::SpinLock is not re-entrant: a call that took the lock again while it
            // was held here would hang.
            const juce::SpinLock::ScopedLockType hold (s.engine().lock);
            auto& mask = s.engine().liveVariantMasks[Vexla::D1];
            mask.assign (mask.size(), false);
            // Leaves only the second sound on, so the row has to move off the note it showed.
            mask[1] = true;
        }
        EditorPendingEditsTestAccess::edit (*s.editor);
        const auto chosen = s.engine().getRowNote (Vexla::D1);
        EXPECT_NE (chosen, shown);
        EXPECT_EQ (s.engine().getCurrentSectionPatterns().at (0).noteMappings.at (Vexla::D1), chosen);

        // User kits are written to the profile store and would outlast the case. A "user_toms"
        // left over with note 60 would spoil the later cases that expect 43. Factory ids lack the
        // prefix and are left alone.
        if (const auto active = selectedProfileIdOf (s.engine()); active.startsWith ("user_"))
            s.engine().deleteUserProfile (active, DeviceProfiles::storedProfileRevision (active));
    }
}

// A factory kit has to learn the stored notes of the whole song at the switch, not just those of
// the section in the window.
TEST (KitLoadInEditor, AKitSwitchTeachesTheNotesOfEveryChipOfTheSong)
{
    // Each section's chip names a note on the drum row that "Roland TR-8S" lacks.
    SongMode::SectionedProject song;
    for (const auto& [name, note] : {std::pair ("Verse", 60), std::pair ("Chorus", 62)})
    {
        auto pattern = vexla::test::kickPattern (std::string (name) + " toms", "");
        pattern.instruments.clear();
        pattern.instruments[Vexla::D1] = "x.x.x.x.x.x.x.x.";
        // The note is stored in the pattern itself, 60 in one section and 62 in the other, so each
        // section tests its own learning.
        pattern.noteMappings[Vexla::D1] = note;
        SongMode::Section section;
        section.name = name;
        section.sequence = {pattern};
        song.sections.push_back (section);
    }
    vexla::test::SongEditor s (song);
    auto& processor = *s.processor;

    chooseInKitWindow (*s.editor, "tr8s");
    EditorTimerTestAccess::tick (*s.editor);
    processor.sectionParameter->setValueNotifyingHost (1.0f); // "Auto-Advance": both sections play

    std::set<int> notes;
    vexla::test::BlockDriver driver (processor, 44100.0, 512);
    // Four seconds are twice the one-bar run used by playedNotes, which gives the second section
    // time to play too.
    driver.play (0.0, 4 * 44100, 512);
    for (const auto& e : driver.events)
        if (vexla::test::isNoteOn (e))
            notes.insert (e.data1);
    // Had only the section in view been learnt, its note would be in the set and the other
    // section's would be missing.
    EXPECT_EQ (notes, std::set<int> ({60, 62})) << "the section that was not in the window plays its note too";
}
