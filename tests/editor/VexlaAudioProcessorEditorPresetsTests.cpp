/*
 * Drives a real editor and processor through the pattern chooser: opening it, applying choices,
 * and saving, renaming and deleting user patterns. The access struct reaches into the editor, and
 * the fixture's start builds a processor and editor over a given user pattern file and chain.
 * Results are read back from that file, the engine's song and library, the status text and the
 * selection fields, which are accessed under selectionLock. User patterns follow the 204 factory
 * patterns in the library, so literal indices from 204 up depend on the factory count.
 */
#include "editor/ChainNameOverlay.h"
#include "editor/ConfirmationOverlay.h"
#include "editor/VexlaAudioProcessorEditor.h"
#include "support/ReturningUser.h"

#include "editing/LibraryPatternLookup.h"
#include "engine/PatternLibrary.h"
#include "trovik/ui/SettingsStore.h"
#include "trovik/ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

/** Reaches the editor's pattern-chooser members. */
struct EditorPresetsTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    static PresetSelectOverlay& browser (Editor& e) { return *e.presetSelectOverlay; }
    static juce::String status (Editor& e) { return e.statusLabel.getText(); }
    // A mode of 0 or more is the chip to replace, -1 adds to the chain, -3 makes the choice the
    // whole chain and -4 gives it to the target section. The preselect is a library index, -2 for
    // the blank entry, or -1 to let the current pattern decide.
    static void showPresetDialog (Editor& e, int mode, int preselect, const juce::String& note) { e.showPresetDialog (mode, preselect, note); }
    /** Asks to delete, then answers the question with its confirm button. */
    static void confirmDelete (Editor& e, int index)
    {
        e.confirmDeleteUserPatternFromBrowser (index, e.askForPreset (Editor::addToChainMode, {}));
        // For an index that cannot be deleted no question need be open, so a missing or hidden
        // overlay means there is nothing to answer.
        if (e.confirmationOverlay != nullptr && e.confirmationOverlay->isVisible())
            e.confirmationOverlay->confirmButton.onClick();
    }
    /** Asks to rename, then answers the prompt with the new texts. */
    static void rename (Editor& e, int index, const juce::String& newName, const juce::String& newCategory)
    {
        // Cleared first, so that a callback left by an earlier rename is not taken for the one
        // this request sets. If it is still empty afterwards, the request was refused and there is
        // no prompt to answer.
        e.chainNameOverlay->onSubmitWithCategory = nullptr;
        e.renameUserPatternFromBrowser (index, e.askForPreset (Editor::addToChainMode, {}));
        if (e.chainNameOverlay->onSubmitWithCategory != nullptr)
            e.chainNameOverlay->onSubmitWithCategory (newName, newCategory);
    }
    static void saveChip (Editor& e, int chip, const juce::String& name, const juce::String& category) { e.saveChipPattern (chip, name, category); }
    /** Applies the choice as a chooser of that mode opened now would. */
    static void apply (Editor& e, int libraryIndex, int mode) { e.applyPresetChoice (libraryIndex, mode, e.askForPreset (mode, {}).target); }
    static juce::Colour statusColour (Editor& e) { return e.statusLabel.findColour (juce::Label::textColourId); }
    static void revert (Editor& e) { e.revertSectionButton(); }
    static void applyRecent (Editor& e, int menuResult) { e.applyRecentPresetChoice (menuResult, e.askForPreset (Editor::addToChainMode, {})); }
    static SongRowComponent& row (Editor& e) { return *e.songRow; }
    static UndoHistory& history (Editor& e) { return e.undoHistory; }
    static PatternUndoSnapshot capture (Editor& e) { return e.captureUndoSnapshot(); }
    static void restartHistory (Editor& e) { e.restartUndoHistory(); }
    // Returned by reference, so a test can set the section that the next choice goes to as well as
    // read it; -1 means none.
    static int& targetSection (Editor& e) { return e.chooserTargetSection; }
    static std::optional<PatternUndoSnapshot>& sectionAdded (Editor& e) { return e.sectionAddedSnapshot; }
    /** What adding a section leaves behind: its undo step and the state right after it. */
    static void recordSectionAdded (Editor& e)
    {
        // The caller changes the song first and then calls this. After the choice that follows,
        // the single step on the stack has to equal the state from before the section was added.
        e.pushUndoStep();
        e.sectionAddedSnapshot = e.captureUndoSnapshot();
    }
};

namespace
{
using Access = EditorPresetsTestAccess;

Vexla::PatternData userPattern (const std::string& name, const std::string& section)
{
    Vexla::PatternData p;
    p.name = name;
    p.section = section;
    // Sixteen steps with hits at indices 4 and 12, so the pattern does not count as blank.
    p.instruments[Vexla::SN] = "....a.......a...";
    return p;
}

// Reads the file again instead of the loaded library, so it shows what an action has really
// written, in file order.
std::vector<std::pair<std::string, std::string>> userFileNames()
{
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& p : Vexla::readUserPatterns())
        names.emplace_back (p.name, p.section);
    return names;
}

