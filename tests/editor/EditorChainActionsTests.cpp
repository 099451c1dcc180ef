/*
 * Exercises the chips of the song row: deleting, dragging onto the section strip, replacing,
 * renaming and saving them. Each test starts an editor on a small song, calls what the row,
 * browser or prompt would call, and reads back the song, selection, status and undo history. Two
 * table tests open a chooser, change something, and only then choose: a changed song drops the
 * choice, while playback moving on lets it land in the section it was made for. The chip-save
 * tests also work on the user-pattern file on disk.
 */
#include "editing/SongComparison.h"
#include "editor/EditorActionsFixture.h"
#include "engine/PatternLibrary.h"
#include "processor/SectionParameter.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeColours.h"

#include <algorithm>
#include <functional>

namespace
{
using vexla::test::chipPattern;
using vexla::test::songOf;
using DropTarget = SectionStripComponent::DropTarget;

/** The chip menu's "Delete" item. */
constexpr int chipMenuDeleteItem = 5;

/** A point on screen over the strip where a drop would have the given target: the first one
    along the strip's middle line. */
juce::Point<int> screenPointFor (const SectionStripComponent& strip, DropTarget target)
{
    // The strip itself is asked at each pixel, so the test needs no tab widths of its own. The
    // point is turned into screen coordinates because the row's drag callbacks take those. If
    // nothing matches, the test is marked as failed but goes on with (0, 0).
    const auto y = strip.getHeight() / 2;
    for (int x = 0; x < strip.getWidth(); ++x)
        if (strip.dropTargetAt ({x, y}) == target)
            return strip.localPointToGlobal (juce::Point<int> (x, y));
    ADD_FAILURE() << "no point on the strip drops at kind " << target.kind << ", section " << target.sectionIndex << ", gap " << target.insertIndex;
    return {};
}

/** One section "S1" whose chain is "P1", "Second". */
SongMode::SectionedProject oneSectionOfTwoChips()
{
    auto song = songOf (1);
    song.sections[0].sequence.push_back (chipPattern ("Second"));
    return song;
}

/** The overflow button's middle, on screen. */
juce::Point<int> overflowButtonOnScreen (const SectionStripComponent& strip)
{
    const auto layout = strip.computeLayout();
    EXPECT_TRUE (layout.hasOverflow);
    // overflowX is the button's left edge, so half the button's width is added to reach its
    // middle.
    return strip.localPointToGlobal (juce::Point<int> ((int)layout.overflowX() + SectionStripGeometry::overflowButtonWidth / 2, strip.getHeight() / 2));
}

class EditorChainActions : public vexla::test::EditorActions
{
protected:
    // Plays a whole drag in the order the row reports it: the move over the target, the drop, then
    // the end. The result is the drop callback's answer, which is true when the strip took the
    // drop, even if no chip moved.
    bool drop (int chip, juce::Point<int> screenPosition)
    {
        auto& row = Access::row (*editor);
        row.onChipDragMove (chip, screenPosition);
        const auto consumed = row.onChipDropOutside (chip, screenPosition);
        row.onChipDragEnd();
        return consumed;
    }
};

TEST_F (EditorChainActions, DeletingTheLastChipLeavesABlankPatternOrDeletesTheSection)
{
    // The only section keeps a blank "Init"; one of several goes, its successor current.
    start (songOf (1));
    SongRowComponent::makeChipMenuHandler (Access::row (*editor), 0) (chipMenuDeleteItem);
    EXPECT_EQ (sectionNames().joinIntoString (","), "S1");
    EXPECT_EQ (chainNames (0), (std::vector<std::string>{"Init"}));
    EXPECT_EQ (song().sections[0].sequence[0].section, "Basic Patterns");
    EXPECT_EQ (Access::row (*editor).getChainLength(), 1);
    EXPECT_TRUE (editPending());
    EXPECT_EQ (undoSteps(), 1u);

    // S2 is current and holds one chip. Deleting that chip removes S2, so S3 moves from index 2 to
    // index 1 and is selected there with its chip 0.
    start (songOf (3, 1));
    SongRowComponent::makeChipMenuHandler (Access::row (*editor), 0) (chipMenuDeleteItem);
    EXPECT_EQ (sectionNames().joinIntoString (","), "S1,S3");
    EXPECT_EQ (song().activeSectionIndex, 1);
    EXPECT_EQ (selectedSection(), "S3");
    EXPECT_EQ (selectedChip(), 0);
    EXPECT_TRUE (editPending());
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (EditorChainActions, AChipDroppedOnTheStripMovesIntoATabOrANewSection)
{
    const auto statusOk = trovik::theme::readableGreen();
    const auto refused = trovik::theme::readablePeach();

    struct Case
    {
        const char* what;
        std::function<SongMode::SectionedProject()> makeSong;
        int chip;
        // Holds kind, section and gap in that order. Kind 1 is a tab and uses the section index;
        // kind 2 is a gap and uses the insert index; the unused one is -1.
        DropTarget target;
        const char* expectedNames;
        int expectedActive;
        std::vector<std::string> expectedChain; // of the active section afterwards
        int expectedChip;
        const char* expectedStatus;
        juce::Colour expectedColour;
        bool expectedPending;
    };
    // S2 still has "Kept" after P2 leaves, so no section goes and the new one lands at index 3 as
    // "Section 4". In the last case S2 holds only P2 and goes as well, so the new section ends up
    // at index 2 and is named "Section 3".
    const auto withSecondChip = []
    {
        auto song = songOf (3, 1);
        song.sections[1].sequence.push_back (chipPattern ("Kept"));
        return song;
    };
    // In the first case P1 leaves S1 empty, so S1 goes and S3 moves from index 2 to 1. Its chain
    // becomes P3, P1, with the arriving chip selected at 1. The drop counts as taken in all the
    // cases, also where the chip stays where it was.
    const Case cases[] = {
        {"the only chip onto another tab", []
         { return songOf (3, 0); },
         0,
         {1, 2, -1},
         "S2,S3",
         1,
         {"P3", "P1"},
         1,
         "Status: Pattern sent to S3",
         statusOk,
         true},
        {"onto its own tab", []
         { return songOf (3, 1); },
         0,
         {1, 1, -1},
         "S1,S2,S3",
         1,
         {"P2"},
         0,
         "",
         {},
         false},
        {"onto a blank Init", []
         {
             // Q is chip 1 of S1, so S1 keeps P1 and stays. The blank pattern in S2 makes way for
             // it: the chain becomes Q alone, not Init and Q.
             auto song = songOf (2, 0);
             song.sections[0].sequence.push_back (chipPattern ("Q"));
             song.sections[1].sequence = {makeInitPattern()};
             return song; },
         1,
         {1, 1, -1},
         "S1,S2",
         1,
         {"Q"},
         0,
         "Status: Pattern sent to S2",
         statusOk,
         true},
        {"onto a full section", []
         {
             // The target already holds maxChainLength patterns, so the move is refused without
             // the source losing its chip: P1 is still in S1 and there is no undo step.
             auto song = songOf (2, 0);
             song.sections[1].sequence.assign (SongMode::maxChainLength, chipPattern ("F"));
             return song; },
         0,
         {1, 1, -1},
         "S1,S2",
         0,
         {"P1"},
         0,
         "Status: Target section pattern limit reached",
         refused,
         false},
        {"the gap after the last tab", withSecondChip, 0, {2, -1, 3}, "S1,S2,S3,Section 4", 3, {"P2"}, 0, "Status: Pattern sent to Section 4", statusOk, true},
        {"the gap after the last tab, source emptied", []
         { return songOf (3, 1); },
         0,
         {2, -1, 3},
         "S1,S3,Section 3",
         2,
         {"P2"},
         0,
         "Status: Pattern sent to Section 3",
         statusOk,
         true},
    };
    for (const auto& c : cases)
    {
        auto initial = c.makeSong();
        // Section 1 is the source in both gap cases. These values show further down that a new
        // section takes over the speed and humanize of the section its chip came from.
        initial.sections[1].speed = 4;
        initial.sections[1].humanize = 0.3f;
        start (initial);
        auto& strip = Access::strip (*editor);

        // The point is looked up only now, because the strip belongs to the editor that start has
        // just built.
        EXPECT_TRUE (drop (c.chip, screenPointFor (strip, c.target))) << c.what;

        const auto after = song();
        EXPECT_EQ (sectionNames().joinIntoString (","), c.expectedNames) << c.what;
        EXPECT_EQ (after.activeSectionIndex, c.expectedActive) << c.what;
        EXPECT_EQ (chainNames (after.activeSectionIndex), c.expectedChain) << c.what;
        EXPECT_EQ (selectedChip(), c.expectedChip) << c.what;
        EXPECT_EQ (statusText(), c.expectedStatus) << c.what;
        if (!juce::String (c.expectedStatus).isEmpty())
        {
            EXPECT_EQ (statusColour(), c.expectedColour) << c.what;
        }
        EXPECT_EQ (editPending(), c.expectedPending) << c.what;
        EXPECT_EQ (undoSteps(), c.expectedPending ? 1u : 0u) << c.what;
        if (c.target.kind == 2)
        {
            const auto& added = after.sections[(size_t)c.expectedActive];
            EXPECT_EQ (added.speed, 4) << c.what;
            EXPECT_FLOAT_EQ (added.humanize, 0.3f) << c.what;
        }

        // Whatever happened, the drag's marks are gone.
        EXPECT_EQ (strip.getExternalDrop(), DropTarget{}) << c.what;
        EXPECT_FALSE (Access::dragGhost (*editor).isVisible()) << c.what;
    }
}

TEST_F (EditorChainActions, ADropOnTheOverflowButtonIsTakenWithoutMovingAnything)
{
    // Eight sections are more than the strip can show, so it has an overflow button. The drop is
    // reported as taken, yet the sections and the chain stay as they are and no edit is pending.
    start (songOf (8, 0));
    EXPECT_TRUE (drop (0, overflowButtonOnScreen (Access::strip (*editor))));
    EXPECT_EQ (sectionNames().size(), 8);
    EXPECT_EQ (chainNames (0), (std::vector<std::string>{"P1"}));
    EXPECT_FALSE (editPending());
}

TEST_F (EditorChainActions, ClickingTheSelectedChipOffersToReplaceIt)
{
    start (oneSectionOfTwoChips());
    auto& row = Access::row (*editor);
    auto& browser = Access::browser (*editor);

    // The first click only selects chip 1. The second finds it already selected and opens the
    // browser, without the header note that Delete All sets.
    row.onChipChosen (1);
    EXPECT_EQ (selectedChip(), 1);
    EXPECT_FALSE (browser.isVisible());

    row.onChipChosen (1);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.headerNote, "");
    EXPECT_FALSE (editPending());
}

TEST_F (EditorChainActions, DeleteAllOnlyOpensTheChooser)
{
    start (oneSectionOfTwoChips());

    // Opening the chooser leaves the chain alone; only the pattern picked in it replaces the
    // chain. So there is no pending edit and no undo step yet.
    Access::row (*editor).onDeleteAll();

    EXPECT_TRUE (Access::browser (*editor).isVisible());
    EXPECT_EQ (Access::browser (*editor).headerNote, "Choose One Pattern");
    EXPECT_EQ (chainNames (0), (std::vector<std::string>{"P1", "Second"}));
    EXPECT_FALSE (editPending());
    EXPECT_EQ (undoSteps(), 0u);
}

TEST_F (EditorChainActions, APatternChosenAfterItsSubjectChangedIsDropped)
{
    using Step = std::function<void()>;
    struct Case
    {
        const char* what;
        // Run in this order: the chooser opens for a subject, the subject changes underneath it,
        // and then the choice is made.
        Step openChooser, change, choose;
    };
    // The steps capture this and not the editor, because start builds a new editor for every case
    // and they must reach the one in use at the time.
    const Step deleteAll = [this]
    { Access::row (*editor).onDeleteAll(); };
    const Step addSlot = [this]
    { Access::row (*editor).onAddPattern(); };
    const Step replaceChip = [this]
    { Access::row (*editor).onReplaceChip (0); };
    const Step recentList = [this]
    {
        {
            const juce::ScopedLock selection (processor->selectionLock);
            processor->recentPresets = {5};
        }
        Access::showRecentPatterns (*editor);
    };
    const Step assistantReplacesSong = [this]
    { installFromAssistant (songOf (3, 0)); };
    const Step changeFirstSection = [this]
    {
        // The edit goes straight into the engine and leaves the current section where it is; only
        // its chain grows by "Added". That alone is enough to drop the choice.
        processor->editEngine.updateSong ([] (SongMode::SectionedProject& changed)
                                          { changed.sections[0].sequence.push_back (chipPattern ("Added")); return true; });
    };
    const Step pick = [this]
    { Access::browser (*editor).loadButton.onClick(); };
    const Step pickRecent = [this]
    { Access::chooseFirstRecentPattern (*editor); };
    // The user pattern is the library's last entry; renaming or deleting it reopens the chooser.
    const Step renameThenPick = [this, pick]
    {
        Access::browser (*editor).onRenameUserPattern ((int)processor->editEngine.library.size() - 1);
        Access::nameOverlay (*editor).onSubmitWithCategory ("Renamed", "User");
        // The reopened browser must still belong to the subject of its first opening. If it took
        // up the song as it is now, the pick below would go through.
        ASSERT_TRUE (Access::browser (*editor).isVisible());
        pick();
    };
    const Step deleteThenPick = [this, pick]
    {
        Access::browser (*editor).onDeleteUserPattern ((int)processor->editEngine.library.size() - 1);
        Access::confirmation (*editor).confirmButton.onClick();
        ASSERT_TRUE (Access::browser (*editor).isVisible());
        pick();
    };
    const Case cases[] = {
        {"Delete All, the assistant switching the section", deleteAll, [this]
         { installFromAssistant (songOf (2, 1)); },
         pick},
        {"Delete All, a host restore", deleteAll, [this]
         { restoreHostState (songOf (2, 1)); },
         pick},
        {"Delete All, its section's chain changed", deleteAll, changeFirstSection, pick},
        {"the add slot's chooser", addSlot, assistantReplacesSong, pick},
        {"the add slot's chooser, its section's chain changed", addSlot, changeFirstSection, pick},
        {"Replace on a chip", replaceChip, assistantReplacesSong, pick},
        {"Replace on a chip, another instance selecting a section", replaceChip, [this]
         { processor->applySharedSectionSelection (1, false); },
         pick},
        {"Replace on a chip, reopened by renaming a user pattern", replaceChip, assistantReplacesSong, renameThenPick},
        {"Delete All, reopened by deleting a user pattern", deleteAll, assistantReplacesSong, deleteThenPick},
        {"the recent list", recentList, assistantReplacesSong, pickRecent},
        {"the recent list, its section's chain changed", recentList, changeFirstSection, pickRecent},
    };

    auto userPattern = chipPattern ("Mine", 1, "User");
    userPattern.instruments[Vexla::BD] = "x...x...x...x...";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Written before start so that the new processor's library ends with it, and again for
        // every case because two of them rename or delete it.
        ASSERT_TRUE (Vexla::writeUserPatterns ({userPattern}));
        start (songOf (2, 0));
        c.openChooser();
        c.change();
        // Taken after the change and before the choice. The comparison below is of the song object
        // itself, so replacing it would fail even if the content were equal.
        const auto changed = processor->editEngine.getSong();

        c.choose();

        EXPECT_FALSE (Access::browser (*editor).isVisible());
        EXPECT_EQ (processor->editEngine.getSong(), changed) << "the song is left as the change left it";
        EXPECT_EQ (statusText(), "Status: The song changed; nothing was done");
        EXPECT_EQ (statusColour(), trovik::theme::readablePeach());
    }
    Vexla::userPatternsFile().deleteFile();
}

