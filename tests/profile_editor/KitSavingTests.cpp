/*
 * Drives saving, creating and deleting kits through the overlay on a real processor and checks the
 * outcome in the user profile folder, the engines and the status line. A test typically stores a
 * kit, opens it, changes a control and calls an action; if the overlay asks something, the
 * question lands in questions and its callback in replies at the same index. Nothing goes on until
 * the test calls that reply, with 1 to accept and 0 to cancel, which leaves room to change the kit
 * in between. Comparing folderBytes before and after shows that nothing was written.
 */
#include "profile_editor/KitOverlayFixture.h"
#include "profiles/ProfileValidation.h"

namespace
{
using KitSaving = KitOverlayFixture;

// Searches depth first, testing the parent itself before its children, and returns the first match
// or null. Recursion is needed because JUCE's own findChildWithID looks only at direct children.
juce::Component* findById (juce::Component& parent, const juce::String& id)
{
    if (parent.getComponentID() == id)
        return &parent;
    for (auto* child : parent.getChildren())
        if (auto* found = findById (*child, id))
            return found;
    return nullptr;
}
} // namespace

TEST_F (KitSaving, AnUnchangedUserKitIsNotSaved)
{
    const auto kit = storeUserKit ("Mine");
    editKit (kit.id);
    // Taken after editKit, so that the comparison covers the save alone.
    const auto before = folderBytes();

    Access::save (o());

    EXPECT_TRUE (questions.empty());
    EXPECT_EQ (status(), "");
    EXPECT_TRUE (folderBytes() == before);
    EXPECT_EQ (Access::mode (o()), 0);
}

TEST_F (KitSaving, AnEditedFactoryKitBecomesANewActiveUserKit)
{
    editKit ("gm_standard");
    const auto factoryName = Access::loadedProfile (o()).name;
    // No listener runs with dontSendNotification, so refreshControls is called by hand afterwards.
    Access::row (o(), 0).channelBox.setSelectedId (11, juce::dontSendNotification);
    Access::refreshControls (o());

    Access::save (o());

    EXPECT_TRUE (questions.empty());
    const auto active = activeId();
    EXPECT_TRUE (active.startsWith ("user_")) << active;
    // activeId() reads the edit engine; this checks that the audio engine has switched to the same
    // kit.
    EXPECT_EQ (selectedProfileIdOf (processor->audioEngine), active);
    ASSERT_TRUE (DeviceProfiles::userProfileFile (active).existsAsFile());
    const auto stored = processor->editEngine.findProfile (active);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->name, factoryName + " (2)") << "the factory kit keeps its name, so the copy gets a free one";
    EXPECT_EQ (stored->instruments.at (0).channel, 11);

    EXPECT_EQ (status(), "Created and activated: " + stored->name);
    EXPECT_FALSE (Access::statusIsError (o()));
    EXPECT_EQ (Access::mode (o()), 1);
    EXPECT_FALSE (Access::isNewKit (o()));
    EXPECT_EQ (Access::kitBrowser (o()).getSelectedKitId(), active);
    EXPECT_EQ (calls["kitChanged"], 1);

    auto* viewport = dynamic_cast<juce::Viewport*> (findById (Access::kitBrowser (o()), "kit-viewport"));
    auto* button = findById (Access::kitBrowser (o()), "kit-choice-" + active);
    ASSERT_NE (viewport, nullptr);
    ASSERT_NE (button, nullptr);
    // The view area is in the coordinates of the viewed component and the button's bounds in those
    // of its parent, so the check holds only while the buttons sit directly in the viewed
    // component.
    EXPECT_TRUE (viewport->getViewArea().contains (button->getBounds())) << "the saved kit's button is scrolled into view";
}

