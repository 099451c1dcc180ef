/*
 * Runs the editor's section commands and checks what each leaves in the song, the selection, the
 * pending edit, the undo history and the status line. Each test installs a song with start,
 * usually one from songOf, whose sections are called S1, S2 and so on, and then acts through the
 * test access class. Commands that open a question are answered by calling the callback of the
 * button or browser directly. The later tests cover the limits of a project file, the exchange
 * with another instance, and answers that arrive after the song was replaced.
 */
#include "bridge/PortableProject.h"
#include "editor/EditorActionsFixture.h"
#include "engine/PatternLibrary.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "trovik/ui/ThemeColours.h"

namespace
{
using vexla::test::chipPattern;
using vexla::test::songOf;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class EditorSectionActions : public vexla::test::EditorActions
{
};

TEST_F (EditorSectionActions, AMovedSectionTakesTheCurrentSectionAlongAndPushesNoUndoStep)
{
    struct Case
    {
        int current, expectedActive;
        const char* expectedSelected;
    };
    // The third of five dragged to the front: a current third stays current at 0; a current
    // first is now at 1.
    for (const auto& c : {Case{2, 0, "S3"}, Case{0, 1, "S1"}})
    {
        // Each case installs a new song, so the order left by the previous drag does not carry
        // over.
        start (songOf (5, c.current));
        Access::moveSection (*editor, 2, 0);

        EXPECT_EQ (sectionNames().joinIntoString (","), "S3,S1,S2,S4,S5") << c.current;
        EXPECT_EQ (song().activeSectionIndex, c.expectedActive) << c.current;
        EXPECT_EQ (selectedSection(), c.expectedSelected) << c.current;
        EXPECT_TRUE (editPending()) << c.current;
        EXPECT_EQ (undoSteps(), 0u) << c.current;
    }
}

TEST_F (EditorSectionActions, AMoveOntoItsOwnGapStillBeginsAPendingEdit)
{
    start (songOf (3, 0));
    // Nothing is pending yet, so the flag found after the move must come from the move itself.
    ASSERT_FALSE (editPending());

    // The last argument counts gaps, not sections: gap 2 lies between S2 and S3, directly behind
    // the section being moved, so the order comes out unchanged.
    Access::moveSection (*editor, 1, 2);

    EXPECT_EQ (sectionNames().joinIntoString (","), "S1,S2,S3");
    EXPECT_TRUE (editPending());
    // The message on show has to expire before a tick puts up the standing text, which here
    // reports the pending edit.
    Access::expireStatus (*editor);
    Access::tick (*editor);
    EXPECT_EQ (statusText(), "Status: Project edited - Write or Revert");
}

TEST_F (EditorSectionActions, AddingASectionCopiesTheCurrentSettingsAndOpensTheChooserForIt)
{
    auto three = songOf (3, 1);
    // A first section already called "Section 4": the new one gets the same name.
    three.sections[0].name = "Section 4";
    auto& current = three.sections[1];
    // The settings all differ from one another, so a value copied into the wrong field would be
    // noticed.
    current.speed = 3;
    current.humanize = 0.2f;
    current.drift = 0.4f;
    current.chaos = 0.6f;
    start (three);

    Access::addSection (*editor);

    const auto added = song();
    ASSERT_EQ (added.sections.size(), 4u);
    const auto& section = added.sections[3];
    // The fourth section is numbered four although the first already bears that name. Section
    // names are therefore not unique, and a section has to be told apart by its index.
    EXPECT_EQ (section.name, "Section 4");
    EXPECT_EQ (section.speed, 3);
    EXPECT_FLOAT_EQ (section.humanize, 0.2f);
    EXPECT_FLOAT_EQ (section.drift, 0.4f);
    EXPECT_FLOAT_EQ (section.chaos, 0.6f);
    EXPECT_EQ (section.repeatCount, 1);
    EXPECT_EQ (chainNames (3), (std::vector<std::string>{"Init"}));
    EXPECT_EQ (added.activeSectionIndex, 3);
    EXPECT_EQ (selectedSection(), "Section 4");
    EXPECT_EQ (selectedChip(), 0);
    EXPECT_TRUE (editPending());
    EXPECT_EQ (undoSteps(), 1u);

    auto& browser = Access::browser (*editor);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.headerNote, "Choose One Pattern");
    EXPECT_EQ (browser.currentLibraryIndex, -2);
    // The target index and the snapshot stay set while the chooser is open; the next test shows
    // that a choice clears both.
    EXPECT_EQ (Access::chooserTargetSection (*editor), 3);
    EXPECT_TRUE (Access::hasSectionAddedSnapshot (*editor));
}