TEST_F (EditorChainActions, APatternChosenWhilePlaybackMovesOnGoesToTheSectionItWasChosenFor)
{
    using Step = std::function<void()>;
    // Sets the fields that say what the host is playing and then ticks, so that the editor follows
    // to that section and chip.
    const auto hostPlays = [this] (int section, int chip)
    {
        processor->hostPlaying = true;
        processor->loadedSectionIndex = section;
        processor->loadedPatternIndex = chip;
        Access::tick (*editor);
    };
    const std::pair<const char*, Step> moves[] = {
        {"Auto-Advance playing the second section", [hostPlays]
         { hostPlays (1, 0); }},
        // Leaving a chip writes the pending edit back into it, its sounds spelt out: it still plays the same.
        {"Auto-Advance playing the section's next chip, then the second section", [hostPlays]
         {
             hostPlays (0, 1);
             hostPlays (1, 0);
         }},
        {"another instance selecting the second section", [this]
         { processor->applySharedSectionSelection (1, true); }},
    };
    struct Case
    {
        const char* what;
        Step openChooser, choose;
        std::vector<std::string> chain; ///< the first section's chain after the choice
    };
    // Delete All replaces the first section's whole chain, while the other two choosers append to
    // it. Replace on a chip is not among them: the test above shows it being dropped when another
    // instance selects a section.
    const Case cases[] = {
        {"Delete All", [this]
         { Access::row (*editor).onDeleteAll(); },
         [this]
         { Access::browser (*editor).onPatternChosen (5); },
         {"library 5"}},
        {"the add slot's chooser", [this]
         { Access::row (*editor).onAddPattern(); },
         [this]
         { Access::browser (*editor).onPatternChosen (5); },
         {"Beat", "Fill", "library 5"}},
        {"the recent list", [this]
         {
             {
                 const juce::ScopedLock selection (processor->selectionLock);
                 processor->recentPresets = {5};
             }
             Access::showRecentPatterns (*editor); },
         [this]
         { Access::chooseFirstRecentPattern (*editor); },
         {"Beat", "Fill", "library 5"}},
    };

    auto initial = songOf (2, 0);
    for (auto& section : initial.sections)
        section.sequence.front().instruments[Vexla::BD] = "x...x...x...x...";
    initial.sections[0].sequence.front().name = "Beat";
    initial.sections[0].sequence.push_back (initial.sections[0].sequence.front());
    initial.sections[0].sequence.back().name = "Fill";

    for (const auto& [how, move] : moves)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (how) + ", " + c.what);
            start (initial);
            // The parameter belongs to the processor that start has just made, so it is set anew
            // in each run, before the move that relies on it.
            processor->sectionParameter->setValueNotifyingHost (1.0f); // "Auto-Advance"
            // This leaves an edit pending before the chooser opens, so each run also checks that
            // the editor's own unfinished edit does not count as a changed song and drop the
            // choice.
            Access::editStep (*editor, Vexla::SN, 4, 100);
            ASSERT_TRUE (editPending());
            const auto second = song().sections[1].sequence;
            c.openChooser();

            move();
            ASSERT_EQ (processor->editEngine.getCurrentSectionIndex(), 1);
            // Counted after the move, so that only the choice is measured: it has to add exactly
            // one step.
            const auto undoBefore = undoSteps();
            c.choose();

            auto expected = c.chain;
            // The expected chains say "library 5" because the pattern's real name can only be read
            // from a processor's library, which exists once start has run.
            std::replace (expected.begin(), expected.end(), std::string ("library 5"), processor->editEngine.library.at (5).name);
            EXPECT_EQ (chainNames (0), expected) << "the section it was chosen for";
            EXPECT_TRUE (chainsEquivalent (song().sections[1].sequence, second, processor->editEngine)) << "the section playback moved to is left alone";
            EXPECT_EQ (processor->editEngine.getCurrentSectionIndex(), 1) << "the current section stays where it moved";
            EXPECT_NE (statusText(), "Status: The song changed; nothing was done");
            EXPECT_TRUE (editPending());
            EXPECT_EQ (undoSteps(), undoBefore + 1);

            Access::undoLastStep (*editor);
            EXPECT_EQ (chainNames (0), std::vector<std::string> ({"Beat", "Fill"})) << "one undo step takes the choice back";
        }
}