TEST_F (KitSaving, RenamingAUserKitAsksBeforeOverwriting)
{
    // The spaces around the typed name must be gone from the stored one, which is "Renamed".
    const auto kit = editWithTypedName ("Mine", "  Renamed ");

    const auto before = folderBytes();
    Access::save (o());
    ASSERT_EQ (questions.size(), 1u);
    // This reference lasts only until the next question is recorded, since a growing vector may
    // move its elements. It must not be used after the second save below.
    const auto& options = questions[0];
    EXPECT_EQ (options.getTitle(), "Overwrite kit?");
    // The question names the kit as stored, not the name just typed, because the stored kit is
    // what gets overwritten.
    EXPECT_EQ (options.getMessage(), "Save changes to \"Mine\"? This will overwrite the existing kit.");
    EXPECT_EQ (options.getNumButtons(), 2);
    EXPECT_EQ (options.getButtonText (0), "Save");
    EXPECT_EQ (options.getButtonText (1), "Cancel");
    EXPECT_EQ (options.getIconType(), juce::MessageBoxIconType::QuestionIcon);

    // Cancelling leaves the overlay in editing mode with the edit intact, so the second save asks
    // the same question again.
    replies[0](0);
    EXPECT_TRUE (folderBytes() == before);
    EXPECT_EQ (status(), "");
    EXPECT_EQ (Access::mode (o()), 0);

    Access::save (o());
    ASSERT_EQ (questions.size(), 2u);
    replies[1](1);
    EXPECT_EQ (processor->editEngine.findProfile (kit.id)->name, "Renamed");
    EXPECT_EQ (status(), "Saved: Renamed");
    EXPECT_EQ (Access::mode (o()), 1);
    EXPECT_EQ (Access::kitBrowser (o()).getSelectedKitId(), kit.id);
}

TEST_F (KitSaving, NoteFieldsAreCheckedRowByRowBeforeAnything)
{
    const auto kit = storeUserKit ("Mine");
    struct Case
    {
        const char* text;
        bool accepted;
    };
    // The cases cover trailing letters, an empty field, the first number above the range, and
    // spaces that are trimmed. The accepted case comes last because it rewrites the stored kit.
    for (const auto& c : {Case{"64a", false}, Case{"", false}, Case{"128", false}, Case{" 64 ", true}})
    {
        SCOPED_TRACE (c.text);
        // Reloads the stored kit, so that text rejected in the previous case does not carry over.
        editKit (kit.id);
        // Both lists are emptied together to keep their indexes matching and to let each case
        // count its questions from zero.
        questions.clear();
        replies.clear();
        // Starts on row 0 while the edited note is in row 4, so that finding row 4 selected
        // afterwards shows the save moved there.
        Access::selectRow (o(), 0);
        setNoteText (4, c.text);
        const auto before = folderBytes();

        Access::save (o());

        if (c.accepted)
        {
            ASSERT_EQ (questions.size(), 1u);
            replies[0](1);
            const auto stored = processor->editEngine.findProfile (kit.id);
            EXPECT_EQ (stored->instruments.at (4).choices[(size_t)stored->instruments.at (4).defaultIndex].note, 64);
            EXPECT_EQ (status(), "Saved: Mine");
            continue;
        }
        EXPECT_TRUE (questions.empty());
        EXPECT_EQ (status(), "This sound needs a MIDI note from 0 to 127. Choose another sound or add it again.");
        EXPECT_TRUE (Access::statusIsError (o()));
        EXPECT_EQ (Access::selectedRow (o()), 4);
        EXPECT_EQ (Access::mode (o()), 0);
        EXPECT_TRUE (folderBytes() == before);
    }
}

TEST_F (KitSaving, AChangeWhileTheQuestionIsOpenKeepsTheEdits)
{
    const auto kit = storeUserKit ("Mine");
    const auto other = storeUserKit ("Other");

    // Another process rewrites the kit: the store refuses.
    editKit (kit.id);
    typeKitName ("Mine edited");
    Access::save (o());
    ASSERT_EQ (questions.size(), 1u);
    // The file moves on after the question was asked but before it is answered, so only a check
    // made when the answer arrives can notice it.
    rewriteElsewhere (kit);
    replies[0](1);
    EXPECT_EQ (status(), "The kit changed elsewhere. Your edits are still here.");
    EXPECT_TRUE (Access::statusIsError (o()));
    EXPECT_EQ (Access::mode (o()), 0);
    EXPECT_EQ (Access::nameEditor (o()).getText(), "Mine edited");
    // The other writer's description is still there, so the refused save did not overwrite it.
    EXPECT_EQ (processor->editEngine.findProfile (kit.id)->description, "Written elsewhere");

    // The overlay loads another kit before the answer: nothing is written.
    editKit (other.id);
    typeKitName ("Other edited");
    Access::save (o());
    ASSERT_EQ (questions.size(), 2u);
    // Swaps the draft under the open question. The answer was meant for "Other", so accepting it
    // must write neither kit, and the message differs from the store's refusal above.
    Access::loadProfileIntoDraft (o(), *processor->editEngine.findProfile (kit.id));
    typeKitName ("Mine again");
    const auto before = folderBytes();
    replies[1](1);
    EXPECT_EQ (status(), "The kit changed while Save was open. Your edits are still here.");
    EXPECT_EQ (Access::nameEditor (o()).getText(), "Mine again");
    EXPECT_TRUE (folderBytes() == before);
}