/** A processor and editor over the factory library and the given user patterns, with one section
    whose chain holds the given patterns and the chip selected. */
class PatternChooser : public ::testing::Test
{
protected:
    void start (const std::vector<Vexla::PatternData>& userPatterns, const std::vector<Vexla::PatternData>& chain = {}, int chip = 0)
    {
        // The editor refers to the processor, so it has to go first, here and in TearDown.
        editor.reset();
        processor.reset();
        // Removed before the new processor loads its library, so patterns of an earlier start
        // cannot shift the indices. With no user patterns given, the file stays absent.
        Vexla::userPatternsFile().deleteFile();
        if (!userPatterns.empty())
        {
            ASSERT_TRUE (Vexla::writeUserPatterns (userPatterns));
        }
        processor = std::make_unique<VexlaAudioProcessor>();
        processor->editEngine.loadPatternLibrary();
        if (!chain.empty())
        {
            // Edits a copy of the song and hands it back through setProject, the way the tests
            // below change songs too.
            auto song = *processor->editEngine.getSong();
            song.sections.at (0).sequence = chain;
            processor->editEngine.setProject (song);
        }
        {
            // Set before the editor exists, so that it opens on the wanted chip. The inner scope
            // releases the lock before the editor is built.
            const juce::ScopedLock selection (processor->selectionLock);
            processor->selectedSongSlotIndex = chip;
            // No library pattern is selected, which leaves the chooser to find the current pattern
            // from the chip.
            processor->selectedPatternIndex = -1;
        }
        editor = std::make_unique<VexlaAudioProcessorEditor> (vexla::test::returningUser (*processor));
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        Vexla::userPatternsFile().deleteFile();
    }

    // The reference points into the engine's library and ends with the next reload of the library
    // or the next start, so copy what has to outlive either.
    const Vexla::PatternData& libraryPattern (int index) const { return processor->editEngine.library.at ((size_t)index); }

    PresetSelectOverlay& browser() { return Access::browser (*editor); }

    const PresetSelectOverlay::PatternButton* selectedCard()
    {
        auto& b = browser();
        // Null when no card is selected.
        return b.selectedIndex >= 0 ? b.patternButtons[b.selectedIndex] : nullptr;
    }

    int markedCards()
    {
        int marked = 0;
        // Counts over all cards, so a second, stray mark is noticed as well.
        for (auto* card : browser().patternButtons)
            marked += card->isCurrent ? 1 : 0;
        return marked;
    }

    std::deque<int> recent()
    {
        // The list is copied while the lock is held, so comparisons work on a value that no longer
        // changes.
        const juce::ScopedLock selection (processor->selectionLock);
        return processor->recentPresets;
    }

    std::vector<Vexla::PatternData> chain() { return processor->editEngine.getCurrentSectionPatterns(); }

    std::vector<std::string> chainNames()
    {
        std::vector<std::string> names;
        for (const auto& p : chain())
            names.push_back (p.name);
        return names;
    }

    int selectedPatternIndex()
    {
        const juce::ScopedLock selection (processor->selectionLock);
        return processor->selectedPatternIndex;
    }

    // Declared before the editor: members are destroyed in reverse order, so the editor goes first
    // even without the resets.
    std::unique_ptr<VexlaAudioProcessor> processor;
    std::unique_ptr<VexlaAudioProcessorEditor> editor;
};

/** A chain of the given length whose patterns all have hits, named "P1", "P2", ... */
std::vector<Vexla::PatternData> hitChain (int length)
{
    std::vector<Vexla::PatternData> patterns;
    for (int i = 1; i <= length; ++i)
        patterns.push_back (userPattern ("P" + std::to_string (i), "Mine"));
    return patterns;
}

Vexla::PatternData silentPattern (const std::string& name)
{
    // Silences the one instrument line that userPattern fills and keeps the name, so a pattern
    // from here is blank by its steps and not by what it is called.
    auto p = userPattern (name, "Mine");
    p.instruments[Vexla::SN] = "................";
    return p;
}
} // namespace

