/*
 * Exercises undo and redo in the kit editor. Setup stores a user kit named "Mine" and opens it, so
 * each test begins with one state, the loaded kit, at index 0. A field change followed by
 * refreshControls records a new state; stepKitHistory then moves by -1 or 1 and writes the state
 * it reaches back to the fields and the row previews. Besides the fields, the tests read the size
 * and index of the history and the fixture's record of calls made to the processor.
 */
#include "profile_editor/KitOverlayFixture.h"

namespace
{
class KitHistory : public KitOverlayFixture
{
protected:
    void SetUp() override { editKit (storeUserKit ("Mine").id); }

    /** A kit-name change that is not typing (as a paste or a field commit would be). */
    void changeKitName (const juce::String& text)
    {
        // The text is set silently, so it is the refresh that finds the difference and records it
        // as a step of its own.
        Access::nameEditor (o()).setText (text, juce::dontSendNotification);
        Access::refreshControls (o());
    }

    juce::String kitName() { return Access::nameEditor (o()).getText(); }
};

juce::KeyPress key (int code, int mods) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); }
} // namespace

// Keystrokes in a row overwrite one typing state, so "M", "Mi" and "Mix" leave two states: the
// loaded one and "Mix".
TEST_F (KitHistory, TypingANameIsOneStepUntilTheFieldLosesFocus)
{
    for (const auto* text : {"M", "Mi", "Mix"})
        typeKitName (text);
    EXPECT_EQ (Access::historySize (o()), 2);

    // Calling the handler directly ends the typing run without real keyboard focus. The next
    // keystroke then appends a third state and leaves "Mix" alone.
    Access::nameEditor (o()).onFocusLost();
    typeKitName ("Mixer");
    EXPECT_EQ (Access::historySize (o()), 3);

    Access::stepKitHistory (o(), -1);
    EXPECT_EQ (kitName(), "Mix");
    EXPECT_EQ (status(), "Kit edit undone.");
    Access::stepKitHistory (o(), -1);
    EXPECT_EQ (kitName(), "Mine");
    Access::stepKitHistory (o(), 1);
    EXPECT_EQ (kitName(), "Mix");
    EXPECT_EQ (status(), "Kit edit redone.");
}

TEST_F (KitHistory, TypingNeverReplacesTheLoadedState)
{
    typeKitName ("A");
    EXPECT_EQ (Access::historySize (o()), 2) << "the first keystroke appends after the loaded state";
    Access::stepKitHistory (o(), -1);
    // After the undo the loaded state is the current one again, so "B" must append to it and drop
    // "A". If it merged as typing does, "Mine" would be lost. "BC" then merges into "B", which
    // keeps the size at 2.
    typeKitName ("B");
    typeKitName ("BC");
    EXPECT_EQ (Access::historySize (o()), 2);
    Access::stepKitHistory (o(), -1);
    EXPECT_EQ (kitName(), "Mine");
}

// The selected row alone is no edit: the size stays at the one loaded state.
TEST_F (KitHistory, SelectingAnotherRowRecordsNothing)
{
    Access::selectRow (o(), 3);
    Access::selectRow (o(), 5);
    EXPECT_EQ (Access::historySize (o()), 1);
}

TEST_F (KitHistory, KeepsTheNewest128States)
{
    // 130 edits on top of the loaded state make 131 states. The limit of 128 drops the three
    // oldest, "Mine", "Edit 1" and "Edit 2", so index 127 is the newest and index 0 is "Edit 3".
    for (int i = 1; i <= 130; ++i)
        changeKitName ("Edit " + juce::String (i));
    EXPECT_EQ (Access::historySize (o()), 128);
    EXPECT_EQ (Access::historyIndex (o()), 127);

    // 200 steps are more than the 127 available, so this also checks that the index stops at 0.
    for (int i = 0; i < 200; ++i)
        Access::stepKitHistory (o(), -1);
    EXPECT_EQ (Access::historyIndex (o()), 0);
    EXPECT_EQ (kitName(), "Edit 3") << "the loaded state and the first two edits were dropped";
}

// With no earlier state to restore, undo still releases the held key, cancels the capture and
// stops auditions. The draft, previews, name and status stay as they are, since no edit was
// undone.
TEST_F (KitHistory, UndoAtTheStartOnlyEndsWhatSoundsOrWaits)
{
    Access::keyboard (o()).heldNote = 60;
    Access::recordingRow (o()) = 1;
    Access::captureToken (o()) = 7;
    // Forgets the calls made while the kit was opened, so the counts below belong to the undo
    // alone.
    calls.clear();
    const auto draftBefore = Access::draft (o()).instruments.at (0).choices[0].note;

    Access::stepKitHistory (o(), -1);

    EXPECT_EQ (calls["releaseHeld"], 1);
    EXPECT_EQ (cancelledTokens, std::vector<std::uint64_t> ({7}));
    EXPECT_EQ (calls["stopAuditions"], 1);
    EXPECT_EQ (Access::recordingRow (o()), -1);
    // Token 0 means that no capture is pending, as -1 does for the row and the held note.
    EXPECT_EQ (Access::captureToken (o()), 0u);
    EXPECT_EQ (Access::keyboard (o()).heldNote, -1);
    EXPECT_EQ (calls["clearPreviews"], 0);
    EXPECT_EQ (Access::historyIndex (o()), 0);
    EXPECT_EQ (kitName(), "Mine");
    EXPECT_EQ (Access::draft (o()).instruments.at (0).choices[0].note, draftBefore);
    EXPECT_EQ (status(), "");
}