TEST_F (KitSaving, AnAnswerAfterTheOverlayIsGoneDoesNothing)
{
    editWithTypedName ("Mine", "Renamed");
    Access::save (o());
    ASSERT_EQ (questions.size(), 1u);
    const auto before = folderBytes();
    // The reply lives in the fixture's replies and outlives the overlay, so it has to notice by
    // itself that the overlay is gone.
    overlay.reset();
    replies[0](1);
    EXPECT_TRUE (folderBytes() == before);
}

TEST_F (KitSaving, NewKitStartsFromTheSelectedUserKit)
{
    auto kit = storeUserKit ("Mine");
    o().showBrowser();
    Access::selectKit (o(), kit.id);

    Access::newKit (o());

    EXPECT_TRUE (questions.empty());
    EXPECT_EQ (Access::mode (o()), 0);
    EXPECT_TRUE (Access::isNewKit (o()));
    // Refers to the overlay's live draft, so it is read here before the save below.
    const auto& draft = Access::draft (o());
    EXPECT_EQ (draft.name, "New kit");
    EXPECT_EQ (Access::nameEditor (o()).getText(), "New kit");
    EXPECT_EQ (draft.vendor, "Maker");
    EXPECT_EQ (draft.description, "Mine");
    const char* names[] = {"Kick Drum", "Snare", "Drum 1", "Drum 2", "Closed Hi-Hat", "Open Hi-Hat"};
    for (int row = 0; row < 6; ++row)
    {
        const auto& mapping = draft.instruments.at (row);
        const auto& sound = mapping.choices[(size_t)mapping.defaultIndex];
        EXPECT_EQ (sound.note, kit.instruments[row].choices[0].note) << row;
        // Notes, channel, vendor and description come from the template, but labels do not: row 0
        // held "Sound 1" and now reads "Kick Drum".
        EXPECT_EQ (sound.label, names[row]) << row;
        EXPECT_EQ (mapping.channel, 10) << row;
    }

    // Saving it creates a kit of its own beside the template.
    Access::save (o());
    EXPECT_TRUE (questions.empty());
    const auto active = activeId();
    EXPECT_NE (active, kit.id);
    EXPECT_TRUE (active.startsWith ("user_"));
    EXPECT_EQ (status(), "Created and activated: New kit");
    EXPECT_EQ (processor->editEngine.findProfile (kit.id)->name, "Mine");
}

TEST_F (KitSaving, ANewKitLeftUnsavedIsForgotten)
{
    const auto kit = storeUserKit ("Mine");
    editKit (kit.id);
    Access::newKit (o());
    ASSERT_TRUE (Access::isNewKit (o()));

    // Cancelling returns to the list without asking, as the empty questions list at the end
    // confirms.
    Access::closeOrCancel (o());
    EXPECT_EQ (Access::mode (o()), 1);
    EXPECT_FALSE (Access::isNewKit (o())) << "loading a kit ends the new kit";

    editKit (kit.id);
    // If the new kit flag had survived, this save would create another kit and make it active
    // instead of doing nothing.
    Access::save (o());
    EXPECT_TRUE (questions.empty());
    EXPECT_EQ (activeId(), kit.id) << "nothing was saved";
}