TEST_F (EditorSectionActions, ChoosingTheAddedSectionsPatternThenOneUndoRemovesTheSection)
{
    start (songOf (3, 1));
    Access::addSection (*editor);
    // The add has already pushed its step, so a count that is still one after the choice means the
    // choice pushed none.
    ASSERT_EQ (undoSteps(), 1u);

    const auto& chosen = processor->editEngine.library.at (5);
    Access::browser (*editor).onPatternChosen (5);

    // The chosen pattern takes the place of the Init pattern the section was added with, instead
    // of following it in the chain.
    EXPECT_EQ (chainNames (3), (std::vector<std::string>{chosen.name}));
    EXPECT_EQ (song().activeSectionIndex, 3);
    EXPECT_EQ (Access::chooserTargetSection (*editor), -1);
    EXPECT_FALSE (Access::hasSectionAddedSnapshot (*editor));
    EXPECT_EQ (undoSteps(), 1u) << "adding the section and choosing its pattern are one step";

    Access::undoLastStep (*editor);

    EXPECT_EQ (sectionNames().joinIntoString (","), "S1,S2,S3");
    // The undo also brings back the section that was current before the add: the index returns
    // from 3 to 1.
    EXPECT_EQ (song().activeSectionIndex, 1);
    EXPECT_EQ (selectedSection(), "S2");
    EXPECT_EQ (undoSteps(), 0u);
    EXPECT_EQ (redoSteps(), 1u);
}

TEST_F (EditorSectionActions, DuplicatingASectionInsertsTheCopyAfterItAndRestartsTheHistory)
{
    auto two = songOf (2, 0);
    two.sections[0].name = "A";
    two.sections[0].repeatCount = 3;
    two.sections[0].sequence.push_back (chipPattern ("Second"));
    two.sections[1].name = "B";
    start (two);
    // Puts one step into the history first; without it, the empty undo list checked below would
    // prove nothing.
    Access::setSectionRepeats (*editor, 1, 2);
    ASSERT_EQ (undoSteps(), 1u);

    Access::duplicateSection (*editor, 0);

    EXPECT_EQ (sectionNames().joinIntoString (","), "A,A,B");
    EXPECT_EQ (chainNames (1), (std::vector<std::string>{"P1", "Second"}));
    EXPECT_EQ (song().sections[1].repeatCount, 3);
    // Both sections are now called A, so it is the index that shows the copy, and not the
    // original, became current.
    EXPECT_EQ (song().activeSectionIndex, 1);
    EXPECT_EQ (selectedSection(), "A");
    EXPECT_EQ (selectedChip(), 0);
    EXPECT_TRUE (editPending());
    EXPECT_EQ (undoSteps(), 0u);
    EXPECT_EQ (redoSteps(), 0u);
}

TEST_F (EditorSectionActions, DeletingASectionAsksFirstThenMakesTheNeighbourCurrent)
{
    struct Case
    {
        const char* what;
        int count, current, deleted;
        const char* expectedNames;
        int expectedActive;
        const char* expectedSelected;
    };
    // The deleted index becomes the current one, held to the last section that is left. Deleting 2
    // of three gives 1, and deleting 0 stays at 0. Deleting 2 of four selects S4, which moved into
    // that place, although S1 was current before.
    const Case cases[] = {
        {"the current last of three", 3, 2, 2, "S1,Verse", 1, "Verse"},
        {"the first of three, current", 3, 0, 0, "Verse,S3", 0, "Verse"},
        {"the third of four, the first current", 4, 0, 2, "S1,Verse,S4", 2, "S4"},
    };
    for (const auto& c : cases)
    {
        auto initial = songOf (c.count, c.current);
        // This section survives in every case, and its own name shows that names travel with their
        // sections and do not follow from the position.
        initial.sections[1].name = "Verse";
        start (initial);
        const auto deletedName = initial.sections[(size_t)c.deleted].name;

        Access::deleteSection (*editor, c.deleted);
        auto& question = Access::confirmation (*editor);
        ASSERT_TRUE (question.isVisible()) << c.what;
        EXPECT_EQ (question.title, "Delete Section") << c.what;
        EXPECT_EQ (question.messageLabel.getText(), "Delete \"" + deletedName + "\" and its patterns?") << c.what;
        EXPECT_EQ (question.confirmButton.getButtonText(), "Delete Section") << c.what;
        // Asking removes nothing yet; the section goes when the confirm button's callback runs.
        EXPECT_EQ (sectionNames().size(), c.count) << c.what;

        question.confirmButton.onClick();

        EXPECT_EQ (sectionNames().joinIntoString (","), c.expectedNames) << c.what;
        EXPECT_EQ (song().activeSectionIndex, c.expectedActive) << c.what;
        EXPECT_EQ (selectedSection(), c.expectedSelected) << c.what;
        EXPECT_EQ (selectedChip(), 0) << c.what;
        EXPECT_TRUE (editPending()) << c.what;
        EXPECT_EQ (undoSteps(), 1u) << c.what;
    }
}