TEST_F (PatternChooser, FromAChipTheCurrentPatternIsSelectedAndMarkedInAllPatterns)
{
    // The chain is in place before the window opens, which keeps the selected chip inside it.
    start ({});
    // The library can be read only after a start, so the first start serves to copy patterns from
    // and the second builds the editor that is tested.
    auto chain = std::vector<Vexla::PatternData>{libraryPattern (81), libraryPattern (5)};
    chain[1].repeatCount = 12; // clamped before the lookup
    // Blanks around the name must not keep the chip from matching library entry 5.
    chain[1].name = "  " + chain[1].name + " ";
    start ({}, chain, 1);

    Access::showPresetDialog (*editor, 1, -1, {});
    auto& b = browser();
    EXPECT_TRUE (b.isVisible());
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 960, 518));
    // Category -1 stands for all patterns.
    EXPECT_EQ (b.categoryIndex, -1);
    EXPECT_EQ (b.categoryButton.getButtonText(), "All patterns");
    EXPECT_EQ (b.currentLibraryIndex, 5);
    ASSERT_NE (selectedCard(), nullptr);
    EXPECT_EQ (selectedCard()->libraryIndex, 5);
    EXPECT_TRUE (selectedCard()->isCurrent);
    EXPECT_EQ (markedCards(), 1);
    EXPECT_FALSE (b.recentButton.isEnabled()) << "nothing recent";

    {
        const juce::ScopedLock selection (processor->selectionLock);
        processor->selectedPatternIndex = 81;
    }
    Access::showPresetDialog (*editor, 1, -1, "Choose One Pattern");
    EXPECT_EQ (selectedCard()->libraryIndex, 81) << "the selected pattern index wins over the chip";
    EXPECT_EQ (b.headerNote, "Choose One Pattern");

    // The selected pattern index is still 81 here, so this also shows that an explicit preselect
    // wins over the current pattern.
    Access::showPresetDialog (*editor, -4, -2, {});
    EXPECT_EQ (selectedCard()->libraryIndex, -2) << "a preselected blank entry";
}

TEST_F (PatternChooser, AChipMatchingNoLibraryPatternMarksNothingAndSelectsTheFirstCard)
{
    auto stranger = userPattern ("Nobody", "Nowhere");
    start ({}, {stranger});
    Access::showPresetDialog (*editor, 0, -1, {});
    EXPECT_EQ (browser().currentLibraryIndex, -1);
    EXPECT_EQ (markedCards(), 0);
    EXPECT_EQ (browser().selectedIndex, 0);
    // Compared with the first entry of the first category, so the test does not depend on which
    // pattern that is.
    EXPECT_EQ (selectedCard()->libraryIndex, browser().categories.front().entries.front().libraryIndex);

    // A section's blank chip is the blank entry.
    Vexla::PatternData init;
    init.name = "Init";
    init.section = "Basic Patterns";
    start ({}, {init});
    Access::showPresetDialog (*editor, 0, -1, {});
    // The blank entry has no place in the library and goes by the index -2, unlike -1, which means
    // no match.
    EXPECT_EQ (selectedCard()->libraryIndex, -2);
    EXPECT_TRUE (selectedCard()->isCurrent);
}

TEST_F (PatternChooser, EachOpeningRebuildsTheCatalogueAndKeepsASearchOrTheRecentMode)
{
    start ({userPattern ("Groove", "Techno")});
    {
        const juce::ScopedLock selection (processor->selectionLock);
        // 900 lies outside the library and the second 3 is a repeat, so two entries remain:
        // factory pattern 3 and the user pattern at 204.
        processor->recentPresets = {3, 900, 3, 204};
    }
    Access::showPresetDialog (*editor, -1, -1, {});
    auto& b = browser();
    ASSERT_EQ (b.recentEntries.size(), 2u);
    EXPECT_TRUE (b.recentButton.isEnabled());
    // The last category is named User although the pattern's own section is Techno.
    EXPECT_EQ (b.categories.back().name, "User");

    b.recentButton.triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the mode can
    // change.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (b.recentMode);
    b.setVisible (false);
    Access::showPresetDialog (*editor, -1, -1, {});
    EXPECT_TRUE (b.recentMode) << "reopened in recent mode while the list has entries";

    // A search ends the recent mode, and its text has to survive the next opening. The true sends
    // the change notification, so the browser reacts as it does to typing.
    b.searchBox.setText ("chicago", true);
    ASSERT_TRUE (Vexla::writeUserPatterns ({userPattern ("Groove", "Techno"), userPattern ("Chicago Mine", "House")}));
    // The file was written behind the engine's back, so the library has to be reloaded before the
    // browser can find the new pattern.
    processor->editEngine.loadPatternLibrary();
    Access::showPresetDialog (*editor, -1, -1, {});
    EXPECT_FALSE (b.recentMode);
    EXPECT_EQ (b.searchBox.getText(), "chicago");
    EXPECT_EQ (b.visibleEntries.size(), 2u) << "the new user pattern is found at once";
}