TEST_F (EditorChainActions, RenamingAChipTrimsTheNameAndIgnoresABlankOne)
{
    start (songOf (1));
    Access::row (*editor).onRenameChip (0);
    auto& prompt = Access::nameOverlay (*editor);
    ASSERT_TRUE (prompt.isVisible());
    EXPECT_EQ (prompt.title, "Rename Pattern");
    EXPECT_EQ (prompt.nameLabel.getText(), "PATTERN NAME");
    EXPECT_EQ (prompt.nameEditor.getText(), "P1");

    // Three spaces trim to nothing, so the rename is ignored and the song stays unedited. Further
    // down "  Groove " trims to "Groove" and counts as one edit.
    prompt.onSubmit ("   ");
    EXPECT_EQ (chainNames (0), (std::vector<std::string>{"P1"}));
    EXPECT_FALSE (editPending());

    prompt.nameEditor.setText ("  Groove ");
    prompt.confirmButton.onClick();
    EXPECT_EQ (chainNames (0), (std::vector<std::string>{"Groove"}));
    EXPECT_EQ (Access::row (*editor).getChain()[0].name, "Groove");
    EXPECT_TRUE (editPending());
    EXPECT_EQ (undoSteps(), 1u);
}

/** A processor and editor whose first chip has a snare row, over a fresh user-pattern file. */
class EditorChipSave : public vexla::test::EditorActions
{
protected:
    void SetUp() override
    {
        file = Vexla::userPatternsFile();
        // A case below puts a folder at this path, so the delete is recursive. It comes before
        // start so that the new processor finds no user patterns.
        file.deleteRecursively();
        auto initial = songOf (1);
        initial.sections[0].sequence[0].instruments[Vexla::SN] = "....a.......a...";
        start (initial);
    }

