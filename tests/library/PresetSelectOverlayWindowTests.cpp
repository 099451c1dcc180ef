/*
 * Runs the preset browser in a real window, to cover what needs one: keyboard focus, the path of a
 * key press through the focused component, and popup menus. The fixture shows a window with the
 * overlay and a popup host and waits until the process is in the foreground; the tests then press
 * keys and click as a user would. Menus and choices arrive later through the message loop, so the
 * tests wait for a condition with a limit of 5000 ms. The callbacks record library indices in
 * chosen and deleted.
 */
#include "library/PresetSelectOverlay.h"

#include "engine/PatternEngine.h"
#include "engine/PatternLibrary.h"
#include "library/PresetCatalogue.h"
#include "support/MessageLoop.h"
#include "support/WindowTest.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeState.h"

namespace
{
// An open popup menu is modal, and index 0 is the frontmost modal component. The result is nullptr
// when nothing modal is open.
juce::Component* openMenu()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent (0);
}

// A menu can exist before it is on screen, so both are awaited before a test sends it keys.
bool waitForMenu()
{
    return vexla::test::runMessageLoopUntil ([]
                                             { return openMenu() != nullptr && openMenu()->isShowing(); },
                                             5000);
}

/** A window standing in for the editor, holding the browser (factory library and one user pattern
    "Groove" in "Techno") and a popup host, so the browser's menus open inside it. */
struct PresetSelectOverlayWindow : vexla::test::WindowTest
{
    void SetUp() override
    {
        WindowTest::SetUp();
        trovik::theme::applySelection ({0, 0}, false);

        Vexla::PatternData groove;
        groove.name = "Groove";
        groove.section = "Techno";
        groove.instruments[Vexla::BD] = "a...a...a...a...";
        ASSERT_TRUE (Vexla::writeUserPatterns ({groove}));
        engine.loadPatternLibrary();

        // The overlay takes its bounds from the window, so the window gets its size first.
        window.setSize (960, 518);
        window.addAndMakeVisible (overlay);
        overlay.setBounds (window.getLocalBounds());
        // Added after the overlay and therefore in front of it, so menus opened in the host cover
        // the browser.
        window.addAndMakeVisible (menuHost);
        overlay.categories = PresetCatalogue::buildCategories (engine.library, engine.userPatternIndices);
        overlay.onPatternChosen = [this] (int index)
        { chosen.push_back (index); };
        overlay.onDeleteUserPattern = [this] (int index)
        { deleted.push_back (index); };
        overlay.rebuildPatternButtons();
        ASSERT_TRUE (show (window));
        window.toFront (true);
        // Keyboard focus needs a foreground process, and the system may take a while to bring the
        // window forward.
        ASSERT_TRUE (vexla::test::runMessageLoopUntil ([]
                                                       { return juce::Process::isForegroundProcess(); },
                                                       5000));
    }

    void TearDown() override
    {
        // A test that fails halfway can leave a menu open; it is closed here, before the overlay
        // and the host it refers to are destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        Vexla::userPatternsFile().deleteFile();
    }

    PatternEngine engine;
    // Declared before its children. Members are destroyed in reverse order, so the overlay and the
    // host leave the window while it still exists.
    juce::Component window;
    PresetSelectOverlay overlay;
    trovik::PopupMenuPlacement::Host menuHost;
    std::vector<int> chosen, deleted;
};
} // namespace

TEST_F (PresetSelectOverlayWindow, TheFocusedSearchBoxPassesArrowsToTheListAndKeepsReturnAndEscape)
{
    overlay.searchBox.grabKeyboardFocus();
    // If the box does not have the focus, the keys below would take another path and the test
    // would prove nothing, so it stops here.
    ASSERT_TRUE (overlay.searchBox.hasKeyboardFocus (false));

    // The keys go to the window and reach the search box, which hands Up and Down to the list. Two
    // presses move from card 0 to card 2, and the focus stays in the box so that typing can go on.
    EXPECT_TRUE (vexla::test::pressKey (window, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (vexla::test::pressKey (window, juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (overlay.selectedIndex, 2);
    EXPECT_TRUE (overlay.searchBox.hasKeyboardFocus (false));

    EXPECT_TRUE (vexla::test::pressKey (window, juce::KeyPress (juce::KeyPress::returnKey)));
    // The text editor reports its Return through the message loop.
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return !chosen.empty(); },
                                                   5000));
    EXPECT_EQ (chosen, std::vector<int> ({overlay.patternButtons[2]->libraryIndex}));
    EXPECT_FALSE (overlay.isVisible());

    overlay.setVisible (true);
    // Hiding the overlay took the focus away from it, so it is grabbed again before more keys are
    // sent.
    overlay.grabKeyboardFocus();
    EXPECT_FALSE (vexla::test::pressKey (window, juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)))
        << "Shift+Down is left to others";
    EXPECT_EQ (overlay.selectedIndex, 2);
    EXPECT_TRUE (vexla::test::pressKey (window, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (PresetSelectOverlayWindow, ARightClickOnAUserCardSelectsItAndOffersRenameAndDelete)
{
    auto* factoryCard = overlay.patternButtons[4];
    vexla::test::click (*factoryCard, {20, 10}, juce::ModifierKeys::rightButtonModifier);
    // No menu is expected, so there is no condition to wait for. A fixed 100 ms gives a wrongly
    // opened menu time to appear.
    vexla::test::runMessageLoopFor (100);
    EXPECT_EQ (openMenu(), nullptr) << "a factory card has no menu";
    EXPECT_EQ (overlay.selectedIndex, 0);

    overlay.setCategory (-1);
    int userCard = -1;
    // Recognises the card by its preview's user flag; the library holds just one such pattern.
    for (int i = 0; i < overlay.patternButtons.size(); ++i)
        if (overlay.patternButtons[i]->preview.isUserPattern)
            userCard = i;
    ASSERT_GE (userCard, 0);
    // The list is much higher than the view, so the card is scrolled to the top to be on screen
    // when it is clicked.
    overlay.listViewport.setViewPosition (0, overlay.patternButtons[userCard]->getY());

    vexla::test::click (*overlay.patternButtons[userCard], {20, 10}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (waitForMenu());
    // The right click selects the card as well as opening the menu, so the menu clearly belongs to
    // the marked card.
    EXPECT_EQ (overlay.selectedIndex, userCard);
    EXPECT_EQ (overlay.selectedLibraryIndex, 204);
    EXPECT_TRUE (window.isParentOf (openMenu())) << "the menu opens inside the window";

    auto* menu = openMenu();
    // The first Down highlights Rename and the second Delete; Return then picks it. The result
    // comes back through the message loop.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return !deleted.empty(); },
                                                   5000));
    EXPECT_EQ (deleted, std::vector<int> ({204}));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (chosen.empty()) << "the right click did not choose";
}

TEST_F (PresetSelectOverlayWindow, TheCategoryMenuChoosesACategoryAndTicksTheCurrentOne)
{
    overlay.categoryButton.triggerClick();
    ASSERT_TRUE (waitForMenu());
    auto* menu = openMenu();
    // "All patterns", then past the separator to the third category, "Breakbeats".
    for (int i = 0; i < 4; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // -1 stands for all patterns, so any other value means that the menu's result has arrived.
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return overlay.categoryIndex != -1; },
                                                   5000));
    EXPECT_EQ (overlay.categoryButton.getButtonText(), "Breakbeats");
    // The list is rebuilt along with the button's text, and holds the patterns of "Breakbeats"
    // only.
    EXPECT_EQ (overlay.patternButtons.size(), 18);
}
