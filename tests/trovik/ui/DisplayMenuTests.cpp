/*
 * Exercises the header's display button without opening its menu: the items are built and
 * described as text, and picks are fed in as item ids. The menu holds no zoom or OpenGL state of
 * its own here; it reads and drives the scaling and OpenGL controls it was given, and a separate
 * settings store reads back what they save. Further cases attach the button to a header, which
 * takes over from the individual controls, and sample snapshots for its background and text
 * contrast.
 */
#include "support/GuiSession.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/DisplayMenu.h"
#include "trovik/ui/ThemeMenu.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The editor measures 960 x 518 at scale 1.0, with zoom limits of 0.5 and 2.0; at 1.5 it is 1440
// wide.
const trovik::EditorScalingConfig editorConfig{960, 518, 0.5, 2.0, 1.0, false, 0, 0, 0, 0};

// One line per item: "[header]", "---" for a separator, else the id and text with its states.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    // The iterator starts before the first item, so next() must succeed before getItem() is used.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.add ("[" + item.text + "]");
        else if (item.isSeparator)
            lines.add ("---");
        else
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " disabled") + (item.isTicked ? " ticked" : ""));
    }
    return lines.joinIntoString (", ");
}

// The display menu with the controls the editor gives it, in a header of the editor's width.
struct DisplayMenuTest : ::testing::Test
{
    // The theme selection is shared between tests, so it is put back to a known one before
    // anything is drawn.
    DisplayMenuTest()
    {
        trovik::theme::applySelection ({0, 0}, false);
        header.setSize (960, 40);
        header.addAndMakeVisible (display);
        display.setBounds (700, 8, 80, 24);
        scaling.initialise();
        openGL.applyStoredPreference();
    }

    juce::Image snapshot() { return display.createComponentSnapshot (display.getLocalBounds()); }

    // The highest contrast of any pixel right of the left inset (where the text is) against the colour.
    float bestTextContrast (const juce::Image& image, juce::Colour background)
    {
        // Starts at 1, the lowest possible ratio. The maximum finds pixels fully covered by text,
        // as blended edges score lower.
        float best = 1.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 4; x < image.getWidth() - 4; ++x)
                best = juce::jmax (best, trovik::theme::contrastRatio (image.getPixelAt (x, y), background));
        return best;
    }

    // Declared first so that the variable is unset before the OpenGL control is built and restored
    // only after that control is gone.
    vexla::test::ScopedEnvironmentVariable noVariable{"TROVIK_OPENGL", std::nullopt};
    // The scaling and OpenGL controls are given this component by reference, so it must be
    // declared before them and outlive them.
    juce::Component editor;
    juce::ComponentBoundsConstrainer constrainer;
    trovik::EditorScaling scaling{editor, constrainer, "TROVIK/Vexla", editorConfig};
    trovik::OpenGLRendering openGL{editor, "TROVIK/Vexla"};
    trovik::ThemeMenu themeMenu{"TROVIK/Vexla", juce::File()};
    // Opened under the same name as the controls, so it sees the values they write.
    trovik::SettingsStore store{"TROVIK/Vexla"};
    juce::Component header;
    // Declared last and so destroyed first, while the controls it was given and its parent header
    // still exist.
    trovik::DisplayMenu display{scaling, themeMenu, &openGL};
};
} // namespace

TEST_F (DisplayMenuTest, IsTheDisplayButtonOfTheHeader)
{
    EXPECT_EQ (display.getName(), "Display");
    EXPECT_EQ (display.getButtonText(), "Display");
    EXPECT_EQ (display.getTooltip(), "UI size and rendering. Drag the bottom-right corner to resize.");
    EXPECT_TRUE (display.getWantsKeyboardFocus());
    // Tab can reach the button, but clicking it leaves the keyboard focus where it was.
    EXPECT_FALSE (display.getMouseClickGrabsKeyboardFocus());
    EXPECT_EQ (display.getThemeButton().getName(), "Theme");
}