TEST_F (PatternChooser, DeletingRemovesOnlyTheChosenPatternAndMovesIndices)
{
    // These load as 204, 205 and 206 in file order, so deleting 205 moves Kept from 206 to 205.
    start ({userPattern ("Other", "Techno"), userPattern ("Groove", "House"), userPattern ("Kept", "Techno")});
    {
        const juce::ScopedLock selection (processor->selectionLock);
        processor->recentPresets = {206, 3};
        processor->selectedPatternIndex = 206;
    }
    Access::showPresetDialog (*editor, -1, -1, {});

    Access::confirmDelete (*editor, 205);
    EXPECT_EQ (userFileNames(), (std::vector<std::pair<std::string, std::string>>{{"Other", "Techno"}, {"Kept", "Techno"}}));
    // 204 factory patterns and the two user patterns that are left.
    EXPECT_EQ (processor->editEngine.library.size(), 206u);
    EXPECT_EQ (Access::status (*editor), "Status: User pattern deleted - Groove");
    // The whole list is emptied, even the 3, a factory index that has not moved.
    EXPECT_TRUE (recent().empty());
    EXPECT_FALSE (browser().recentButton.isEnabled());
    EXPECT_TRUE (browser().isVisible());
    EXPECT_EQ (browser().categoryButton.getButtonText(), "House") << "the deleted pattern's category is shown";
    {
        const juce::ScopedLock selection (processor->selectionLock);
        EXPECT_EQ (processor->selectedPatternIndex, -1) << "its library index has moved";
    }
}

TEST_F (PatternChooser, NamesDifferingOnlyInCaseAreOneNameAndDeleteAndRenameTouchOnlyTheChosenPattern)
{
    using Names = std::vector<std::pair<std::string, std::string>>;
    struct Case
    {
        const char* what;
        std::vector<Vexla::PatternData> before;
        std::function<void (VexlaAudioProcessorEditor&)> act;
        Names after;
    };
    // Files written before the rule may already hold two patterns whose names differ in case.
    const auto groove = userPattern ("Groove", "User"), lower = userPattern ("groove ", "User"), other = userPattern ("Other", "User");
    // The patterns in "before" load from 204 up, so 205 is the second. Saving matches name and
    // category without regard to case or outer blanks; the new pattern takes the place of the
    // first match and the other matches go, so {Groove, Other, groove} saved as GROOVE gives
    // {GROOVE, Other}. Deleting and renaming act on the chosen twin alone, and a rename onto a
    // taken name removes the pattern that held it.
    const Case cases[] = {
        {"saving in other case replaces", {groove, other}, [] (auto& e)
         { Access::saveChip (e, 0, "groove", "user"); },
         {{"groove", "user"}, {"Other", "User"}}},
        {"saving replaces every case", {groove, other, lower}, [] (auto& e)
         { Access::saveChip (e, 0, "GROOVE", "User"); },
         {{"GROOVE", "User"}, {"Other", "User"}}},
        {"deleting the second", {groove, lower}, [] (auto& e)
         { Access::confirmDelete (e, 205); },
         {{"Groove", "User"}}},
        {"deleting the first", {groove, lower}, [] (auto& e)
         { Access::confirmDelete (e, 204); },
         {{"groove ", "User"}}},
        {"renaming the second", {groove, lower}, [] (auto& e)
         { Access::rename (e, 205, "Swing", "User"); },
         {{"Groove", "User"}, {"Swing", "User"}}},
        {"renaming the first", {groove, lower}, [] (auto& e)
         { Access::rename (e, 204, "Swing", "User"); },
         {{"Swing", "User"}, {"groove ", "User"}}},
        {"renaming onto another name in other case", {groove, other}, [] (auto& e)
         { Access::rename (e, 205, "GROOVE", "user"); },
         {{"GROOVE", "user"}}},
    };
    for (const auto& c : cases)
    {
        // Each case starts afresh with one chip, whose pattern is the one that saveChip writes.
        start (c.before, {userPattern ("Chip", "Mine")});
        c.act (*editor);
        EXPECT_EQ (userFileNames(), c.after) << c.what;
        EXPECT_TRUE (Access::status (*editor).contains ("User pattern")) << c.what;
        EXPECT_FALSE (Access::status (*editor).contains ("Could not")) << c.what << ": " << Access::status (*editor);
    }
}

// A host may restore a state from a thread of its own while the user saves, renames and deletes
// user patterns, each of which replaces the library that the restore copies the selected pattern
// from (run under ThreadSanitizer by scripts/tsan.sh).
TEST_F (PatternChooser, HostRestoresWhileTheEditorEditsUserPatterns)
{
    start ({userPattern ("Groove", "Techno")}, {userPattern ("Chip", "Mine")});
    juce::MemoryBlock state;
    // The state selects index 205, the entry that the loop below adds and removes, so the restore
    // reads just where the library changes.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<VexlaState selectedPatternIndex=\"205\"/>"), state);

    // Both are shared between the two threads, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<int> restores{0};
    std::thread host ([&]
                      {
                          // Runs until told to stop, so that restores go on throughout the edits
                          // instead of ending before them.
                          while (!done.load())
                          {
                              processor->setStateInformation (state.getData(), (int)state.getSize());
                              ++restores;
                          } });
    // Each round ends where it began: "Saved" is appended as 205, renamed in its place and deleted
    // again. The next round can therefore use 205 once more, and the file ends with Groove alone.
    for (int i = 0; i < 20; ++i)
    {
        Access::saveChip (*editor, 0, "Saved", "Techno");
        Access::rename (*editor, 205, "Renamed", "Techno");
        Access::confirmDelete (*editor, 205);
    }
    done.store (true);
    // Joined before the results are read and before TearDown destroys the processor that the
    // thread uses.
    host.join();

    // Shows that the host thread really ran; without a restore the test would prove nothing about
    // the two together.
    EXPECT_GT (restores.load(), 0);
    EXPECT_EQ (userFileNames(), (std::vector<std::pair<std::string, std::string>>{{"Groove", "Techno"}}));
}