TEST_F (KitHistory, UndoRestoresTheRowPreviewsOfTheStep)
{
    Access::rowPreviewActive (o())[2] = true;
    Access::rowPreviewNote (o())[2] = 40;
    Access::rowPreviewChannel (o())[2] = 10;
    // This state stores the preview of row 2, and the next one stores none, so each undo below has
    // a different set of previews to restore.
    changeKitName ("With preview");
    Access::rowPreviewActive (o()) = {};
    changeKitName ("Without preview");
    previewsSet.clear();
    calls.clear();

    Access::stepKitHistory (o(), -1);
    EXPECT_EQ (calls["clearPreviews"], 1);
    EXPECT_EQ (previewsSet, (std::vector<std::array<int, 3>>{{2, 40, 10}}));
    // The engine holds a preview as one number, channel * 256 + note + 1, here 2601, and 0 stands
    // for no preview.
    EXPECT_EQ (processor->editEngine.rowPreview[2].load(), 10 * 256 + 40 + 1);
    EXPECT_EQ (processor->editEngine.rowPreview[0].load(), 0);

    previewsSet.clear();
    Access::stepKitHistory (o(), -1);
    // The count was not reset, so 2 means one clearing per undo. The loaded state has no preview,
    // so nothing is set after the clearing.
    EXPECT_EQ (calls["clearPreviews"], 2);
    EXPECT_TRUE (previewsSet.empty());
    EXPECT_FALSE (Access::rowPreviewActive (o())[2]);
    EXPECT_EQ (processor->editEngine.rowPreview[2].load(), 0);
}

TEST_F (KitHistory, UndoRestoresTheRowFields)
{
    auto& noteField = Access::row (o(), 1).noteEditor;
    auto& channelBox = Access::row (o(), 1).channelBox;
    noteField.setText ("41", juce::dontSendNotification);
    channelBox.setSelectedId (3, juce::dontSendNotification);
    // Note and channel change before a single refresh, so they form one step and come back
    // together.
    Access::refreshControls (o());
    ASSERT_EQ (Access::historySize (o()), 2);

    Access::stepKitHistory (o(), -1);
    EXPECT_EQ (noteField.getText(), "38");
    EXPECT_EQ (channelBox.getSelectedId(), 10);
    Access::stepKitHistory (o(), 1);
    EXPECT_EQ (noteField.getText(), "41");
    EXPECT_EQ (channelBox.getSelectedId(), 3);
}

TEST_F (KitHistory, AnEditAfterUndoDropsTheRedoSteps)
{
    changeKitName ("One");
    changeKitName ("Two");
    Access::stepKitHistory (o(), -1);
    // The history is "Mine", "One", "Two" with "One" current. Recording "Three" first drops "Two",
    // so the size stays 3 and the redo that follows has nowhere to go.
    changeKitName ("Three");
    EXPECT_EQ (Access::historySize (o()), 3);
    Access::stepKitHistory (o(), 1);
    EXPECT_EQ (kitName(), "Three");
    Access::stepKitHistory (o(), -1);
    EXPECT_EQ (kitName(), "One");
}

TEST_F (KitHistory, OnlyTheUndoKeysWhileEditingStep)
{
    changeKitName ("One");
    const int ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier, shift = juce::ModifierKeys::shiftModifier;

    // A key the overlay does not handle must return false, so that it is passed on. Ctrl+Alt+Z
    // counts as a different key from Ctrl+Z.
    EXPECT_FALSE (o().keyPressed (key ('z', ctrl | alt)));
    EXPECT_FALSE (o().keyPressed (key ('z', 0)));
    EXPECT_EQ (kitName(), "One");

    EXPECT_TRUE (o().keyPressed (key ('z', ctrl)));
    EXPECT_EQ (kitName(), "Mine");
    EXPECT_TRUE (o().keyPressed (key ('Z', ctrl | shift)));
    EXPECT_EQ (kitName(), "One");

    // Outside the editing step neither keys nor buttons may step the history. The marker text
    // shows this, as a restored state would overwrite it. Calling onClick directly gets past a
    // disabled button, so the handlers need their own check.
    o().setMode (1);
    Access::nameEditor (o()).setText ("Browsing", juce::dontSendNotification);
    o().keyPressed (key ('z', ctrl));
    Access::undoButton (o()).onClick();
    Access::redoButton (o()).onClick();
    EXPECT_EQ (kitName(), "Browsing");
}