    void TearDown() override
    {
        EditorActions::TearDown();
        file.deleteRecursively();
    }

    juce::File file;
};

TEST_F (EditorChipSave, SavingUnderAnExistingNameAndCategoryReplacesThatEntry)
{
    auto old = chipPattern ("Groove", 1, "User");
    old.instruments[Vexla::BD] = "a...............";
    // The old Groove has a kick row and the saved chip has none. Its absence afterwards shows that
    // the entry was replaced as a whole and not merged, while "Other" keeps its place in front.
    ASSERT_TRUE (Vexla::writeUserPatterns ({chipPattern ("Other", 1, "User"), old}));

    Access::row (*editor).onSaveChipAsUserPattern (0);
    auto& prompt = Access::nameOverlay (*editor);
    ASSERT_TRUE (prompt.isVisible());
    EXPECT_EQ (prompt.title, "Save Pattern");
    EXPECT_EQ (prompt.nameEditor.getText(), "P1");
    EXPECT_EQ (prompt.categoryBox.getText(), "User");
    prompt.nameEditor.setText ("Groove");
    prompt.confirmButton.onClick();

    const auto saved = Vexla::readUserPatterns();
    ASSERT_EQ (saved.size(), 2u);
    EXPECT_EQ (saved[0].name, "Other");
    EXPECT_EQ (saved[1].name, "Groove");
    EXPECT_EQ (saved[1].instruments.count (Vexla::BD), 0u);
    EXPECT_EQ (saved[1].instruments.at (Vexla::SN), "....a.......a...");
    EXPECT_EQ (statusText(), "Status: User pattern saved - Groove");
    EXPECT_EQ (statusColour(), trovik::theme::readableGreen());
    // Saving writes to the user-pattern file only, so it does not count as an edit of the song.
    EXPECT_FALSE (editPending());
}

