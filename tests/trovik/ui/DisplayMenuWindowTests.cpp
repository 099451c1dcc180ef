#include "support/MessageLoop.h"
#include "support/WindowTest.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/DisplayMenu.h"
#include "trovik/ui/KeyboardNavigationFocus.h"
#include "trovik/ui/PopupMenuPlacement.h"
#include "trovik/ui/ThemeMenu.h"
#include "trovik/ui/ThemeState.h"

namespace
{
const trovik::EditorScalingConfig editorConfig{960, 518, 0.5, 2.0, 1.0, false, 0, 0, 0, 0};

// A window standing in for the editor: its header holds the display menu, which brings the theme
// button; the window itself is what the zoom sizes and OpenGL paints, and its menus open inside it
// through a popup host.
struct DisplayMenuWindow : vexla::test::WindowTest
{
    void SetUp() override
    {
        WindowTest::SetUp();
        trovik::theme::applySelection ({0, 0}, false);
        setOpenGLChoice ("0"); // off until the menu switches it on

        window.setTopLeftPosition (100, 100);
        header.setWantsKeyboardFocus (true);
        window.addAndMakeVisible (header);
        header.setBounds (0, 0, 960, 40);
        scaling = std::make_unique<trovik::EditorScaling> (window, constrainer, "TROVIK/Vexla", editorConfig);
        openGL = std::make_unique<trovik::OpenGLRendering> (window, "TROVIK/Vexla");
        display = std::make_unique<trovik::DisplayMenu> (*scaling, themeMenu, openGL.get());
        header.addAndMakeVisible (*display);
        display->setBounds (700, 8, 80, 24);
        display->attachToHeader();
        display->getThemeButton().setBounds (790, 8, 100, 24);
        window.addAndMakeVisible (menuHost);
        scaling->initialise();
        openGL->applyStoredPreference();
        ASSERT_TRUE (show (window));

        // The pointer rests in the window, away from the header and the menus: the window manager
        // gives the window the focus (an open menu closes when its process loses it), and only
        // keys choose items.
        juce::Desktop::setMousePosition (window.localPointToGlobal (juce::Point<int> (20, 450)));
        window.toFront (true);
        ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                       { return juce::Process::isForegroundProcess() && !display->isMouseOver (true); },
                                                       5000));
    }

    void TearDown() override
    {
        display.reset();
        openGL.reset();
        scaling.reset();
    }

    static juce::Component* openMenu()
    {
        return juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

    // Opens the display menu as a click does and waits until it shows.
    juce::Component* showMenu()
    {
        display->triggerClick();
        vexla::test::runMessageLoopUntil ([]
                                          { return openMenu() != nullptr && openMenu()->isShowing(); },
                                          5000);
        return openMenu();
    }

    // Keys to the open menu, then waits until its result has been handled.
    bool choose (juce::Component& menu, const juce::KeyPress& key, int presses)
    {
        for (int i = 0; i < presses; ++i)
            menu.keyPressed (key);
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        return vexla::test::runMessageLoopUntil ([this]
                                                 { return !display->isMenuOpen(); },
                                                 5000);
    }

    juce::Component window, header;
    trovik::PopupMenuPlacement::Host menuHost;
    juce::ComponentBoundsConstrainer constrainer;
    trovik::ThemeMenu themeMenu{"TROVIK/Vexla", juce::File()};
    trovik::SettingsStore store{"TROVIK/Vexla"};
    std::unique_ptr<trovik::EditorScaling> scaling;
    std::unique_ptr<trovik::OpenGLRendering> openGL;
    std::unique_ptr<trovik::DisplayMenu> display;
};
} // namespace

TEST_F (DisplayMenuWindow, AZoomChosenInTheOpenMenuSizesTheWindow)
{
    ASSERT_EQ (window.getWidth(), 960);
    auto* menu = showMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (display->isMenuOpen());
    // Past the header: 75%, 90%, 100%, 115%, 125%, 150%.
    ASSERT_TRUE (choose (*menu, juce::KeyPress (juce::KeyPress::downKey), 6));
    EXPECT_EQ (scaling->getScale(), 1.5);
    EXPECT_EQ (window.getWidth(), 1440);
    EXPECT_EQ (window.getHeight(), 777);
}

