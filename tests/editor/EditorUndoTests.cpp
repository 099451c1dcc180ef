/*
 * Checks the undo history of pattern edits through an editor with a song loaded. The history holds
 * the present state and two stacks: an edit puts the state before it on the undo stack, and an
 * undo moves the present state to the redo stack and brings back the newest undo entry. Results
 * are read from the song itself, from the stacks and from the status line. Some tests fill the
 * stacks by hand to reach states that plain editing would not produce.
 */
#include "editor/EditorPendingEditsTestAccess.h"

#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
using Access = EditorPendingEditsTestAccess;
using vexla::test::SongEditor;

// Gives the snare row of the first pattern in the first section, one character per step with x for
// a hit: hits on steps 0 and 4 read "x...x...........". A pattern without a snare entry gives an
// empty string. The song is kept in a local because the reference and the iterator point into it.
std::string snareRow (SongEditor& s)
{
    const auto song = s.song();
    const auto& chip = song.sections[0].sequence[0];
    const auto found = chip.instruments.find (Vexla::SN);
    return found != chip.instruments.end() ? found->second : std::string();
}

const juce::KeyPress undoKey{'z', juce::ModifierKeys::ctrlModifier, 0};
const juce::KeyPress redoKey{'z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0};

TEST (EditorUndo, UndoStepsBackThroughEditsAndRedoBringsThemAgain)
{
    SongEditor s;
    s.setStep (Vexla::SN, 0, 110);
    s.setStep (Vexla::SN, 4, 110);
    ASSERT_EQ (snareRow (s), "x...x...........");

    Access::keyPressed (*s.editor, undoKey);
    EXPECT_EQ (snareRow (s), "x...............");
    EXPECT_TRUE (s.pending());
    EXPECT_EQ (Access::status (*s.editor).getText(), "Status: Pattern undone");
    EXPECT_EQ (Access::history (*s.editor).redoStack.size(), 1u);

    Access::keyPressed (*s.editor, redoKey);
    EXPECT_EQ (snareRow (s), "x...x...........");
    EXPECT_EQ (Access::status (*s.editor).getText(), "Status: Pattern redone");

    // Back to the song before the first edit: the edit ends by itself.
    Access::undo (*s.editor);
    Access::undo (*s.editor);
    // Empty and not sixteen dots, because the song had no snare row before the first edit. Being
    // back at that state also ends the pending edit and clears the edited chips.
    EXPECT_EQ (snareRow (s), "");
    EXPECT_FALSE (s.pending());
    EXPECT_TRUE (Access::row (*s.editor).getEditedChips().empty());
    EXPECT_EQ (Access::history (*s.editor).redoStack.size(), 2u);

    // A new edit after an undo forgets what could be redone.
    s.setStep (Vexla::D1, 0, 110);
    EXPECT_TRUE (Access::history (*s.editor).redoStack.empty());
}

TEST (EditorUndo, UndoOfTheStateAlreadyShownAddsNothingToRedo)
{
    SongEditor s;
    s.setStep (Vexla::SN, 0, 110);
    auto& history = Access::mutableHistory (*s.editor);
    // Measured before the extra entry goes in, so an equal size afterwards means that the undo
    // took exactly that entry off.
    const auto undoSize = history.undoStack.size();
    // Puts the state already on show on top of the stack. Undoing to it changes nothing visible,
    // so there is nothing to redo.
    history.undoStack.push_back (Access::capture (*s.editor));

    Access::undo (*s.editor);
    EXPECT_EQ (history.undoStack.size(), undoSize);
    EXPECT_TRUE (history.redoStack.empty());
    EXPECT_EQ (snareRow (s), "x...............");
}

TEST (EditorUndo, AnEmptyHistoryShowsNothingAndChangesNothing)
{
    SongEditor s;
    const auto before = s.song().sections[0].sequence;
    const auto status = Access::status (*s.editor).getText();
    for (const auto& key : {undoKey, redoKey})
    {
        // The keys are consumed even with nothing to undo or redo; only song, status text and
        // pending state must stay untouched.
        EXPECT_TRUE (Access::keyPressed (*s.editor, key));
        EXPECT_EQ (s.song().sections[0].sequence, before);
        EXPECT_EQ (Access::status (*s.editor).getText(), status);
        EXPECT_FALSE (s.pending());
    }
}

TEST (EditorUndo, SixtyFiveUndosKeepTheNewestSixtyFourRedoSteps)
{
    SongEditor s;
    // 66 states, each with one more step on the rows after the kick; the history is given all
    // of them but the present one, past its usual bound.
    std::vector<PatternUndoSnapshot> states;
    for (int i = 0; i < 66; ++i)
    {
        // Moves one step along each time and to the next row after 16: i = 0 sets row 1 step 0, i
        // = 17 sets row 2 step 1, and i = 65 sets row 5 step 1. No step is set twice, so all 66
        // states differ.
        s.setStep (1 + i / 16, i % 16, 110);
        states.push_back (Access::history (*s.editor).current);
    }
    auto& history = Access::mutableHistory (*s.editor);
    // Leaves out states[65], which is the present state, so 65 entries remain and each of the 65
    // undos below finds one.
    history.undoStack.assign (states.begin(), states.end() - 1);
    history.redoStack.clear();

    for (int i = 0; i < 65; ++i)
        Access::undo (*s.editor);

    // The undos push states[65] down to states[1], which is 65 pushes for 64 places. states[0] is
    // now the one on show.
    ASSERT_EQ (history.redoStack.size(), 64u);
    EXPECT_TRUE (history.undoStack.empty());
    // The present state went first and was dropped; the oldest kept is the one after it.
    EXPECT_EQ (history.redoStack.front().livePattern, states[64].livePattern);
    EXPECT_EQ (history.redoStack.back().livePattern, states[1].livePattern);
}

TEST (EditorUndo, UndoOfAFillStateSwitchesTheFillOnAgainFromItsPattern)
{
    SongEditor s;
    auto* fillMode = s.processor->parameters.getParameter (ParameterIds::fillMode);
    // The fill is held both in the engine and in a parameter, so the test switches both before it
    // records an edit, and later expects undo to bring back both.
    ASSERT_TRUE (s.engine().setFillMode (true));
    fillMode->setValueNotifyingHost (1.0f);
    Access::edit (*s.editor);
    // A copy, because the next edit and the undo replace the history's present state.
    const auto withFill = Access::history (*s.editor).current;
    ASSERT_TRUE (withFill.fillActive);
    ASSERT_TRUE (withFill.savedFillLivePattern.has_value());

    s.engine().setFillMode (false);
    fillMode->setValueNotifyingHost (0.0f);
    Access::edit (*s.editor);
    ASSERT_FALSE (Access::history (*s.editor).current.fillActive);

    Access::undo (*s.editor);
    EXPECT_TRUE (s.engine().fillActive);
    EXPECT_EQ (fillMode->getValue(), 1.0f);
    // Taken only after the undo has returned: a SpinLock is not re-entrant, so a call that needed
    // it while it was held here would hang.
    const juce::SpinLock::ScopedLockType hold (s.engine().lock);
    ASSERT_TRUE (s.engine().fillSavedLive.has_value());
    EXPECT_EQ (s.engine().fillSavedLive->instruments, withFill.savedFillLivePattern->instruments);
}

TEST (EditorUndo, ChoosingAnotherSectionOrChipStartsTheHistoryAfresh)
{
    struct Case
    {
        const char* what;
        std::function<void (SongEditor&)> choose;
    };
    const Case cases[] = {
        {"section", [] (SongEditor& s)
         { Access::selectSection (*s.editor, 1); }},
        {"chip", [] (SongEditor& s)
         { Access::load (*s.editor, 1, true, true, true, false); }},
    };
    for (const auto& c : cases)
    {
        SongEditor s;
        s.setStep (Vexla::SN, 0, 110);
        c.choose (s);
        EXPECT_TRUE (Access::history (*s.editor).undoStack.empty()) << c.what;
        EXPECT_TRUE (Access::history (*s.editor).redoStack.empty()) << c.what;
        // Taken after the choice, so it already holds the newly chosen section. An undo key that
        // still reached the old history would change the pattern or the section index.
        const auto song = s.song();
        Access::keyPressed (*s.editor, undoKey);
        EXPECT_EQ (s.song().sections[0].sequence, song.sections[0].sequence) << c.what;
        EXPECT_EQ (s.song().activeSectionIndex, song.activeSectionIndex) << c.what;
    }
}
} // namespace