TEST_F (EditorChipSave, BlankNamesAndUnusableFilesAreReportedAndLeaveTheDiskAlone)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> prepare;
        juce::String name, category, expectedStatus;
        juce::Colour expectedColour;
    };
    const auto nothing = [] (const juce::File&) {};
    const auto unreadable = [] (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE (f.replaceWithText ("[{\"name\": broken"));
    };
    const auto folder = [] (const juce::File& f)
    { ASSERT_TRUE (f.createDirectory()); };
    // The first two cases fail on the input and are reported in peach; the last two fail on the
    // file and are reported in red.
    const Case cases[] = {
        {"blank name", nothing, "  ", "User", "Status: User pattern name required", trovik::theme::readablePeach()},
        {"blank category", nothing, "Groove", " ", "Status: User pattern category required", trovik::theme::readablePeach()},
        {"unreadable file", unreadable, "Groove", "User", "Status: Could not save user pattern", trovik::theme::readableRed()},
        {"folder in the file's place", folder, "Groove", "User", "Status: Could not save user pattern", trovik::theme::readableRed()},
    };
    for (const auto& c : cases)
    {
        file.deleteRecursively();
        c.prepare (file);
        const auto wasFolder = file.isDirectory();
        // A path without a file reads as empty text here and below, so a file that newly appears
        // with content is noticed as well as one that was altered.
        const auto before = file.existsAsFile() ? file.loadFileAsString() : juce::String();

        Access::saveChipPattern (*editor, 0, c.name, c.category);

        EXPECT_EQ (statusText(), c.expectedStatus) << c.what;
        EXPECT_EQ (statusColour(), c.expectedColour) << c.what;
        EXPECT_EQ (file.isDirectory(), wasFolder) << c.what;
        EXPECT_EQ (file.existsAsFile() ? file.loadFileAsString() : juce::String(), before) << c.what;
    }
}

