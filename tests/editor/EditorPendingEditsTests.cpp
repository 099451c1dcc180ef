/*
 * Follows one unsaved edit through the editor: how it begins, shows on the buttons and the chip
 * row, and ends by being written, reverted, replaced or undone by hand. Edits go into the song at
 * once, and a baseline copy of the earlier project is what revert returns to and what decides
 * whether anything is still pending. The processor keeps that baseline, so it outlasts an editor
 * window, while the undo history belongs to the window.
 */
#include "editor/EditorPendingEditsTestAccess.h"

#include "processor/ParameterLayout.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using Access = EditorPendingEditsTestAccess;
using vexla::test::SongEditor;
namespace theme = trovik::theme;

// Write and revert must change together, in whether they can be clicked and in how they look: an
// inactive button is drawn at 0.45 of full strength.
void expectButtonsActive (SongEditor& s, bool active, const char* when)
{
    for (auto* button : {&Access::writeButton (*s.editor), &Access::revertButton (*s.editor)})
    {
        EXPECT_EQ (button->isEnabled(), active) << when;
        EXPECT_NEAR (button->getAlpha(), active ? 1.0f : 0.45f, 0.01f) << when;
    }
}

TEST (EditorPendingEdits, AStepChangedAndBackEndsTheEditByItself)
{
    SongEditor s;
    expectButtonsActive (s, false, "before");

    s.setStep (Vexla::SN, 3, 110);
    EXPECT_TRUE (s.pending());
    expectButtonsActive (s, true, "edited");
    EXPECT_EQ (Access::row (*s.editor).getEditedChips(), std::vector<int> ({0}));
    // Steps count from 0, so step 3 is the fourth character of the row.
    EXPECT_EQ (s.song().sections[0].sequence[0].instruments[Vexla::SN], "...x............") << "the chip holds the edit";
    {
        // The baseline is read under the selection lock, and the block releases it before the next
        // edit is made.
        const juce::ScopedLock selection (s.processor->selectionLock);
        ASSERT_TRUE (s.processor->dirtyProjectBaseline.has_value());
        EXPECT_EQ (s.processor->dirtyProjectBaseline->sections[0].sequence[0].instruments.count (Vexla::SN), 0u);
    }

    // The song is back where it started, though the baseline never had a snare row. The comparison
    // has to end the edit here without a write or a revert.
    s.setStep (Vexla::SN, 3, 0);
    EXPECT_FALSE (s.pending());
    expectButtonsActive (s, false, "changed back");
    EXPECT_TRUE (Access::row (*s.editor).getEditedChips().empty());
    EXPECT_FALSE (Access::hasBaseline (*s.editor));
    const juce::ScopedLock selection (s.processor->selectionLock);
    EXPECT_FALSE (s.processor->dirtyProjectBaseline.has_value());
}

TEST (EditorPendingEdits, WriteKeepsTheEditEndsItAndReloadsTheChipWithoutMarksOrFill)
{
    SongEditor s;
    s.setStep (Vexla::SN, 2, 110);
    // Fill mode, its parameter and the loaded pattern index are set to values that the write has
    // to reset, so the checks below cannot pass on defaults.
    ASSERT_TRUE (s.engine().setFillMode (true));
    s.processor->parameters.getParameter (ParameterIds::fillMode)->setValueNotifyingHost (1.0f);
    s.processor->loadedPatternIndex.store (3);

    // The key, as the user would: only while an edit is pending.
    EXPECT_TRUE (Access::keyPressed (*s.editor, juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));

    EXPECT_FALSE (s.pending());
    expectButtonsActive (s, false, "written");
    EXPECT_TRUE (Access::row (*s.editor).getEditedChips().empty());
    EXPECT_EQ (Access::status (*s.editor).getText(), "Status: Project changes written");
    EXPECT_EQ (Access::status (*s.editor).findColour (juce::Label::textColourId), theme::readableGreen());
    EXPECT_EQ (s.processor->loadedPatternIndex.load(), -1);
    EXPECT_EQ (s.processor->parameters.getParameter (ParameterIds::fillMode)->getValue(), 0.0f);

    // A juce::SpinLock cannot be taken twice by one thread. From here to the end the engine's
    // fields are read directly, as a call that takes this lock would hang.
    const juce::SpinLock::ScopedLockType hold (s.engine().lock);
    EXPECT_FALSE (s.engine().fillActive);
    EXPECT_TRUE (std::all_of (s.engine().editedSteps.begin(), s.engine().editedSteps.end(), [] (const auto& row)
                              { return row.second.empty(); }))
        << "no edited-step marks";
    // The written step is now part of the base row as well, so the live row no longer differs from
    // it at step 2.
    EXPECT_EQ (s.engine().liveRows.at (Vexla::SN).velocity[2], s.engine().baseRows.at (Vexla::SN).velocity[2]);
}

