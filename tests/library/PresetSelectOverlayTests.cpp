/*
 * Drives the preset browser overlay without a window, by calling its handlers directly and reading
 * its state afterwards. The fixture loads the library with one user pattern, fills the categories
 * and then builds the cards; from there each key, click, search or menu result changes the filter
 * or the selection, and a choice ends up in the chosen list. The selection is held both as a card
 * position and as a library index, and the tests check that the two agree. Text changes and
 * triggered clicks arrive through the message loop, so it has to run before their effect can be
 * checked.
 */
#include "library/PresetSelectOverlay.h"

#include "engine/PatternEngine.h"
#include "engine/PatternLibrary.h"
#include "library/PresetCatalogue.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

namespace
{
namespace theme = trovik::theme;

// The press and the current position are the same point at the same time and the drag flag is
// false, so the event counts as a plain click. The click count tells a double-click from a single
// one.
juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, int clicks = 1)
{
    const juce::Point<float> position (20.0f, 10.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, clicks, false);
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

/** A browser over the factory library and one user pattern "Groove" in "Techno", at the editor's size. */
class PresetBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Vexla::PatternData groove;
        groove.name = "Groove";
        groove.section = "Techno";
        groove.instruments[Vexla::BD] = "a...a...a...a...";
        // A fatal failure here makes the test framework skip the test body, so no test runs with a
        // library that lacks "Groove".
        ASSERT_TRUE (Vexla::writeUserPatterns ({groove}));
        engine.loadPatternLibrary();

        overlay.categories = PresetCatalogue::buildCategories (engine.library, engine.userPatternIndices);
        overlay.onPatternChosen = [this] (int index)
        { chosen.push_back (index); };
        // The card width and the scroll positions expected below depend on this size.
        overlay.setBounds (0, 0, 960, 518);
        // A component starts out hidden, so it has to be shown before a test can see that a choice
        // or Escape hides it.
        overlay.setVisible (true);
        // Filling the categories alone creates no cards; they are made here, so this comes after
        // the categories are set.
        overlay.rebuildPatternButtons();
    }

    // The file lies outside the fixture and would otherwise add "Groove" to the library of a later
    // test.
    void TearDown() override { Vexla::userPatternsFile().deleteFile(); }

    /** Types into the search box: its change message arrives through the message loop. */
    void search (const juce::String& text)
    {
        overlay.searchBox.setText (text, true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // Looks the card up anew on each call, because a rebuild can put another pattern at the same
    // position. The position must exist.
    PresetSelectOverlay::PatternButton& card (int i) { return *overlay.patternButtons[i]; }

    // Card positions depend on the filter while library indices do not, so look a card up again
    // after the list has changed. The result is -1 when the pattern is not listed.
    int cardOf (int libraryIndex)
    {
        for (int i = 0; i < overlay.patternButtons.size(); ++i)
            if (overlay.patternButtons[i]->libraryIndex == libraryIndex)
                return i;
        return -1;
    }

    // The factory patterns take the indices 0 to 203, so the only user pattern gets 204. The local
    // variable of the same name in SetUp() hides this constant there.
    static constexpr int groove = 204;
    PatternEngine engine;
    PresetSelectOverlay overlay;
    // Library indices in the order they were reported, which also shows a choice that was reported
    // twice.
    std::vector<int> chosen;
};
} // namespace

TEST_F (PresetBrowser, OneCardPerVisibleEntryLaidOutDownTheList)
{
    ASSERT_EQ (overlay.patternButtons.size(), 206) << "204 factory patterns, the blank entry and the user pattern";
    EXPECT_EQ (card (0).category, "Ambient and Cinematic") << "the first category in byte order";
    // A card is 38 pixels high with a gap of 6 below it, so card 3 starts at 3 * 44 = 132.
    EXPECT_EQ (card (3).getBounds(), juce::Rectangle<int> (0, 132, 356, 38));
    // The last card has no gap below it, hence the 6 taken off: 44 * 206 - 6 = 9058.
    EXPECT_EQ (overlay.listContent.getHeight(), 44 * 206 - 6);
    // A list that mixes categories names each card's category; a list of a single category leaves
    // it out.
    EXPECT_TRUE (card (0).showCategory);
    EXPECT_FALSE (overlay.emptyLabel.isVisible());
    EXPECT_EQ (overlay.selectedIndex, 0);
    EXPECT_TRUE (overlay.previewPanel.hasSelection);
}