/** Renders the window after a pick that playback's move did not stop and after one that an
    outside change dropped, in the dark and light themes, when VEXLA_EDITOR_PNG_DIR names a folder. */
TEST_F (EditorChainActions, RendersPicksWhilePlaybackMovesOnForLooking)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("VEXLA_EDITOR_PNG_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP() << "set VEXLA_EDITOR_PNG_DIR to render";

    const auto render = [this, &dir] (const juce::String& name)
    {
        const auto file = juce::File (dir).getChildFile (name + ".png");
        // A JUCE output stream opens an existing file at its end, so a picture from an earlier run
        // has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), out);
    };
    for (const auto* mode : {"dark", "light"})
    {
        // The theme is stored before start, so it is already set when the editor is built.
        trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", mode);
        start (songOf (3, 0));
        editor->setSize (960, 518);
        processor->sectionParameter->setValueNotifyingHost (1.0f); // "Auto-Advance"
        Access::row (*editor).onDeleteAll();
        processor->hostPlaying = true;
        processor->loadedSectionIndex = 1;
        processor->loadedPatternIndex = 0;
        // This tick lets the editor follow playback to the second section, so the pattern chosen
        // next arrives after the move, from a chooser opened for the first section.
        Access::tick (*editor);
        // As the browser's Load button does.
        Access::browser (*editor).setVisible (false);
        Access::browser (*editor).onPatternChosen (5);
        Access::tick (*editor);
        render (juce::String ("chooser-landed-") + mode);

        {
            const juce::ScopedLock selection (processor->selectionLock);
            processor->recentPresets = {5};
        }
        Access::showRecentPatterns (*editor);
        installFromAssistant (songOf (2, 0));
        // The song was replaced after the list opened, so this choice is dropped. The picture is
        // taken without a further tick, straight after that answer.
        Access::chooseFirstRecentPattern (*editor);
        render (juce::String ("recent-dropped-") + mode);
    }
    // The stored setting outlasts the test, so it is put back to dark for whatever runs next.
    trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", "dark");
}
} // namespace
