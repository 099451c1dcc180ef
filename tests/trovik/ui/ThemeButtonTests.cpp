/*
 * Tests the theme button by rendering it to an image and reading single pixels, and the focus ring
 * flag of the button and the menu by calling their event methods directly. The fixture resets the
 * shared theme state, then places a button that works on a menu inside a plain component. Colours
 * are compared with the roles of the appearance shown at that moment, so a theme has to be applied
 * before the snapshot is taken.
 */
#include "support/ComponentEvents.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeButton.h"
#include "trovik/ui/ThemeDots.h"
#include "trovik/ui/ThemeMenu.h"
#include "trovik/ui/ThemePicker.h"

#include <gtest/gtest.h>

namespace
{
struct ThemeButtonTest : ::testing::Test
{
    ThemeButtonTest()
    {
        // The theme state is shared by the process, so a test must not inherit the appearance of
        // the one before.
        trovik::theme::applySelection ({0, 0}, false);
        window.setSize (960, 518);
        window.addAndMakeVisible (button);
        button.setBounds (800, 10, 100, 24);
    }

    juce::Image snapshot()
    {
        // Renders the button alone in its own coordinates; where it draws nothing the image stays
        // transparent, which the alpha checks rely on.
        return button.createComponentSnapshot (button.getLocalBounds());
    }

    static juce::Colour role (int index)
    {
        return trovik::theme::roleColour (index);
    }

    // Order matters: members are destroyed in reverse, so the button goes before the menu it
    // refers to and the window that holds it.
    juce::Component window;
    trovik::ThemeMenu menu{"TROVIK/Vexla", juce::File()};
    trovik::ThemeButton button{menu};
};
} // namespace

TEST_F (ThemeButtonTest, IsTheThemeButtonOfTheHeader)
{
    EXPECT_EQ (button.getName(), "Theme");
    EXPECT_EQ (button.getButtonText(), "Theme");
    EXPECT_EQ (button.getTooltip(),
               "Try the colour themes; Apply keeps the one you like.");
    EXPECT_TRUE (button.getWantsKeyboardFocus());
    EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus());
}

TEST_F (ThemeButtonTest, DrawsDotsAndABackgroundOnlyWhileItsPickerIsOpen)
{
    for (const auto* id :
         {"catppuccin-mocha", "dracula", "cupertino-dark", "catppuccin-latte"})
    {
        SCOPED_TRACE (id);
        int index = 0;
        while (juce::String (trovik::theme::appearances[index].id) != id)
            ++index;
        // The table holds two appearances per family, so index 3 becomes family 1, mode 1.
        trovik::theme::applySelection ({index / 2, index % 2}, false);

        auto idle = snapshot();
        EXPECT_EQ (idle.getPixelAt (90, 3).getAlpha(), 0);
        // Dots from x 4, 9 px apart, centred on the middle row.
        EXPECT_EQ (idle.getPixelAt (7, 12), role (trovik::theme::role::base));
        EXPECT_EQ (idle.getPixelAt (16, 12), role (trovik::theme::role::mauve));
        EXPECT_EQ (idle.getPixelAt (25, 12), role (trovik::theme::mapRoleForAppearance (
                                                 trovik::theme::role::teal)));

        // The lowest-contrast text colour there is: it must still read on the open
        // button.
        const auto surface1 = role (trovik::theme::role::surface1);
        // Text in the fill's own colour has a contrast of 1, so the button has to adjust it before
        // drawing.
        button.setColour (juce::TextButton::textColourOffId, surface1);
        button.showPicker();
        auto open = snapshot();
        EXPECT_EQ (open.getPixelAt (90, 3), surface1);
        // Rounded: the very corner stays (mostly) clear.
        EXPECT_LT (open.getPixelAt (0, 0).getAlpha(), 128);

        // Takes the best contrast among the pixels right of the dots, which end at x 29. Smoothed
        // glyph edges are weaker than the text colour, so one pixel of full colour is enough.
        float best = 1.0f;
        for (int y = 0; y < open.getHeight(); ++y)
            for (int x = 35; x < open.getWidth(); ++x)
                best = juce::jmax (best, trovik::theme::contrastRatio (
                                             open.getPixelAt (x, y), surface1));
        EXPECT_GE (best, 4.485f);

        button.getPicker()->cancelAndClose();
        EXPECT_EQ (snapshot().getPixelAt (90, 3).getAlpha(), 0);
        // Without this the next appearance's idle snapshot would be drawn with this one's text
        // colour.
        button.removeColour (juce::TextButton::textColourOffId);
    }
}

TEST_F (ThemeButtonTest, BothThemeButtonsTakeTheirFocusRingFlagFromTabAndClicks)
{
    // The flag alone: the drawn ring also needs real keyboard focus.
    struct MenuProbe : trovik::ThemeMenu
    {
        using ThemeMenu::ThemeMenu;
        // Reads a member that the test could not reach from outside the class.
        bool flag() const { return focusRingVisible; }
    };
    struct ButtonProbe : trovik::ThemeButton
    {
        using ThemeButton::ThemeButton;
        bool flag() const { return focusRingVisible; }
    };
    MenuProbe menuProbe{"TROVIK/Vexla", juce::File()};
    ButtonProbe buttonProbe{menu};

    const auto check = [] (auto& probe)
    {
        EXPECT_TRUE (probe.getWantsKeyboardFocus());
        EXPECT_FALSE (probe.getMouseClickGrabsKeyboardFocus());
        EXPECT_FALSE (probe.flag());
        probe.focusGained (juce::Component::focusChangedByTabKey);
        EXPECT_TRUE (probe.flag());
        // Focus given by code leaves the flag as it was: Tab has set it, so it stays set. A press
        // or a click focus clears it.
        probe.focusGained (juce::Component::focusChangedDirectly);
        EXPECT_TRUE (probe.flag());
        probe.mouseDown (vexla::test::mouseEventAt (probe, {5, 5}));
        EXPECT_FALSE (probe.flag());
        probe.focusGained (juce::Component::focusChangedByTabKey);
        probe.focusGained (juce::Component::focusChangedByMouseClick);
        EXPECT_FALSE (probe.flag());
    };
    check (menuProbe);
    check (buttonProbe);
}

TEST (ThemeDots, SpanTwentyFivePixelsAndFollowTheFamily)
{
    // Family 4, dark. With a left edge of 10 the dots cover x 10 to 35: two steps of 9 px plus a 7
    // px dot make 25.
    trovik::theme::applySelection ({4, 0}, false);
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        // The graphics context ends with this scope, before the pixels are read.
        juce::Graphics g (image);
        trovik::drawThemeDots (g, 10.0f, 2.0f, 16.0f);
    }
    // Retro's teal stand-in is blue.
    EXPECT_EQ (image.getPixelAt (13, 10),
               trovik::theme::roleColour (trovik::theme::role::base));
    EXPECT_EQ (image.getPixelAt (31, 10),
               trovik::theme::roleColour (trovik::theme::role::blue));
    EXPECT_EQ (image.getPixelAt (8, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (36, 10).getAlpha(), 0);
    // x 22 is in the middle dot's column, but row 4 is above it: the dots are centred on row 10 (2
    // + 16 / 2).
    EXPECT_EQ (image.getPixelAt (22, 4).getAlpha(), 0);
}