TEST_F (PresetBrowser, ArrowsMoveTheSelectionWithinTheListAndModifiedKeysAreNotConsumed)
{
    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);
    // Runs the same steps for both ways a key can arrive: directly at the overlay, and through the
    // search box, which the overlay listens to.
    for (const bool fromSearchBox : {false, true})
    {
        overlay.rebuildPatternButtons();
        // The form with a component is the key listener's, and its second argument tells where the
        // key came from. The other form is used when the overlay itself has the key.
        const auto press = [&] (const juce::KeyPress& key)
        { return fromSearchBox ? overlay.keyPressed (key, &overlay.searchBox) : overlay.keyPressed (key); };

        EXPECT_TRUE (press (up));
        EXPECT_EQ (overlay.selectedIndex, 0) << "Up on the first card keeps it";
        EXPECT_TRUE (press (down));
        EXPECT_EQ (overlay.selectedIndex, 1);
        // The position, the library index and the marks on both cards have to change together, or
        // the preview and the choice could differ from the card shown as selected.
        EXPECT_EQ (overlay.selectedLibraryIndex, card (1).libraryIndex);
        EXPECT_TRUE (card (1).isSelected);
        EXPECT_FALSE (card (0).isSelected);

        // Returning false lets the key travel on to other handlers. Up and Down without modifiers
        // are taken even at the ends of the list.
        for (const auto mods : {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier})
        {
            EXPECT_FALSE (press (juce::KeyPress (juce::KeyPress::downKey, mods, 0))) << mods;
        }
        EXPECT_EQ (overlay.selectedIndex, 1);
    }

    // The argument is a distance, not a position. From card 1 a step of 1000 is cut off at the
    // last of the 206 cards, 205.
    overlay.moveSelection (1000);
    EXPECT_EQ (overlay.selectedIndex, 205);
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (overlay.selectedIndex, 205) << "Down on the last card keeps it";
    // The greatest possible scroll offset is the height of the content less the height of the
    // view.
    EXPECT_EQ (overlay.listViewport.getViewPositionY(), overlay.listContent.getHeight() - overlay.listViewport.getViewHeight())
        << "scrolled to show it";
}

TEST_F (PresetBrowser, ReturnChoosesAndEscapeHidesOnlyWhenTheOverlayHasTheKey)
{
    overlay.moveSelection (1);
    // A Return that comes from the search box is left to the text editor, so it must neither be
    // taken nor choose anything here.
    EXPECT_FALSE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &overlay.searchBox)) << "the search box's own Return";
    EXPECT_TRUE (chosen.empty());

    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (chosen, std::vector<int> ({card (1).libraryIndex}));
    EXPECT_FALSE (overlay.isVisible()) << "hidden before the choice is reported";

    // The choice has just hidden the overlay, so it is shown again to see Escape hide it. Escape
    // must not add a second choice.
    overlay.setVisible (true);
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (chosen.size(), 1u);
}