TEST_F (KitSaving, ADirtyDraftIsMentionedBeforeDeleteOrNewKit)
{
    const auto kit = editWithTypedName ("Mine", "Unsaved");

    Access::deleteSelectedProfile (o());
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].getMessage(), "Delete \"Mine\"? This cannot be undone.\nUnsaved edits to this kit will also be discarded.");
    // Declining must keep both the file and the unsaved name, which the next question relies on.
    replies[0](0);
    EXPECT_TRUE (DeviceProfiles::userProfileFile (kit.id).existsAsFile());

    Access::newKit (o());
    ASSERT_EQ (questions.size(), 2u);
    EXPECT_EQ (questions[1].getTitle(), "Unsaved kit changes");
    // The draft is untouched while the question is open; only the reply below replaces it.
    EXPECT_EQ (Access::nameEditor (o()).getText(), "Unsaved");

    replies[1](1);
    EXPECT_EQ (Access::nameEditor (o()).getText(), "New kit");
    EXPECT_TRUE (Access::isNewKit (o()));
    EXPECT_EQ (Access::draft (o()).instruments.at (0).choices[0].note, 36) << "the loaded kit is the template while editing";
}

TEST_F (KitSaving, DeleteNeedsAMatchingSelectionAndAUserKit)
{
    storeUserKit ("Mine");
    o().showBrowser();

    Access::selectKit (o(), "no such kit");
    Access::deleteSelectedProfile (o());
    EXPECT_TRUE (questions.empty()) << "nothing selected";

    Access::selectKit (o(), "gm_standard");
    // Makes sure the factory kit really is selected, so that the missing question below is not
    // just due to an empty selection.
    ASSERT_EQ (Access::kitBrowser (o()).getSelectedKitId(), "gm_standard");
    Access::deleteSelectedProfile (o());
    EXPECT_TRUE (questions.empty()) << "a factory kit";
}

TEST_F (KitSaving, DeletingTheActiveLoadedKitFallsBackToGeneralMidi)
{
    const auto kit = storeUserKit ("Mine");
    o().showBrowser();
    ASSERT_EQ (Access::loadedProfile (o()).id, kit.id);
    Access::selectKit (o(), kit.id);

    Access::deleteSelectedProfile (o());
    ASSERT_EQ (questions.size(), 1u);
    // Valid only until the second delete records another question.
    const auto& options = questions[0];
    EXPECT_EQ (options.getTitle(), "Delete kit?");
    EXPECT_EQ (options.getMessage(), "Delete \"Mine\"? This cannot be undone.");
    EXPECT_EQ (options.getButtonText (0), "Delete");
    EXPECT_EQ (options.getButtonText (1), "Cancel");
    EXPECT_EQ (options.getIconType(), juce::MessageBoxIconType::WarningIcon);

    replies[0](0);
    EXPECT_TRUE (DeviceProfiles::userProfileFile (kit.id).existsAsFile());

    Access::deleteSelectedProfile (o());
    ASSERT_EQ (questions.size(), 2u);
    replies[1](1);
    EXPECT_FALSE (DeviceProfiles::userProfileFile (kit.id).exists());
    // With the loaded kit gone, the overlay loads the General MIDI factory kit, while the list is
    // left with no selection.
    EXPECT_EQ (Access::loadedProfile (o()).id, "gm_standard");
    EXPECT_EQ (Access::kitBrowser (o()).getSelectedKitId(), "");
    EXPECT_EQ (status(), "Kit deleted.");
    EXPECT_FALSE (Access::statusIsError (o()));
    // Storing the kit went through the separate store callbacks and the first delete was
    // cancelled, so only the completed delete is counted.
    EXPECT_EQ (calls["kitChanged"], 1);
}

TEST_F (KitSaving, AFailedDeleteShowsTheStoreMessageAndKeepsTheFile)
{
    const auto kit = storeUserKit ("Mine");
    o().showBrowser();
    Access::selectKit (o(), kit.id);
    Access::deleteSelectedProfile (o());
    ASSERT_EQ (questions.size(), 1u);

    // Changes the stored revision between question and answer, so the delete is refused although
    // the user accepted it.
    rewriteElsewhere (kit);
    replies[0](1);

    EXPECT_EQ (status(), "The profile changed elsewhere. Reload it before deleting.");
    EXPECT_TRUE (Access::statusIsError (o()));
    EXPECT_TRUE (DeviceProfiles::userProfileFile (kit.id).existsAsFile());
    // Looking up a name that was never counted adds it with 0, so this also holds when the
    // callback has not run at all.
    EXPECT_EQ (calls["kitChanged"], 0);
}