TEST_F (DisplayMenuTest, MenuOffersTheZoomStepsUnderUISizeThenTheOpenGLSwitch)
{
    ASSERT_TRUE (openGL.isOpenGLEnabled());
    // A zoom item's id is 1000 plus its percentage, so 1125 stands for 125%; the OpenGL switch has
    // 2001.
    EXPECT_EQ (describe (display.buildMenu()),
               "[UI size], 1075 75%, 1090 90%, 1100 100% ticked, 1115 115%, 1125 125%, 1150 150%, 1175 175%, "
               "1200 200%, ---, 2001 OpenGL rendering ticked");

    openGL.setEnabled (false, false);
    // Changed through the controls, not the menu: the next buildMenu() must pick up both new
    // states.
    scaling.setScale (1.25);
    EXPECT_EQ (describe (display.buildMenu()),
               "[UI size], 1075 75%, 1090 90%, 1100 100%, 1115 115%, 1125 125% ticked, 1150 150%, 1175 175%, "
               "1200 200%, ---, 2001 OpenGL rendering");

    // The zoom items are the zoom control's own, range and all; no switch, no OpenGL item.
    auto narrow = editorConfig;
    // With limits of 0.8 and 1.6 the steps 75%, 175% and 200% fall outside. They stay in the list
    // but are disabled, so the menu keeps its shape.
    narrow.minimumScale = 0.8;
    narrow.maximumScale = 1.6;
    trovik::EditorScaling narrowScaling (editor, constrainer, "TROVIK/Vexla", narrow);
    narrowScaling.initialise();
    narrowScaling.setScale (1.15);
    const trovik::DisplayMenu withoutOpenGL (narrowScaling, themeMenu, nullptr);
    EXPECT_EQ (describe (withoutOpenGL.buildMenu()),
               "[UI size], 1075 75% disabled, 1090 90%, 1100 100%, 1115 115% ticked, 1125 125%, 1150 150%, "
               "1175 175% disabled, 1200 200% disabled");
}

TEST_F (DisplayMenuTest, PickedItemsZoomOrSwitchOpenGLAndStoreIt)
{
    // 1150 means 150%: 960 x 1.5 = 1440.
    display.applyMenuResult (1150);
    EXPECT_EQ (editor.getWidth(), 1440);
    EXPECT_EQ (scaling.getScale(), 1.5);
    EXPECT_EQ (scaling.getButtonText(), "UI 150%");

    // The item is a toggle, so the same id switches off and then on again, and each change is
    // stored.
    display.applyMenuResult (trovik::DisplayMenu::openGLItemId);
    EXPECT_FALSE (openGL.isOpenGLEnabled());
    EXPECT_EQ (store.getProperty ("ui", "openGL"), juce::var (false));
    display.applyMenuResult (trovik::DisplayMenu::openGLItemId);
    EXPECT_TRUE (openGL.isOpenGLEnabled());
    EXPECT_EQ (store.getProperty ("ui", "openGL"), juce::var (true));

    // A dismissed menu, and the OpenGL id without a switch, change nothing.
    display.applyMenuResult (0);
    // Without an OpenGL control the id must be ignored; the fixture's own switch stays on from the
    // step before.
    trovik::DisplayMenu withoutOpenGL (scaling, themeMenu, nullptr);
    withoutOpenGL.applyMenuResult (trovik::DisplayMenu::openGLItemId);
    EXPECT_TRUE (openGL.isOpenGLEnabled());
    EXPECT_EQ (scaling.getScale(), 1.5);
}