TEST_F (PatternChooser, RenamingOntoAnotherPatternsNameLeavesOneAtTheRenamedOnesPlace)
{
    start ({userPattern ("A", "Mine"), userPattern ("B", "Mine"), userPattern ("C", "Mine")});
    {
        const juce::ScopedLock selection (processor->selectionLock);
        processor->recentPresets = {204};
        processor->selectedPatternIndex = 3;
    }
    // C, at 206, takes the name of A, at 204, which is the same name once case and outer blanks
    // are ignored. A goes, B moves down to 204 and the renamed pattern lands at 205. The name is
    // stored without its trailing blank.
    Access::rename (*editor, 206, "a ", "MINE");
    EXPECT_EQ (userFileNames(), (std::vector<std::pair<std::string, std::string>>{{"B", "Mine"}, {"a", "MINE"}}));
    EXPECT_EQ (Access::status (*editor), "Status: User pattern renamed - a");
    // The remembered 204 meant A and would now point at B, so the list is emptied.
    EXPECT_TRUE (recent().empty());
    EXPECT_FALSE (browser().recentButton.isEnabled());
    ASSERT_TRUE (browser().isVisible());
    EXPECT_EQ (browser().currentLibraryIndex, 205);
    EXPECT_EQ (selectedCard()->libraryIndex, 205);
    EXPECT_EQ (browser().categoryButton.getButtonText(), "MINE");
    {
        const juce::ScopedLock selection (processor->selectionLock);
        EXPECT_EQ (processor->selectedPatternIndex, 3) << "a factory selection keeps its index";
    }
}

TEST_F (PatternChooser, AnUnreadableUserFileMakesDeleteAndRenameFailAndKeepsItsBytes)
{
    start ({userPattern ("Groove", "Techno")});
    {
        const juce::ScopedLock selection (processor->selectionLock);
        processor->recentPresets = {204};
    }
    // Cut off before its closing brackets, so it does not parse as JSON.
    const juce::String broken ("[{\"name\": \"Groove\", \"section\": \"Techno\"");
    ASSERT_TRUE (Vexla::userPatternsFile().replaceWithText (broken));

    // The loaded library still holds Groove at 204, so both requests get as far as the file and
    // fail there.
    Access::confirmDelete (*editor, 204);
    EXPECT_EQ (Access::status (*editor), "Status: Could not delete user pattern");
    Access::rename (*editor, 204, "Better", "Techno");
    EXPECT_EQ (Access::status (*editor), "Status: Could not rename user pattern");

    // The failure has to come before any write: saving over the file would lose the content that
    // could not be read.
    EXPECT_EQ (Vexla::userPatternsFile().loadFileAsString(), broken);
    // Library and recent list stay as they were together, since an index is only good for the
    // library it was taken from.
    EXPECT_EQ (processor->editEngine.library.size(), 205u);
    EXPECT_EQ (recent(), std::deque<int> ({204}));
}

TEST_F (PatternChooser, DeleteAndRenameIgnoreEverythingButAUserPatternAndCompleteTexts)
{
    start ({userPattern ("Groove", "Techno")});
    // Here -2 is the blank entry, -1 no pattern, 3 a factory pattern and 205 one past the end, as
    // Groove at 204 is the only user pattern. These are ignored without a status text.
    for (const auto index : {-2, -1, 3, 205})
        Access::confirmDelete (*editor, index);
    EXPECT_TRUE (Access::status (*editor).isEmpty());

    for (const auto index : {-2, -1, 3, 205})
        Access::rename (*editor, index, "Other", "Techno");
    EXPECT_TRUE (Access::status (*editor).isEmpty());

    // A name of blanks is empty once trimmed. Unlike the indices above, this is reported as a
    // failure.
    Access::rename (*editor, 204, " ", "Techno");
    EXPECT_EQ (Access::status (*editor), "Status: Could not rename user pattern");
    EXPECT_EQ (userFileNames(), (std::vector<std::pair<std::string, std::string>>{{"Groove", "Techno"}}));

    // Gone from the file since the library was read: neither action touches another pattern.
    ASSERT_TRUE (Vexla::writeUserPatterns ({userPattern ("Else", "Techno")}));
    // Index 204 still means Groove in the loaded library, while the first entry of the file is now
    // Else. Going by position would change the wrong pattern, so the chosen one has to be found in
    // the file by what it is.
    Access::rename (*editor, 204, "Other", "Techno");
    EXPECT_EQ (Access::status (*editor), "Status: Could not rename user pattern");
    Access::confirmDelete (*editor, 204);
    EXPECT_EQ (Access::status (*editor), "Status: Could not delete user pattern");
    EXPECT_EQ (userFileNames(), (std::vector<std::pair<std::string, std::string>>{{"Else", "Techno"}}));
}