TEST_F (EditorSectionActions, TheLastSectionIsNotDeleted)
{
    start (songOf (1));
    Access::deleteSection (*editor, 0);

    // The refusal comes before the question: no dialog opens, the status line gives the reason,
    // and no edit is left pending.
    EXPECT_FALSE (Access::confirmation (*editor).isVisible());
    EXPECT_EQ (statusText(), "Status: Cannot delete the last section");
    EXPECT_EQ (statusColour(), trovik::theme::readablePeach());
    EXPECT_EQ (sectionNames().joinIntoString (","), "S1");
    EXPECT_FALSE (editPending());
}

TEST_F (EditorSectionActions, ARenameIsTrimmedAndNamesTheSelectionOnlyForTheCurrentSection)
{
    struct Case
    {
        int renamed;
        const char* expectedNames;
        const char* expectedSelected;
    };
    // Section 0 is current in both cases, so only the second rename may change the name shown as
    // selected.
    for (const auto& c : {Case{1, "S1,Verse,S3", "S1"}, Case{0, "Verse,S2,S3", "Verse"}})
    {
        start (songOf (3, 0));
        Access::renameSection (*editor, c.renamed);
        auto& prompt = Access::nameOverlay (*editor);
        ASSERT_TRUE (prompt.isVisible());
        EXPECT_EQ (prompt.title, "Rename Section");
        EXPECT_EQ (prompt.nameLabel.getText(), "SECTION NAME");
        // The prompt opens with the present name: index 1 gives S2, index 0 gives S1.
        EXPECT_EQ (prompt.nameEditor.getText(), "S" + juce::String (c.renamed + 1));

        prompt.nameEditor.setText ("  Verse  ");
        prompt.confirmButton.onClick();

        EXPECT_EQ (sectionNames().joinIntoString (","), c.expectedNames) << c.renamed;
        EXPECT_EQ (selectedSection(), c.expectedSelected) << c.renamed;
        EXPECT_TRUE (editPending()) << c.renamed;
        // A rename marks the project as edited but adds no undo step, unlike adding or deleting a
        // section.
        EXPECT_EQ (undoSteps(), 0u) << c.renamed;
    }
}

TEST_F (EditorSectionActions, TheWindowAddsNoSectionAProjectFileCannotHold)
{
    struct Case
    {
        const char* what;
        int sections;
        std::function<void (VexlaAudioProcessorEditor&)> act;
        size_t expectedSections;
        bool refused;
    };
    // The limit applies to the count after the action. A chip dragged out of a chain of two needs
    // a 33rd section and is refused. A section's only chip leaves nothing behind, so the count
    // stays at 32 and the drop goes through.
    const Case cases[] = {
        {"+ on 31", 31, [] (auto& e)
         { Access::addSection (e); },
         32, false},
        {"+ on 32", 32, [] (auto& e)
         { Access::addSection (e); },
         32, true},
        {"duplicate on 32", 32, [] (auto& e)
         { Access::duplicateSection (e, 0); },
         32, true},
        {"a chip into a new section on 32", 32, [] (auto& e)
         { Access::dropChipInGap (e, 1, 0); },
         32, true},
        {"a section's only chip into a new section on 32", 32, [] (auto& e)
         { Access::dropChipInGap (e, 0, 0); },
         32, false},
    };
    for (const auto& c : cases)
    {
        auto full = songOf (c.sections, c.sections - 1);
        // The label decides the setup: only the one starting with "a chip" gets a second chip, so
        // rewording a label can change what its case tests. The chip goes into the last section
        // because that is the current one, whose chain the drop acts on.
        if (juce::String (c.what).startsWith ("a chip"))
            full.sections.back().sequence.push_back (chipPattern ("Second"));
        start (full);
        c.act (*editor);

        EXPECT_EQ (song().sections.size(), c.expectedSections) << c.what;
        // Comparing the match with the flag checks both directions: the message must appear on a
        // refusal and must not appear otherwise.
        EXPECT_EQ (statusText() == "Status: A song holds at most 32 sections", c.refused) << c.what << ": " << statusText();
        EXPECT_EQ (editPending(), !c.refused) << c.what;
        // Whether the action was taken or refused, the song now in the engine must pass the
        // project file check.
        const auto saved = Vexla::validatePortableProject (songToVar (processor->editEngine));
        EXPECT_TRUE (saved.wasOk()) << c.what << ": " << saved.getErrorMessage();
    }
}