TEST_F (DisplayMenuTest, AttachingToTheHeaderHidesTheOtherControlsAndAddsTheThemeButtonOnce)
{
    // As the editor holds them before its layout runs.
    for (juce::Component* control : {(juce::Component*)&scaling, (juce::Component*)&openGL, (juce::Component*)&themeMenu})
        header.addAndMakeVisible (control);
    // Held by pointer so that it can be destroyed while the header lives on.
    auto menu = std::make_unique<trovik::DisplayMenu> (scaling, themeMenu, &openGL);
    auto& themeButton = menu->getThemeButton();

    menu->attachToHeader(); // no parent yet: nothing to add to
    EXPECT_EQ (themeButton.getParentComponent(), nullptr);
    // The header mode is remembered even though there was no parent to add the theme button to.
    EXPECT_TRUE (menu->isInHeader());

    header.addAndMakeVisible (*menu);
    // Counted with the display menu already added: the fixture's button, three controls and this
    // menu make 5.
    const auto children = header.getNumChildComponents();
    // Called twice to show that repeating it adds no second button: the count goes from 5 to 6.
    // The three controls are hidden, not removed.
    menu->attachToHeader();
    menu->attachToHeader();
    EXPECT_EQ (themeButton.getParentComponent(), &header);
    EXPECT_TRUE (themeButton.isVisible());
    EXPECT_EQ (header.getNumChildComponents(), children + 1);
    EXPECT_FALSE (scaling.isVisible());
    EXPECT_FALSE (openGL.isVisible());
    EXPECT_FALSE (themeMenu.isVisible());

    menu.reset();
    // Only the button's address is used, because the menu it came from has just been destroyed.
    EXPECT_EQ (header.getIndexOfChildComponent (&themeButton), -1);
    // The menu and its theme button both leave the header: 6 - 2 = 4, one less than the 5 counted.
    EXPECT_EQ (header.getNumChildComponents(), children - 1);
}

TEST_F (DisplayMenuTest, HeaderStyleFillsSurfaceOneAndKeepsTheTextReadable)
{
    header.addAndMakeVisible (display);
    display.attachToHeader();
    for (const auto* id : {"catppuccin-mocha", "catppuccin-latte", "cupertino-dark", "solarized-light"})
    {
        SCOPED_TRACE (id);
        vexla::test::showAppearance (id);
        // Read after the appearance is shown, as the role's colour depends on it.
        const auto surface1 = trovik::theme::roleColour (trovik::theme::role::surface1);

        // Setting the state directly gives the resting and hover looks without a pointer.
        display.setState (juce::Button::buttonNormal);
        EXPECT_EQ (snapshot().getPixelAt (75, 3).getAlpha(), 0) << "no background at rest";

        // The least readable text colour there is: it must still read on the highlight.
        display.setColour (juce::TextButton::textColourOffId, surface1);
        display.setState (juce::Button::buttonOver);
        const auto over = snapshot();
        EXPECT_EQ (over.getPixelAt (75, 3), surface1);
        EXPECT_LT (over.getPixelAt (0, 0).getAlpha(), 255) << "rounded corner";
        EXPECT_GE (bestTextContrast (over, surface1), 4.485f);
        // Removes the override so that the next appearance starts from the button's own text
        // colour.
        display.removeColour (juce::TextButton::textColourOffId);
    }
    display.setState (juce::Button::buttonNormal);
}

TEST_F (DisplayMenuTest, NormalStyleDrawsTheButtonBackgroundAndDimsTheTextWhenDisabled)
{
    // The display is not attached here, so it draws in its normal style, filled even at rest.
    const auto background = display.findColour (juce::TextButton::buttonColourId);
    const auto enabled = snapshot();
    EXPECT_NE (enabled.getPixelAt (75, 12).getAlpha(), 0);
    const auto enabledContrast = bestTextContrast (enabled, background);

    // JUCE counts a component as disabled when a parent is, so the button itself need not be
    // touched.
    header.setEnabled (false); // a disabled ancestor dims it too
    const auto disabledContrast = bestTextContrast (snapshot(), background);
    EXPECT_LT (disabledContrast, enabledContrast);
}