TEST_F (PatternChooser, AddingFillsABlankSelectedChipOtherwiseAppendsUpToSixteen)
{
    struct Case
    {
        const char* what;
        std::vector<Vexla::PatternData> chain;
        int selectedChip;
        size_t expectedLength;
        int landsOn; // -1: refused
    };
    // Sixteen chips are the limit; with the last one blank, filling must still work where
    // appending could not.
    auto fullWithBlankInit = hitChain (16);
    fullWithBlankInit[15] = Vexla::PatternData{};
    fullWithBlankInit[15].name = "Init";
    fullWithBlankInit[15].section = "Basic Patterns";
    auto withSilentChip = hitChain (2);
    withSilentChip[0] = silentPattern ("Whatever Its Name");

    const Case cases[] = {
        {"a silent chip of any name is filled", withSilentChip, 0, 2, 0},
        {"a blank chip is filled in a full chain", fullWithBlankInit, 15, 16, 15},
        {"a chip with hits keeps its place", hitChain (2), 0, 3, 2},
        {"a full chain refuses", hitChain (16), 3, 16, -1},
    };
    for (const auto& c : cases)
    {
        start ({}, c.chain, c.selectedChip);
        // Fetched after start, because the reference points into the processor that start has just
        // built.
        const auto& chosen = libraryPattern (7);
        // Mode -1 adds: it fills the selected chip if that is blank and appends otherwise.
        Access::apply (*editor, 7, -1);

        const auto after = chain();
        ASSERT_EQ (after.size(), c.expectedLength) << c.what;
        if (c.landsOn < 0)
        {
            EXPECT_EQ (Access::status (*editor), "Status: Section pattern limit reached") << c.what;
            EXPECT_EQ (Access::statusColour (*editor), trovik::theme::readablePeach()) << c.what;
            EXPECT_TRUE (recent().empty()) << c.what;
            EXPECT_EQ (selectedPatternIndex(), -1) << c.what;
            // The checks below use landsOn as an index, which a refusal does not have.
            continue;
        }
        EXPECT_EQ (after[(size_t)c.landsOn].name, chosen.name) << c.what;
        for (size_t i = 0; i < after.size(); ++i)
        {
            // Besides asking the other chips to be unchanged, this keeps the index inside c.chain:
            // an appended chip lies one past its end.
            if ((int)i != c.landsOn)
            {
                EXPECT_EQ (after[i].name, c.chain[i].name) << c.what << ", chip " << i;
            }
        }
        EXPECT_EQ (recent(), std::deque<int> ({7})) << c.what;
        EXPECT_EQ (selectedPatternIndex(), 7) << c.what;
    }
}

TEST_F (PatternChooser, TheBrowsersChoiceIsAppliedByTheModeItWasOpenedWithAndTheRecentPopupAdds)
{
    start ({}, hitChain (3), 1);
    // A hover mark is set so that opening the browser has something to clear; -99 is the value for
    // no mark.
    Access::row (*editor).setHoverIndex (2);
    Access::showPresetDialog (*editor, 1, 7, {});
    EXPECT_EQ (Access::row (*editor).getHoverIndex(), -99) << "no hover mark under the browser";
    // Set again while the browser is open, to show that making a choice clears the mark too.
    Access::row (*editor).setHoverIndex (2);
    browser().chooseSelectedPattern();
    EXPECT_FALSE (browser().isVisible());
    EXPECT_EQ (Access::row (*editor).getHoverIndex(), -99);
    EXPECT_EQ (chainNames(), std::vector<std::string> ({"P1", libraryPattern (7).name, "P3"}));

    // Chip 1 now holds pattern 7, which has hits, so adding goes to the end of the chain instead
    // of filling that chip.
    Access::showPresetDialog (*editor, -1, 9, {});
    browser().chooseSelectedPattern();
    EXPECT_EQ (chainNames().size(), 4u);
    EXPECT_EQ (chainNames().back(), libraryPattern (9).name);
    EXPECT_EQ (recent(), std::deque<int> ({9, 7}));

    // A menu result is the list position plus one, and 0 means that the menu was dismissed. With
    // two recent entries, 3 and -1 match nothing.
    for (const auto ignored : {0, 3, -1})
        Access::applyRecent (*editor, ignored);
    EXPECT_EQ (chainNames().size(), 4u);
    // Result 2 is the second entry of {9, 7}, so pattern 7 is added and moves to the front of the
    // list.
    Access::applyRecent (*editor, 2);
    EXPECT_EQ (chainNames().size(), 5u);
    EXPECT_EQ (chainNames().back(), libraryPattern (7).name);
    EXPECT_EQ (recent(), std::deque<int> ({7, 9}));
}

