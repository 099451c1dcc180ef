#include "editor/VexlaAudioProcessorEditor.h"
#include "support/ReturningUser.h"
#include "editor/ConfirmationOverlay.h"

#include "engine/PatternLibrary.h"
#include "trovik/ui/SettingsStore.h"

#include <gtest/gtest.h>

/** Reaches the editor's pattern-chooser members. */
struct EditorPresetsTestAccess
{
    using Editor = VexlaAudioProcessorEditor;

    static PresetSelectOverlay& browser (Editor& e) { return *e.presetSelectOverlay; }
    static juce::String status (Editor& e) { return e.statusLabel.getText(); }
    static void showPresetDialog (Editor& e, int mode, int preselect, const juce::String& note) { e.showPresetDialog (mode, preselect, note); }
    /** Asks to delete, then answers the question with its confirm button. */
    static void confirmDelete (Editor& e, int index)
    {
        e.confirmDeleteUserPatternFromBrowser (index, -1, {});
        if (e.confirmationOverlay != nullptr && e.confirmationOverlay->isVisible())
            e.confirmationOverlay->confirmButton.onClick();
    }
    static void rename (Editor& e, const juce::String& oldName, const juce::String& oldCategory, const juce::String& newName, const juce::String& newCategory)
    {
        e.renameUserPattern (oldName, oldCategory, newName, newCategory, -1, {});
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
    p.instruments[Vexla::SN] = "....a.......a...";
    return p;
}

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
        editor.reset();
        processor.reset();
        Vexla::userPatternsFile().deleteFile();
        if (!userPatterns.empty())
        {
            ASSERT_TRUE (Vexla::writeUserPatterns (userPatterns));
        }
        processor = std::make_unique<VexlaAudioProcessor>();
        processor->editEngine.loadPatternLibrary();
        if (!chain.empty())
        {
            auto song = *processor->editEngine.getSong();
            song.sections.at (0).sequence = chain;
            processor->editEngine.setProject (song);
        }
        {
            const juce::ScopedLock selection (processor->selectionLock);
            processor->selectedSongSlotIndex = chip;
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

    const Vexla::PatternData& libraryPattern (int index) const { return processor->editEngine.library.at ((size_t)index); }

    PresetSelectOverlay& browser() { return Access::browser (*editor); }

    const PresetSelectOverlay::PatternButton* selectedCard()
    {
        auto& b = browser();
        return b.selectedIndex >= 0 ? b.patternButtons[b.selectedIndex] : nullptr;
    }

    int markedCards()
    {
        int marked = 0;
        for (auto* card : browser().patternButtons)
            marked += card->isCurrent ? 1 : 0;
        return marked;
    }

    std::deque<int> recent()
    {
        const juce::ScopedLock selection (processor->selectionLock);
        return processor->recentPresets;
    }

    std::unique_ptr<VexlaAudioProcessor> processor;
    std::unique_ptr<VexlaAudioProcessorEditor> editor;
};
} // namespace

TEST_F (PatternChooser, FromAChipTheCurrentPatternIsSelectedAndMarkedInAllPatterns)
{
    start ({}, {}, 1);
    auto chain = std::vector<Vexla::PatternData>{libraryPattern (81), libraryPattern (5)};
    chain[1].repeatCount = 12; // clamped before the lookup
    chain[1].name = "  " + chain[1].name + " ";
    auto song = *processor->editEngine.getSong();
    song.sections.at (0).sequence = chain;
    processor->editEngine.setProject (song);

    Access::showPresetDialog (*editor, 1, -1, {});
    auto& b = browser();
    EXPECT_TRUE (b.isVisible());
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 960, 518));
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
    EXPECT_EQ (selectedCard()->libraryIndex, browser().categories.front().entries.front().libraryIndex);

    // A section's blank chip is the blank entry.
    Vexla::PatternData init;
    init.name = "Init";
    init.section = "Basic Patterns";
    start ({}, {init});
    Access::showPresetDialog (*editor, 0, -1, {});
    EXPECT_EQ (selectedCard()->libraryIndex, -2);
    EXPECT_TRUE (selectedCard()->isCurrent);
}

TEST_F (PatternChooser, EachOpeningRebuildsTheCatalogueAndKeepsASearchOrTheRecentMode)
{
    start ({userPattern ("Groove", "Techno")});
    {
        const juce::ScopedLock selection (processor->selectionLock);
        processor->recentPresets = {3, 900, 3, 204};
    }
    Access::showPresetDialog (*editor, -1, -1, {});
    auto& b = browser();
    ASSERT_EQ (b.recentEntries.size(), 2u);
    EXPECT_TRUE (b.recentButton.isEnabled());
    EXPECT_EQ (b.categories.back().name, "User");

    b.recentButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (b.recentMode);
    b.setVisible (false);
    Access::showPresetDialog (*editor, -1, -1, {});
    EXPECT_TRUE (b.recentMode) << "reopened in recent mode while the list has entries";

    b.searchBox.setText ("chicago", true);
    ASSERT_TRUE (Vexla::writeUserPatterns ({userPattern ("Groove", "Techno"), userPattern ("Chicago Mine", "House")}));
    processor->editEngine.loadPatternLibrary();
    Access::showPresetDialog (*editor, -1, -1, {});
    EXPECT_FALSE (b.recentMode);
    EXPECT_EQ (b.searchBox.getText(), "chicago");
    EXPECT_EQ (b.visibleEntries.size(), 2u) << "the new user pattern is found at once";
}