TEST_F (EditorSectionActions, TheNamePromptRefusesANameLongerThanAProjectFileHolds)
{
    // The wrapper makes JUCE read the escaped bytes as UTF-8, so three of them form one character.
    const auto times = [] (const char* unit, int count)
    { return juce::String::repeatedString (juce::CharPointer_UTF8 (unit), count); };
    struct Case
    {
        juce::String name;
        bool taken;
    };
    // 256 bytes is the most a project file holds: 85 CJK characters are 255 bytes, 86 are 258.
    const Case cases[] = {{times ("a", 256), true}, {times ("a", 257), false}, {times ("\xe6\x97\xa5", 85), true}, {times ("\xe6\x97\xa5", 86), false}};
    for (const auto& c : cases)
    {
        start (songOf (2, 0));
        // Sections and chips are renamed through the same overlay, so both go through the same
        // limit. The chip belongs to section 0, the current one, while the section renamed is the
        // other.
        for (const auto& rename : {std::function<void()> ([this]
                                                          { Access::renameSection (*editor, 1); }),
                                   std::function<void()> ([this]
                                                          { Access::row (*editor).onRenameChip (0); })})
        {
            rename();
            auto& prompt = Access::nameOverlay (*editor);
            ASSERT_TRUE (prompt.isVisible());
            prompt.nameEditor.setText (c.name);
            prompt.confirmButton.onClick();

            // A prompt that is still open after the confirmation has refused the name.
            EXPECT_EQ (!prompt.isVisible(), c.taken) << c.name.getNumBytesAsUTF8();
            EXPECT_EQ (prompt.errorLabel.getText(), c.taken ? "" : "Name is too long.");
            // A refused prompt stays open. It is hidden here so that the visibility check of the
            // next rename cannot be met by the one left over.
            prompt.setVisible (false);
        }
        EXPECT_EQ (sectionNames()[1] == c.name, c.taken);
        EXPECT_EQ (chainNames (0)[0] == c.name.toStdString(), c.taken);
        const auto saved = Vexla::validatePortableProject (songToVar (processor->editEngine));
        EXPECT_TRUE (saved.wasOk()) << saved.getErrorMessage();
    }
}

TEST_F (EditorSectionActions, TimesTwoOnAChainOfFourPassesMakesEightBars)
{
    auto initial = songOf (2);
    initial.sections[0].sequence = {chipPattern ("A", 1), chipPattern ("B", 2), chipPattern ("C", 1)};
    start (initial);

    Access::setSectionRepeats (*editor, 0, 2);

    EXPECT_EQ (song().sections[0].repeatCount, 2);
    // The chips play 1 + 2 + 1 = 4 passes, and two repeats of the section make 8 bars of length
    // 4.0, so 32 in all.
    EXPECT_DOUBLE_EQ (processor->editEngine.getSectionLength (0), 8 * 4.0);
    EXPECT_EQ (song().activeSectionIndex, 0);
    EXPECT_TRUE (editPending());
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (EditorSectionActions, AStripChoiceReachesAnotherInstanceAndAChoiceFromOutsideIsNotSentBack)
{
    auto other = vexla::test::makeProcessor();
    start (songOf (3));
    // The other instance gets a song with as many sections, so index 2 exists there as well.
    other->editEngine.setProject (songOf (3));

    Access::selectSectionFromStrip (*editor, 2);
    EXPECT_EQ (song().activeSectionIndex, 2);
    // The choice does not arrive at once, so the message loop runs until the other processor holds
    // the index as pending or the time limit is reached.
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return other->pendingSectionIndex.load() == 2; },
                                                   1000));

    const auto shared = trovik::SharedAutoAdvance::sharedFile();
    // Read after the strip choice has arrived, so a later difference could only come from the
    // choice made from outside. If that one were written back, two instances could keep answering
    // each other.
    const auto before = shared.loadFileAsString();
    Access::selectSectionFromOutside (*editor, 1);
    EXPECT_EQ (song().activeSectionIndex, 1);
    EXPECT_EQ (shared.loadFileAsString(), before);
}
} // namespace