TEST_F (PatternChooser, TheRecentListHoldsEachAppliedPatternOnceMostRecentFirstAndAtMostTen)
{
    start ({}, hitChain (2));
    // The second 3 moves the existing entry to the front instead of adding another, which gives
    // {3, 7} and not {3, 7, 3}.
    for (const auto index : {3, 7, 3})
        Access::apply (*editor, index, 1);
    EXPECT_EQ (recent(), std::deque<int> ({3, 7}));
    EXPECT_EQ (chainNames()[1], libraryPattern (3).name);

    // Choices that change nothing leave the list alone.
    Access::apply (*editor, 11, 2);                                         // no such chip
    Access::apply (*editor, (int)processor->editEngine.library.size(), -1); // no such pattern
    Access::apply (*editor, -1, -1);
    Access::apply (*editor, -2, 0); // the blank entry is never remembered
    EXPECT_EQ (recent(), std::deque<int> ({3, 7}));
    // The blank entry was applied to chip 0 even though the list does not remember it.
    EXPECT_TRUE (isBlankInitPattern (chain()[0]));

    // Nine new entries, 10 to 18, on top of {3, 7} would make eleven, one more than the list
    // holds.
    for (int index = 10; index < 19; ++index)
        Access::apply (*editor, index, -3);
    const auto list = recent();
    ASSERT_EQ (list.size(), 10u);
    EXPECT_EQ (list.front(), 18);
    EXPECT_EQ (list.back(), 3) << "the oldest, 7, was dropped";
    EXPECT_EQ (chainNames(), std::vector<std::string> ({libraryPattern (18).name})) << "-3 makes it the whole chain";
    EXPECT_EQ (selectedPatternIndex(), 18);
}

TEST_F (PatternChooser, TheBlankEntryFromTheAddSlotStartsASongOfOneInitSection)
{
    start ({}, hitChain (3), 2);
    // The song is made to differ from a new one in its section count, speed, active section and
    // playback mode, so that the reset and the later revert can both be seen in each of them.
    auto song = *processor->editEngine.getSong();
    song.sections.push_back (song.sections[0]);
    song.sections[1].name = "Chorus";
    song.sections[1].speed = 4;
    song.activeSectionIndex = 1;
    song.sectionPlaybackMode = SongMode::advanceSectionsMode;
    processor->editEngine.setProject (song);
    {
        const juce::ScopedLock selection (processor->selectionLock);
        processor->recentPresets = {3};
        processor->selectedPatternIndex = 3;
    }

    // Chosen in the browser that the song row's add slot opens.
    Access::row (*editor).onAddPattern();
    ASSERT_TRUE (browser().isVisible());
    // Calls the browser's callback directly with -2, the blank entry.
    browser().onPatternChosen (-2);
    // A copy of the song, so the values checked here do not change with later edits.
    const auto now = *processor->editEngine.getSong();
    ASSERT_EQ (now.sections.size(), 1u);
    EXPECT_EQ (now.sections[0].name, "Section 1");
    // The speed of a new section, not the 4 that the second section had.
    EXPECT_EQ (now.sections[0].speed, 2);
    EXPECT_EQ (now.sectionPlaybackMode, SongMode::loopSectionMode);
    ASSERT_EQ (now.sections[0].sequence.size(), 1u);
    EXPECT_TRUE (isBlankInitPattern (now.sections[0].sequence[0]));
    // The song row has to follow the new song; a selected chip left at 2 would lie outside a chain
    // of one.
    EXPECT_EQ (Access::row (*editor).getChainLength(), 1);
    EXPECT_EQ (Access::row (*editor).getSelectedChip(), 0);
    {
        const juce::ScopedLock selection (processor->selectionLock);
        EXPECT_EQ (processor->selectedPatternIndex, -1);
        EXPECT_EQ (processor->selectedSongSlotIndex, 0);
        EXPECT_EQ (processor->selectedSection, "Section 1");
        // The blank entry is not remembered, and the list is not emptied either, since no library
        // index has moved.
        EXPECT_EQ (processor->recentPresets, std::deque<int> ({3}));
        // The choice leaves an edit pending, which the revert below has to clear.
        EXPECT_TRUE (processor->patternBufferDirty);
    }

    Access::revert (*editor);
    // The revert has to restore the entire project, including the section that was removed and the
    // playback mode, and not just the chain of one section.
    const auto reverted = *processor->editEngine.getSong();
    ASSERT_EQ (reverted.sections.size(), 2u);
    EXPECT_EQ (reverted.sections[1].name, "Chorus");
    EXPECT_EQ (reverted.sections[1].speed, 4);
    EXPECT_EQ (reverted.activeSectionIndex, 1);
    EXPECT_EQ (reverted.sectionPlaybackMode, SongMode::advanceSectionsMode);
    // The active section, 1, began as a copy of section 0, hence the same three names.
    EXPECT_EQ (chainNames(), std::vector<std::string> ({"P1", "P2", "P3"}));
    {
        const juce::ScopedLock selection (processor->selectionLock);
        EXPECT_FALSE (processor->patternBufferDirty);
    }
}