TEST (EditorPendingEdits, RevertRestoresTheBaselineAndKeepsAnAppendedChipsPlaceInRange)
{
    SongEditor s;
    const auto before = s.song();
    // The next call changes the song without going through the editor, so the baseline has to be
    // taken first, while the chain still has two chips.
    Access::beginSectionEdit (*s.editor);
    s.engine().updateSong ([] (SongMode::SectionedProject& song)
                           {
                               song.sections[0].sequence.push_back (vexla::test::kickPattern ("Appended"));
                               return true; });
    Access::refreshSongRow (*s.editor);
    // Keeps the edit pending while chip 2, the appended one, is selected.
    Access::load (*s.editor, 2, true, true, false, false);
    ASSERT_EQ (s.selectedChip(), 2);
    ASSERT_TRUE (s.pending());

    Access::revert (*s.editor);

    EXPECT_FALSE (s.pending());
    EXPECT_EQ (s.song().sections[0].sequence, before.sections[0].sequence);
    // The restored chain has chips 0 and 1, so the selected index 2 no longer exists and is
    // brought down to 1.
    EXPECT_EQ (s.selectedChip(), 1) << "the restored chain's last chip";
    EXPECT_EQ (Access::row (*s.editor).getSelectedChip(), 1);
    EXPECT_EQ (Access::status (*s.editor).getText(), "Status: Project changes reverted");
    EXPECT_EQ (Access::status (*s.editor).findColour (juce::Label::textColourId), theme::readablePeach());
    EXPECT_TRUE (Access::history (*s.editor).undoStack.empty());
}