namespace
{
// Item ids handed straight to the menu handlers without opening a menu; they have to match the ids
// those handlers act on.
constexpr int sectionMenuDuplicateItem = 2, chipMenuDeleteItem = 5;
} // namespace

TEST_F (EditorSectionActions, AQuestionAnsweredAfterTheSongWasReplacedDoesNothing)
{
    using Step = std::function<void (VexlaAudioProcessorEditor&)>;
    struct Case
    {
        const char* what;
        // Splitting the question from its answer lets the loop below replace the song between the
        // two.
        std::function<Step (VexlaAudioProcessorEditor&)> ask; ///< opens the question, returns its answer
    };
    // Answers the three questions that ask for a name. The name is short enough to pass the length
    // check, so that check cannot be what stops it.
    const auto confirmPrompt = [] (VexlaAudioProcessorEditor& e)
    {
        auto& prompt = Access::nameOverlay (e);
        prompt.nameEditor.setText ("Answered");
        prompt.confirmButton.onClick();
    };
    const Case cases[] = {
        {"delete a section", [] (VexlaAudioProcessorEditor& e)
         {
             Access::deleteSection (e, 1);
             return Step ([] (VexlaAudioProcessorEditor& answered)
                          { Access::confirmation (answered).confirmButton.onClick(); });
         }},
        {"rename a section", [&] (VexlaAudioProcessorEditor& e)
         {
             Access::renameSection (e, 1);
             return Step (confirmPrompt);
         }},
        {"clear a section to one pattern", [] (VexlaAudioProcessorEditor& e)
         {
             // Clearing asks through the pattern browser, so its answer is a chosen pattern and
             // not a button.
             Access::strip (e).onClearSection (1);
             return Step ([] (VexlaAudioProcessorEditor& answered)
                          { Access::browser (answered).onPatternChosen (5); });
         }},
        {"duplicate from the section menu", [] (VexlaAudioProcessorEditor& e)
         {
             // The handler is made while the first song is in place and called after the
             // replacement, as with a menu left open in between.
             auto handler = SectionStripComponent::makeSectionMenuHandler (Access::strip (e), 1, 1);
             return Step ([handler] (VexlaAudioProcessorEditor&)
                          { handler (sectionMenuDuplicateItem); });
         }},
        {"delete from the chip menu", [] (VexlaAudioProcessorEditor& e)
         {
             auto handler = SongRowComponent::makeChipMenuHandler (Access::row (e), 0);
             return Step ([handler] (VexlaAudioProcessorEditor&)
                          { handler (chipMenuDeleteItem); });
         }},
        {"rename a chip", [&] (VexlaAudioProcessorEditor& e)
         {
             Access::row (e).onRenameChip (0);
             return Step (confirmPrompt);
         }},
        {"save a chip as a pattern", [&] (VexlaAudioProcessorEditor& e)
         {
             Access::row (e).onSaveChipAsUserPattern (0);
             return Step (confirmPrompt);
         }},
    };

    auto restored = songOf (3);
    // Two sections remain, so index 1 still exists but now means S3, where the question was about
    // S2. A check that the index is in range would not be enough to catch this.
    restored.sections.erase (restored.sections.begin());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        start (songOf (3, 1));
        const auto answer = c.ask (*editor);
        restoreHostState (restored);
        // Read back from the engine and not taken from the restored song, so a change made while
        // installing does not count as a difference.
        const auto installed = processor->editEngine.getSong();
        // Saving a chip as a pattern adds to the user patterns and not to the song, so their
        // number is compared separately.
        const auto userPatterns = Vexla::readUserPatterns().size();

        answer (*editor);

        EXPECT_EQ (processor->editEngine.getSong(), installed) << "the song is left as installed";
        EXPECT_EQ (Vexla::readUserPatterns().size(), userPatterns);
        EXPECT_EQ (statusText(), "Status: The song changed; nothing was done");
        EXPECT_EQ (statusColour(), trovik::theme::readablePeach());
    }
}