TEST_F (PatternChooser, DeletingRemovesEveryUserPatternOfThatNameAndCategoryIgnoringCase)
{
    start ({userPattern ("Groove", "techno"), userPattern ("groove ", "Techno"), userPattern ("Other", "Techno"), userPattern ("Groove", "House")});
    {
        const juce::ScopedLock selection (processor->selectionLock);
        processor->recentPresets = {206, 3};
        processor->selectedPatternIndex = 207;
    }
    Access::showPresetDialog (*editor, -1, -1, {});

    Access::confirmDelete (*editor, 204);
    EXPECT_EQ (userFileNames(), (std::vector<std::pair<std::string, std::string>>{{"Other", "Techno"}, {"Groove", "House"}}));
    EXPECT_EQ (processor->editEngine.library.size(), 206u);
    EXPECT_EQ (Access::status (*editor), "Status: User pattern deleted - Groove");
    EXPECT_TRUE (recent().empty());
    EXPECT_FALSE (browser().recentButton.isEnabled());
    EXPECT_TRUE (browser().isVisible());
    {
        const juce::ScopedLock selection (processor->selectionLock);
        EXPECT_EQ (processor->selectedPatternIndex, -1) << "its library index has moved";
    }

    Access::confirmDelete (*editor, 205);
    EXPECT_EQ (userFileNames(), (std::vector<std::pair<std::string, std::string>>{{"Other", "Techno"}}));
    EXPECT_EQ (browser().categoryButton.getButtonText(), "House") << "the deleted pattern's category is shown";
}

TEST_F (PatternChooser, RenamingOntoAnotherPatternsNameLeavesOneAtTheRenamedOnesPlace)
{
    start ({userPattern ("A", "Mine"), userPattern ("B", "Mine"), userPattern ("C", "Mine")});
    {
        const juce::ScopedLock selection (processor->selectionLock);
        processor->recentPresets = {204};
        processor->selectedPatternIndex = 3;
    }
    Access::rename (*editor, " C", "Mine ", "a ", "MINE");
    EXPECT_EQ (userFileNames(), (std::vector<std::pair<std::string, std::string>>{{"B", "Mine"}, {"a", "MINE"}}));
    EXPECT_EQ (Access::status (*editor), "Status: User pattern renamed - a");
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
    const juce::String broken ("[{\"name\": \"Groove\", \"section\": \"Techno\"");
    ASSERT_TRUE (Vexla::userPatternsFile().replaceWithText (broken));

    Access::confirmDelete (*editor, 204);
    EXPECT_EQ (Access::status (*editor), "Status: Could not delete user pattern");
    Access::rename (*editor, "Groove", "Techno", "Better", "Techno");
    EXPECT_EQ (Access::status (*editor), "Status: Could not rename user pattern");

    EXPECT_EQ (Vexla::userPatternsFile().loadFileAsString(), broken);
    EXPECT_EQ (processor->editEngine.library.size(), 205u);
    EXPECT_EQ (recent(), std::deque<int> ({204}));
}

TEST_F (PatternChooser, DeleteAndRenameIgnoreEverythingButAUserPatternAndCompleteTexts)
{
    start ({userPattern ("Groove", "Techno")});
    for (const auto index : {-2, -1, 3, 205})
        Access::confirmDelete (*editor, index);
    EXPECT_TRUE (Access::status (*editor).isEmpty());

    for (const auto& [from, to] : {std::pair{"Groove", " "}, {"Missing", "Other"}})
    {
        Access::rename (*editor, from, "Techno", to, "Techno");
        EXPECT_EQ (Access::status (*editor), "Status: Could not rename user pattern") << from;
    }
    EXPECT_EQ (userFileNames(), (std::vector<std::pair<std::string, std::string>>{{"Groove", "Techno"}}));
}

/** Renders the open browser into PNGs for a person to look at, when VEXLA_BROWSER_PNG_DIR names a folder. */
TEST_F (PatternChooser, WritesTheBrowserInTheDefaultAndALightTheme)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VEXLA_BROWSER_PNG_DIR", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "set VEXLA_BROWSER_PNG_DIR to render";

    for (const auto* mode : {"dark", "light"})
    {
        trovik::SettingsStore ("TROVIK/Vexla").setProperty ("ui", "themeMode", mode);
        auto thirtyTwo = userPattern ("Long Roll With A Rather Long Name For The Card", "Techno");
        thirtyTwo.instruments[Vexla::BD] = "a..x..g.a..x..g.a..x..g.a..x..g.";
        thirtyTwo.instruments[Vexla::CH] = "gxgxgxgxgxgxgxgxgxgxgxgxgxgxgxgx";
        start ({thirtyTwo, userPattern ("Snare Only", "User")});
        editor->setSize (960, 518);
        {
            const juce::ScopedLock selection (processor->selectionLock);
            processor->recentPresets = {204};
        }
        Access::showPresetDialog (*editor, -1, -1, "Choose One Pattern");
        browser().moveSelection (1);

        for (const auto& [name, category] : {std::pair{"all", -1}, {"techno", 19}})
        {
            if (category >= 0)
                browser().setCategory (category);
            const auto file = juce::File (folder).getChildFile (juce::String ("browser-") + name + "-" + mode + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), out);
        }
    }
}