TEST (EditorPendingEdits, ANewWindowOnTheSameProcessorKeepsTheEditButNotItsHistory)
{
    SongEditor s;
    s.setStep (Vexla::SN, 5, 110);
    ASSERT_FALSE (Access::history (*s.editor).undoStack.empty());

    // The old window is closed before the new one is built. A plain assignment would create the
    // second editor while the first still lives on the same processor.
    s.editor.reset();
    s.editor = std::make_unique<VexlaAudioProcessorEditor> (vexla::test::returningUser (*s.processor));
    expectButtonsActive (s, true, "reopened");
    EXPECT_EQ (Access::row (*s.editor).getEditedChips(), std::vector<int> ({0}));
    EXPECT_TRUE (Access::history (*s.editor).undoStack.empty());

    const auto song = s.song();
    // The shortcut is still taken when the history is empty, but it must leave both the song and
    // the pending edit alone.
    EXPECT_TRUE (Access::keyPressed (*s.editor, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (s.song().sections[0].sequence, song.sections[0].sequence) << "nothing to undo";
    EXPECT_TRUE (s.pending());

    // Revert still reaches the baseline the first window took.
    Access::revert (*s.editor);
    EXPECT_EQ (s.song().sections[0].sequence[0].instruments.count (Vexla::SN), 0u);
}

TEST (EditorPendingEdits, AJsonApplyEndsTheEditAndCountsAsUnsaved)
{
    SongEditor s;
    s.setStep (Vexla::SN, 1, 110);
    auto applied = vexla::test::twoSectionSong();
    applied.sections[1].name = "Bridge";
    // The new song is put into the engine first; finishJsonApply then brings the editor's state
    // into line with it.
    s.engine().setProject (applied);

    Access::finishJsonApply (*s.editor);

    EXPECT_FALSE (s.pending());
    // No edit is pending, yet the project is dirty: the first compares with the baseline, the
    // second with what has been saved.
    EXPECT_TRUE (Access::isDirty (*s.editor)) << "no project file holds the applied song";
    EXPECT_EQ (s.song().sections[1].name, "Bridge");
    EXPECT_EQ (Access::status (*s.editor).getText(), "Status: JSON applied");
}

TEST (EditorPendingEdits, TheLiveSettingsGoIntoTheSectionOnlyWhileAnEditIsPending)
{
    SongEditor s;
    // The raw value alone, as the audio thread reads it: the knob's own reaction is not this test's.
    auto& humanize = *s.processor->humanizeValue;
    humanize.store (0.5f);
    Access::storeLiveSectionSettings (*s.editor);
    EXPECT_FLOAT_EQ (s.song().sections[0].humanize, 0.0f) << "no pending edit";

    // Reporting the edit is what copies the live value into the section, and the difference from
    // the baseline, 0.5 against 0, makes it pending.
    Access::edit (*s.editor, false);
    EXPECT_TRUE (s.pending());
    EXPECT_FLOAT_EQ (s.song().sections[0].humanize, 0.5f);

    // At 0 the section equals its baseline again, so the edit ends in the same way as a step that
    // is changed back.
    humanize.store (0.0f);
    Access::edit (*s.editor, false);
    EXPECT_FALSE (s.pending()) << "back at the baseline";
}

TEST (EditorPendingEdits, RenamingTheCurrentSectionTrimsAndIgnoresBlankNames)
{
    SongEditor s;
    // The size is noted and compared later, so the test only claims that renaming adds no undo
    // step, whatever loading has put there.
    const auto historySize = Access::history (*s.editor).undoStack.size();
    Access::renameCurrentSection (*s.editor, "  Intro ");
    EXPECT_EQ (s.song().sections[0].name, "Intro");
    EXPECT_EQ (Access::strip (*s.editor).getProject().sections[0].name, "Intro");
    Access::renameCurrentSection (*s.editor, " \t ");
    EXPECT_EQ (s.song().sections[0].name, "Intro");
    EXPECT_FALSE (s.pending());
    EXPECT_EQ (Access::history (*s.editor).undoStack.size(), historySize);
    const juce::ScopedLock selection (s.processor->selectionLock);
    // The processor remembers the section by name, so a rename must update it too or the selection
    // would point at a name that is gone.
    EXPECT_EQ (s.processor->selectedSection, "Intro");
}

TEST (EditorPendingEdits, RendersThePendingEditForLooking)
{
    const auto* folder = std::getenv ("VEXLA_EDITOR_PNG_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "set VEXLA_EDITOR_PNG_DIR to render";

    for (const auto* mode : {"dark", "light"})
    {
        // The mode is stored before the editor is built, so that the new editor starts with it.
        trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", mode);
        SongEditor s;
        const auto render = [&] (const juce::String& name)
        {
            const auto file = juce::File (folder).getChildFile ("pending-" + name + "-" + mode + ".png");
            // As an output stream would append to an existing file, the old picture is removed
            // first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (s.editor->createComponentSnapshot (s.editor->getLocalBounds()), out);
        };
        render ("clean");
        s.setStep (Vexla::SN, 4, 110);
        s.engine().updateSong ([] (SongMode::SectionedProject& song)
                               {
                                   song.sections[0].sequence.push_back (vexla::test::kickPattern ("Appended"));
                                   return true; });
        Access::refreshSongRow (*s.editor);
        // No message loop runs here, so the timer's work is done by hand before the picture is
        // taken.
        s.editor->timerCallback();
        render ("edited");
        Access::write (*s.editor);
        render ("written");
    }
}
} // namespace