TEST_F (DisplayMenuWindow, OpenGLChosenInTheOpenMenuSwitchesAndIsStored)
{
    ASSERT_FALSE (openGL->isOpenGLEnabled());
    auto* menu = showMenu();
    ASSERT_NE (menu, nullptr);
    // Up from nothing reaches the last item, "OpenGL rendering".
    ASSERT_TRUE (choose (*menu, juce::KeyPress (juce::KeyPress::upKey), 1));
    EXPECT_TRUE (openGL->isOpenGLEnabled());
    EXPECT_EQ (store.getProperty ("ui", "openGL"), juce::var (true));
    EXPECT_EQ (scaling->getScale(), 1.0);
}

TEST_F (DisplayMenuWindow, HeaderButtonKeepsSurfaceOneWhileItsMenuIsOpen)
{
    const auto surface1 = trovik::theme::roleColour (trovik::theme::role::surface1);
    display->setColour (juce::TextButton::textColourOffId, surface1); // the least readable text there is
    const auto snapshot = [this]
    { return display->createComponentSnapshot (display->getLocalBounds(), true, 3.0f); };

    EXPECT_EQ (snapshot().getPixelAt (225, 9).getAlpha(), 0);
    ASSERT_NE (showMenu(), nullptr);
    ASSERT_FALSE (display->isMouseOver());
    // The click's flash of the pressed state is over: only the open menu keeps the background.
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return display->getState() == juce::Button::buttonNormal; },
                                                   5000));

    const auto open = snapshot();
    EXPECT_EQ (open.getPixelAt (225, 9), surface1);
    float best = 1.0f;
    for (int y = 0; y < open.getHeight(); ++y)
        for (int x = 12; x < open.getWidth() - 12; ++x)
            best = juce::jmax (best, trovik::theme::contrastRatio (open.getPixelAt (x, y), surface1));
    EXPECT_GE (best, 4.485f);

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([this]
                                                   { return !display->isMenuOpen(); },
                                                   5000));
    EXPECT_EQ (snapshot().getPixelAt (225, 9).getAlpha(), 0);
}

TEST_F (DisplayMenuWindow, ClosingWithItsMenuOpenDismissesTheMenu)
{
    ASSERT_NE (showMenu(), nullptr);
    display.reset();
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([]
                                                   { return openMenu() == nullptr; },
                                                   5000));
    EXPECT_EQ (scaling->getScale(), 1.0);
}

TEST_F (DisplayMenuWindow, TabDrawsTheRoundedFocusRingsOfTheHeaderButtonsAndAClickHidesThem)
{
    trovik::KeyboardNavigationFocus::Tracker tracker (window);
    auto& themeButton = display->getThemeButton();
    header.grabKeyboardFocus();
    const juce::KeyPress tab (juce::KeyPress::tabKey);

    // The pixel in the middle of a button's left edge, where the 2 px outline runs.
    const auto leftEdge = [] (juce::Component& button)
    { return button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (1, button.getHeight() / 2); };
    const auto ringColour = themeButton.findColour (juce::TextButton::textColourOffId);

    for (int presses = 0; presses < 4 && !display->hasKeyboardFocus (false); ++presses)
        vexla::test::pressKey (window, tab);
    ASSERT_TRUE (display->hasKeyboardFocus (false));
    EXPECT_TRUE (display->isFocusRingShowing());
    EXPECT_TRUE (trovik::KeyboardNavigationFocus::active);
    EXPECT_EQ (leftEdge (*display), display->findColour (juce::TextButton::textColourOffId));

    vexla::test::pressKey (window, tab);
    ASSERT_TRUE (themeButton.hasKeyboardFocus (false));
    EXPECT_TRUE (themeButton.isFocusRingShowing());
    EXPECT_EQ (leftEdge (themeButton), ringColour);
    EXPECT_NE (leftEdge (*display), display->findColour (juce::TextButton::textColourOffId));
    // Rounded: the corner pixel stays clear of the outline.
    EXPECT_NE (themeButton.createComponentSnapshot (themeButton.getLocalBounds()).getPixelAt (0, 0), ringColour);

    vexla::test::click (themeButton, {50, 12});
    EXPECT_FALSE (themeButton.isFocusRingShowing());
    EXPECT_FALSE (trovik::KeyboardNavigationFocus::active);
    EXPECT_NE (leftEdge (themeButton), ringColour);
}