TEST_F (PatternChooser, ChoosingANewSectionsPatternJoinsTheStepThatAddedTheSection)
{
    start ({}, hitChain (1));
    // Empties the history, so that the step counts below cover this test alone.
    Access::restartHistory (*editor);
    const auto beforeAdding = Access::capture (*editor);

    auto song = *processor->editEngine.getSong();
    song.sections.push_back (song.sections[0]);
    song.activeSectionIndex = 1;
    processor->editEngine.setProject (song);
    // Comes after setProject, because the snapshot it keeps has to show the song with the added
    // section.
    Access::recordSectionAdded (*editor);
    ASSERT_EQ (Access::history (*editor).undoStack.size(), 1u);

    // A choice that applies nothing keeps the target and the step for the next one.
    Access::targetSection (*editor) = 1;
    // 99999 is beyond the end of the library, so there is nothing to apply.
    Access::apply (*editor, 99999, -4);
    EXPECT_EQ (Access::targetSection (*editor), 1);
    EXPECT_TRUE (Access::sectionAdded (*editor).has_value());

    // Mode -4 goes to the target section, where it replaces the P1 that was copied from section 0;
    // section 0 keeps its own.
    Access::apply (*editor, 5, -4);
    const auto now = *processor->editEngine.getSong();
    ASSERT_EQ (now.sections.size(), 2u);
    ASSERT_EQ (now.sections[1].sequence.size(), 1u);
    EXPECT_EQ (now.sections[1].sequence[0].name, libraryPattern (5).name);
    EXPECT_EQ (now.sections[0].sequence[0].name, "P1");
    // A choice that succeeds uses up the target and the snapshot, so a later one cannot join the
    // same undo step.
    EXPECT_EQ (Access::targetSection (*editor), -1);
    EXPECT_FALSE (Access::sectionAdded (*editor).has_value());
    EXPECT_EQ (recent(), std::deque<int> ({5}));
    EXPECT_EQ (selectedPatternIndex(), 5);

    const auto& history = Access::history (*editor);
    ASSERT_EQ (history.undoStack.size(), 1u) << "adding and choosing are one step";
    // One undo therefore leads back to before the section was added. A separate step for the
    // choice would first stop at a section holding the copied P1.
    EXPECT_TRUE (snapshotsEqual (history.undoStack.back(), beforeAdding));

    // A target section that is gone changes nothing.
    Access::targetSection (*editor) = 2;
    // With two sections the last index is 1, so the target 2 names none.
    Access::apply (*editor, 6, -4);
    EXPECT_EQ (processor->editEngine.getSong()->sections.size(), 2u);
    EXPECT_EQ (recent(), std::deque<int> ({5}));
}

/** Renders the open browser into PNGs for a person to look at, when VEXLA_BROWSER_PNG_DIR names a folder. */
TEST_F (PatternChooser, WritesTheBrowserInTheDefaultAndALightTheme)
{
    // An unset variable gives the empty default, so ordinary runs skip here and write no pictures.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VEXLA_BROWSER_PNG_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "set VEXLA_BROWSER_PNG_DIR to render";

    for (const auto* mode : {"dark", "light"})
    {
        // Stored before start, so that the setting is in place when the editor is built.
        trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", mode);
        auto thirtyTwo = userPattern ("Long Roll With A Rather Long Name For The Card", "Techno");
        // Thirty-two steps instead of sixteen, together with the long name, show how a crowded
        // card is laid out.
        thirtyTwo.instruments[Vexla::BD] = "a..x..g.a..x..g.a..x..g.a..x..g.";
        thirtyTwo.instruments[Vexla::CH] = "gxgxgxgxgxgxgxgxgxgxgxgxgxgxgxgx";
        start ({thirtyTwo, userPattern ("Snare Only", "User")});
        editor->setSize (960, 518);
        {
            const juce::ScopedLock selection (processor->selectionLock);
            // The first user pattern; a list with a valid entry makes the recent button enabled in
            // the picture.
            processor->recentPresets = {204};
        }
        Access::showPresetDialog (*editor, -1, -1, "Choose One Pattern");
        browser().moveSelection (1);

        // A negative category keeps what the opening shows. 19 is a position in the category list,
        // so it holds only while the order of the categories stays the same.
        for (const auto& [name, category] : {std::pair{"all", -1}, {"techno", 19}})
        {
            if (category >= 0)
                browser().setCategory (category);
            const auto file = juce::File (folder).getChildFile (juce::String ("browser-") + name + "-" + mode + ".png");
            // A juce::FileOutputStream appends to an existing file, so a picture from an earlier
            // run has to be deleted first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), out);
        }
    }
}