TEST_F (PresetBrowser, AnEmptyResultShowsTheEmptyLabelAndNothingCanBeChosen)
{
    // The words appear in "Four on the Floor" but not next to each other, so nothing matches.
    search ("four floor");
    EXPECT_TRUE (overlay.visibleEntries.empty());
    EXPECT_EQ (overlay.patternButtons.size(), 0);
    EXPECT_TRUE (overlay.emptyLabel.isVisible());
    EXPECT_EQ (overlay.emptyLabel.getText(), "No matching patterns");
    EXPECT_EQ (overlay.listHeadingText(), "RESULTS");
    EXPECT_EQ (overlay.listCountText(), "0 patterns");
    EXPECT_FALSE (overlay.previewPanel.hasSelection);
    // Without cards the content is just as high as the view, which leaves nothing to scroll.
    EXPECT_EQ (overlay.listContent.getHeight(), overlay.listViewport.getHeight());

    // Tries the three ways to choose in turn: Return, the load button and the direct call. None
    // may report a pattern or hide the overlay, though Return still counts as handled.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    overlay.loadButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    overlay.chooseSelectedPattern();
    EXPECT_TRUE (chosen.empty());
    EXPECT_TRUE (overlay.isVisible());
}

TEST_F (PresetBrowser, TypingKeepsTheSelectionOnlyThroughTheCurrentPattern)
{
    overlay.currentLibraryIndex = 0; // "Four on the Floor", under "Basic Patterns"
    overlay.rebuildPatternButtons();
    // Moves away from the current pattern, so that landing on it after the search shows that the
    // current pattern decided and not the last selected card.
    overlay.moveSelection (5);

    search ("floor");
    ASSERT_GE (overlay.selectedIndex, 0);
    EXPECT_EQ (overlay.selectedLibraryIndex, 0) << "the current pattern again";
    EXPECT_TRUE (card (overlay.selectedIndex).isCurrent);

    search ("disco");
    EXPECT_EQ (overlay.selectedIndex, 0) << "the current pattern is not listed: the first card";
}

TEST_F (PresetBrowser, ClicksSelectDoubleClicksChooseAndCategoriesFilterTheList)
{
    // A triggered click is only posted, so the selection changes once the message loop has run.
    card (2).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (overlay.selectedIndex, 2);
    EXPECT_EQ (overlay.previewPanel.libraryIndex, card (2).libraryIndex);

    const auto techno = [this]
    {
        for (size_t i = 0; i < overlay.categories.size(); ++i)
            if (overlay.categories[i].name == "Techno")
                return (int)i;
        return -1;
    }();
    // Menu results are shifted by two: 1 stands for all patterns and category i has i + 2.
    // "Techno" is at position 19 and therefore has the result 21.
    overlay.handleCategoryMenuResult (techno + 2);
    EXPECT_EQ (overlay.categoryIndex, techno);
    EXPECT_EQ (overlay.categoryButton.getButtonText(), "Techno");
    EXPECT_FALSE (card (0).showCategory);
    EXPECT_EQ (overlay.patternButtons.size(), 14) << "13 factory patterns and the user's";

    // A menu closed without a choice gives 0. That and results outside the range must leave the
    // category as it was.
    for (const auto ignored : {0, -5, 9999})
    {
        overlay.handleCategoryMenuResult (ignored);
        EXPECT_EQ (overlay.categoryIndex, techno) << ignored;
    }
    overlay.handleCategoryMenuResult (1);
    EXPECT_EQ (overlay.categoryIndex, -1);
    EXPECT_EQ (overlay.categoryButton.getButtonText(), "All patterns");

    // The list holds all patterns again, so the card's position is looked up now and not while
    // "Techno" was shown.
    const int grooveCard = cardOf (groove);
    card (grooveCard).mouseDoubleClick (mouseEvent (card (grooveCard), rightButton, 2));
    EXPECT_TRUE (chosen.empty()) << "a popup-menu double-click chooses nothing";
    card (grooveCard).mouseDoubleClick (mouseEvent (card (grooveCard), leftButton, 2));
    EXPECT_EQ (chosen, std::vector<int> ({groove}));
}

TEST_F (PresetBrowser, APopupPressOnAFactoryCardDoesNothingOnAUserCardItOpensTheMenuInstead)
{
    int menus = 0;
    auto& factory = card (3);
    ASSERT_FALSE (factory.preview.isUserPattern);
    // Only cards of user patterns get a context menu callback. Without one, a popup press has
    // nothing to open, and its release must not count as a click either.
    EXPECT_FALSE ((bool)factory.onContextMenu);
    factory.mouseDown (mouseEvent (factory, rightButton));
    factory.mouseUp (mouseEvent (factory, rightButton));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (overlay.selectedIndex, 0) << "no click";

    auto& user = card (cardOf (groove));
    ASSERT_TRUE (user.preview.isUserPattern);
    ASSERT_TRUE ((bool)user.onContextMenu);
    // Replaces the overlay's own callback, so the presses are counted and no real menu opens.
    user.onContextMenu = [&menus]
    { ++menus; };
    for (const auto mods : {rightButton, leftButton.withFlags (juce::ModifierKeys::ctrlModifier)})
    {
        user.mouseDown (mouseEvent (user, mods));
        EXPECT_TRUE (user.suppressNextClick);
        // The release carries the left button, which alone would look like an ordinary click. The
        // press has set suppressNextClick, and the release uses it up, so the next real click
        // works again.
        user.mouseUp (mouseEvent (user, leftButton));
        EXPECT_FALSE (user.suppressNextClick);
    }
    // Gives an unwanted click time to arrive before the selection is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (menus, 2);
    EXPECT_EQ (overlay.selectedIndex, 0) << "the releases did not click";
}

TEST_F (PresetBrowser, TheCardMenusResultsGoToTheRenameAndDeleteCallbacks)
{
    std::vector<std::pair<juce::String, int>> calls;
    overlay.onRenameUserPattern = [&calls] (int index)
    { calls.push_back ({"rename", index}); };
    overlay.onDeleteUserPattern = [&calls] (int index)
    { calls.push_back ({"delete", index}); };

    // Result 1 renames and 2 deletes; 0, from a closed menu, and the unknown 3 call nothing.
    for (const auto result : {1, 2, 0, 3})
        overlay.handleUserPatternMenuResult (groove, result);
    EXPECT_EQ (calls, (std::vector<std::pair<juce::String, int>>{{"rename", groove}, {"delete", groove}}));
    EXPECT_TRUE (overlay.isVisible()) << "the overlay stays open";
}

TEST_F (PresetBrowser, RecentModeListsTheRecentEntriesAndTypingLeavesIt)
{
    overlay.recentButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // With no recent entries the button does nothing, so the user is not led to an empty list.
    EXPECT_FALSE (overlay.recentMode) << "nothing recent";

    // Puts text in the box first, because switching to recent mode has to clear it.
    search ("house");
    overlay.recentEntries = PresetCatalogue::buildRecentEntries ({groove, 7}, engine.library, engine.userPatternIndices);
    overlay.recentButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Clearing the box must not count as typing, or the switch would undo itself. The message loop
    // has already run here, so a late change message would have shown.
    EXPECT_TRUE (overlay.recentMode);
    EXPECT_TRUE (overlay.searchBox.getText().isEmpty());
    ASSERT_EQ (overlay.patternButtons.size(), 2);
    EXPECT_EQ (card (0).libraryIndex, groove);
    EXPECT_TRUE (card (0).preview.isUserPattern) << "the badge stays in the recent list";
    EXPECT_EQ (overlay.listHeadingText() + " " + overlay.listCountText(), "RECENT 2 patterns");
    // The button shows its state by colour: surface1 while recent mode is on, surface0 otherwise.
    EXPECT_EQ (overlay.recentButton.findColour (juce::TextButton::buttonColourId), theme::roleColour (theme::role::surface1));

    search ("g");
    EXPECT_FALSE (overlay.recentMode);
    EXPECT_EQ (overlay.recentButton.findColour (juce::TextButton::buttonColourId), theme::roleColour (theme::role::surface0));
}
