/*
 * Tests the kit editor's widgets one at a time, without the overlay around them. Painting tests
 * draw a widget into a transparent image and compare chosen pixels, whose positions depend on the
 * size the test sets. Input tests call the mouse and key handlers directly and count what reaches
 * the hooks. Theme colours are read from the current theme while a test runs, so expectations
 * follow the theme in use.
 */
#include "profile_editor/AddSoundRow.h"
#include "profile_editor/DraftNameEditor.h"
#include "profile_editor/IconButton.h"
#include "profile_editor/NoteChip.h"
#include "profile_editor/SoundCard.h"
#include "profile_editor/SoundNameLabel.h"
#include "profile_editor/SoundSelectButton.h"
#include "trovik/ui/ThemeAppearances.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

using namespace KitEditorWidgets;
namespace role = trovik::theme::role;

namespace
{
// Opaque, so any lower alpha found in a picture was put there by the widget.
const juce::Colour chipColour (0xff3080e0);

/** Paints the component alone into a transparent image of its size. */
juce::Image paintAlone (juce::Component& component)
{
    // The last argument clears the image, so a pixel that nobody paints reads as alpha 0. Several
    // tests rely on that to prove that nothing was drawn.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** Colours compare loosely: translucent pixels are stored premultiplied, which rounds their
    channels, and anti-aliased shapes rarely cover a pixel exactly. */
void expectNear (juce::Colour actual, juce::Colour expected, int tolerance = 8)
{
    // Alpha is compared first, and an expected alpha of 0 ends the check, since a fully
    // transparent pixel has no colour left to compare.
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
    if (expected.getAlpha() == 0)
        return;
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
}

// Builds a single-click event at a point relative to the component, which may lie outside it. The
// press and release share one position and time, so only the dragged argument marks a drag.
juce::MouseEvent mouseUpAt (juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods, bool dragged)
{
    const auto point = at.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), point, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, point, now, 1, dragged);
}

/** An icon button of 28 x 24 (icon box at 6, 4) with opaque fills. */
struct IconFixture
{
    explicit IconFixture (int kind)
    {
        button.iconKind = kind;
        button.setSize (28, 24);
        // The on and off colours are equal, so toggling the button can change only the icon in the
        // picture.
        button.setColour (juce::TextButton::buttonColourId, fill);
        button.setColour (juce::TextButton::buttonOnColourId, fill);
        button.setColour (juce::TextButton::textColourOffId, icon);
        button.setColour (juce::TextButton::textColourOnId, icon);
    }

    // Calls paintButton directly, which makes hover and press plain arguments that need no real
    // mouse.
    juce::Image paint (bool highlighted = false, bool down = false)
    {
        juce::Image image (juce::Image::ARGB, 28, 24, true);
        juce::Graphics g (image);
        struct Access : IconButton
        {
            using IconButton::paintButton;
        };
        static_cast<Access&> (button).paintButton (g, highlighted, down);
        return image;
    }

    /** A pixel of the icon box. */
    static juce::Colour at (const juce::Image& image, int boxX, int boxY) { return image.getPixelAt (6 + boxX, 4 + boxY); }

    // Dark fill and bright icon are far apart, with brightness of about 0.13 and 0.88, so a single
    // pixel shows which of them covers it.
    const juce::Colour fill{0xff202020};
    const juce::Colour icon{0xffe0e0e0};
    IconButton button;
};
} // namespace

TEST (KitWidgets, NoteChipFillsOutlinesAndTextFollowHoverAndSelection)
{
    struct Case
    {
        bool hovered, selected;
        juce::uint8 fillAlpha;
        bool strongOutline;
    };
    // Hover alone makes the fill opaque, and selection alone makes the outline strong. Without
    // hover the fill alpha is 18, or 46 when selected.
    for (const auto& c : {Case{false, false, 0x12, false}, Case{false, true, 0x2E, true}, Case{true, false, 0xFF, false}, Case{true, true, 0xFF, true}})
    {
        SCOPED_TRACE (juce::String (c.hovered ? "hovered " : "") + (c.selected ? "selected" : ""));
        NoteChip chip;
        chip.setColour (juce::Label::textColourId, chipColour);
        chip.hovered = c.hovered;
        chip.selected = c.selected;
        chip.setSize (30, 14);
        const auto image = paintAlone (chip);

        // The chip has no text here, so its middle shows nothing but the fill.
        const auto centre = image.getPixelAt (15, 7);
        EXPECT_NEAR (centre.getAlpha(), c.fillAlpha, 2);
        // Premultiplied channels at alpha 18 are about 14 levels apart once read back, too coarse
        // for a colour check. At 46 the step is below 6.
        if (c.fillAlpha >= 0x2E)
            expectNear (centre, chipColour.withAlpha (c.fillAlpha));
        // The left column holds the outline: solid when selected, faint otherwise.
        const auto edgeAlpha = image.getPixelAt (0, 7).getAlpha();
        if (c.strongOutline)
            EXPECT_GE (edgeAlpha, 250);
        else
            EXPECT_LT (edgeAlpha, c.hovered ? 200 : 80);
    }
}

TEST (KitWidgets, AHoveredChipWritesInTheReadableColour)
{
    NoteChip chip;
    chip.setColour (juce::Label::textColourId, chipColour);
    // The exact colour match below needs pixels that lie wholly inside a stroke, which bold digits
    // provide.
    chip.setFont (juce::Font (14.0f, juce::Font::bold));
    chip.setText ("88", juce::dontSendNotification);
    chip.setSize (30, 14);

    // Skips two columns on either side, so the chip's outline cannot pass for text.
    auto hasPixelOf = [] (const juce::Image& image, juce::Colour colour)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 2; x < image.getWidth() - 2; ++x)
                if (image.getPixelAt (x, y).getARGB() == colour.getARGB())
                    return true;
        return false;
    };
    chip.hovered = true;
    EXPECT_TRUE (hasPixelOf (paintAlone (chip), trovik::theme::readableTextOn (chipColour, 4.5f)));
}

TEST (KitWidgets, ADisabledIconButtonFadesFillAndIconButNotTheOutline)
{
    IconFixture f (IconButton::play);
    juce::Component parent;
    parent.addAndMakeVisible (f.button);
    // The button's own enabled flag stays set, so this also covers a button that is disabled only
    // through its parent.
    parent.setEnabled (false); // a disabled parent disables the button

    const auto image = f.paint();
    // 255 * 0.45 rounds to an alpha of 115; the icon's 0.35 below gives 89.
    const auto fadedFill = f.fill.withAlpha ((juce::uint8)juce::roundToInt (255 * 0.45f));
    expectNear (image.getPixelAt (3, 12), fadedFill);
    // Box point (6, 8) lies inside the play triangle. The faded icon is painted over the faded
    // fill, so the expected colour blends the two in that order.
    expectNear (IconFixture::at (image, 6, 8), fadedFill.overlaidWith (f.icon.withAlpha ((juce::uint8)juce::roundToInt (255 * 0.35f))));
    // The middle of the top edge: the outline keeps its full colour, and only the fill below it is
    // faded.
    expectNear (image.getPixelAt (14, 0), fadedFill.overlaidWith (trovik::theme::roleColour (role::surface2)), 8);
}

TEST (KitWidgets, TheRecordIconIsRedAndTurnsFromADotIntoASquare)
{
    IconFixture f (IconButton::record);
    const auto red = trovik::theme::readableRed();

    auto dot = f.paint();
    // The centre of the box is red in both shapes, so only the point at (7, 2) tells the dot from
    // the square.
    expectNear (IconFixture::at (dot, 8, 8), red, 16);
    expectNear (IconFixture::at (dot, 7, 2), red, 24); // the circle's top, above the square

    f.button.setToggleState (true, juce::dontSendNotification);
    auto square = f.paint();
    expectNear (IconFixture::at (square, 8, 8), red, 16);
    expectNear (IconFixture::at (square, 7, 2), f.fill);
}

TEST (KitWidgets, TheStarIsOutlinedOffAndSolidOnAndRedoMirrorsUndo)
{
    IconFixture f (IconButton::makeDefault);
    // The fill shows through the star's middle while it is only an outline.
    expectNear (IconFixture::at (f.paint(), 8, 8), f.fill);
    f.button.setToggleState (true, juce::dontSendNotification);
    expectNear (IconFixture::at (f.paint(), 8, 8), f.icon);

    // Starts as true so that the check below proves that iconPath wrote false into it.
    bool filled = true;
    const auto undo = IconButton::iconPath (IconButton::undo, false, filled).getBounds();
    EXPECT_FALSE (filled);
    const auto redo = IconButton::iconPath (IconButton::redo, false, filled).getBounds();
    // Mirroring in a box 16 wide turns x into 16 - x, so undo's right edge becomes redo's left
    // one. An undo reaching from 2 to 13 would give a redo starting at 3.
    EXPECT_FLOAT_EQ (redo.getX(), 16.0f - undo.getRight());
    EXPECT_FLOAT_EQ (redo.getWidth(), undo.getWidth());
    EXPECT_FLOAT_EQ (redo.getY(), undo.getY());
}

TEST (KitWidgets, PressingAnIconButtonShiftsItsIconOnePixel)
{
    IconFixture f (IconButton::play);
    // Scans the middle row from the left. The limit of 0.8 lies between the brightness of fill and
    // icon, and -1 means that no icon pixel was found.
    auto firstIconColumn = [&f] (const juce::Image& image)
    {
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, 12).getBrightness() > 0.8f)
                return x;
        return -1;
    };
    const auto up = firstIconColumn (f.paint());
    // The icon box starts at x = 6 and the triangle 3 pixels into it, so the icon begins in column
    // 9, and in column 10 while pressed.
    EXPECT_EQ (up, 6 + 3);
    EXPECT_EQ (firstIconColumn (f.paint (false, true)), up + 1);
}

TEST (KitWidgets, AddSoundRowHintsDependOnTheExactCancelText)
{
    // The comparison is exact and minds the case, so "cancel" gets the recording hint. A changed
    // button text has to be changed in hintFor too.
    EXPECT_EQ (AddSoundRow::hintFor ("Cancel"), "Play a key or MIDI pad. Click to cancel.");
    for (const auto* text : {"cancel", "+ Add sound", ""})
        EXPECT_EQ (AddSoundRow::hintFor (text), "Click to record a MIDI note") << text;
}

TEST (KitWidgets, ADisabledAddSoundRowFadesItsTexts)
{
    AddSoundRow row;
    row.setButtonText ("+ Add sound");
    row.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    row.setSize (300, 48);
    // The vertical range picks the text: rows 4 to 19 hold the title and rows 26 to 43 the hint.
    auto brightest = [] (const juce::Image& image, int top, int bottom)
    {
        float best = 0.0f;
        for (int y = top; y < bottom; ++y)
            for (int x = 4; x < 200; ++x)
                best = juce::jmax (best, image.getPixelAt (x, y).getPerceivedBrightness());
        return best;
    };
    const auto mantle = trovik::theme::roleColour (role::mantle).getPerceivedBrightness();
    const auto enabled = paintAlone (row);
    row.setEnabled (false);
    const auto disabled = paintAlone (row);

    // The title's strokes reach white when enabled and only 40 % of the way when disabled.
    const auto titleEnabled = brightest (enabled, 4, 20), titleDisabled = brightest (disabled, 4, 20);
    EXPECT_GT (titleEnabled, 0.9f);
    // Measures how far the title gets from the background towards its enabled brightness. With a
    // background of 0.1 and a full title of 1.0, a faded title of 0.46 gives 0.36 / 0.9 = 0.4.
    EXPECT_NEAR ((titleDisabled - mantle) / (titleEnabled - mantle), 0.4f, 0.08f);
    // The hint has no colour set by this test, so it only has to be darker than before.
    EXPECT_LT (brightest (disabled, 26, 44), brightest (enabled, 26, 44));
}

TEST (KitWidgets, ARowButtonPaintsNoBackgroundUnlessHoveredOrPressed)
{
    struct Access : SoundSelectButton
    {
        using SoundSelectButton::paintButton;
    };
    SoundSelectButton button;
    button.setSize (120, 32);
    auto paint = [&button] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 120, 32, true);
        juce::Graphics g (image);
        static_cast<Access&> (button).paintButton (g, highlighted, down);
        return image;
    };
    const auto accent = juce::Colour (trovik::theme::getState().accentColour);
    // The image starts out transparent, so alpha 0 means that the idle button left this pixel
    // alone.
    EXPECT_EQ (paint (false, false).getPixelAt (60, 28).getAlpha(), 0);
    // Hover tints with an alpha of 20 and pressing with 41, and pressing counts even without
    // hover.
    expectNear (paint (true, false).getPixelAt (60, 28), accent.withAlpha ((juce::uint8)0x14));
    expectNear (paint (false, true).getPixelAt (60, 28), accent.withAlpha ((juce::uint8)0x29));
}

TEST (KitWidgets, TheSoundCardHighlightsInItsRowColour)
{
    SoundCard card;
    // The card takes its row colour from the label text colour, so this must be set before a
    // highlight can show it.
    card.setColour (juce::Label::textColourId, chipColour);
    card.setSize (200, 36);
    const auto mantle = trovik::theme::roleColour (role::mantle);

    auto plain = paintAlone (card);
    expectNear (plain.getPixelAt (100, 18), mantle);
    expectNear (plain.getPixelAt (100, 0), mantle.overlaidWith (trovik::theme::roleColour (role::surface2)), 8);

    card.highlighted = true;
    auto lit = paintAlone (card);
    // The fill moves 16 % of the way from the background to the row colour: a channel at 32
    // heading for 128 ends near 47.
    expectNear (lit.getPixelAt (100, 18), mantle.interpolatedWith (chipColour, 0.16f));
    expectNear (lit.getPixelAt (100, 0), chipColour, 8);
}

TEST (KitWidgets, TheNameLabelUnderlinesOnlyWhileHovered)
{
    SoundNameLabel label;
    label.setColour (juce::Label::textColourId, chipColour);
    label.setSize (100, 20);
    // Row 18 of 20 is where the underline goes, and the label has no text that could reach it.
    EXPECT_EQ (paintAlone (label).getPixelAt (50, 18).getAlpha(), 0);

    // The helper's event serves for an enter as well, since the label only has to learn that the
    // mouse is over it.
    label.mouseEnter (mouseUpAt (label, {5, 5}, {}, false));
    expectNear (paintAlone (label).getPixelAt (50, 18), chipColour);

    label.setEnabled (false);
    EXPECT_EQ (paintAlone (label).getPixelAt (50, 18).getAlpha(), 0) << "no underline while disabled";
    label.setEnabled (true);

    // Components start hidden, and hiding a hidden one notifies nobody. Showing the label first
    // makes the next call a real change that clears the hover.
    label.setVisible (true);
    label.setVisible (false);
    EXPECT_FALSE (label.hovered) << "hiding forgets the hover";
}

TEST (KitWidgets, TheNameLabelActivatesOnlyOnAPlainClickOrKey)
{
    SoundNameLabel label;
    label.setSize (100, 20);
    int activations = 0;
    label.onActivate = [&activations]
    { ++activations; };

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool dragged;
        juce::Point<int> at;
        int expected;
    };
    // Each case departs from the plain click in one respect. The label is 100 wide, so x = 100 is
    // the first position outside it.
    for (const auto& c : {Case{"plain click", left, false, {5, 5}, 1},
                          Case{"right click", juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false, {5, 5}, 0},
                          Case{"ctrl click", left.withFlags (juce::ModifierKeys::ctrlModifier), false, {5, 5}, 0},
                          Case{"drag", left, true, {5, 5}, 0},
                          Case{"released outside", left, false, {100, 5}, 0}})
    {
        // One label serves all cases, so the count starts again for each.
        activations = 0;
        label.mouseUp (mouseUpAt (label, c.at, c.mods, c.dragged));
        EXPECT_EQ (activations, c.expected) << c.what;
    }

    activations = 0;
    EXPECT_TRUE (label.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (label.keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
    // A false result leaves the key unused, so it can pass on to the parent. Return and F2 count
    // only without modifiers.
    EXPECT_FALSE (label.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (label.keyPressed (juce::KeyPress (juce::KeyPress::F2Key, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (activations, 2);

    label.setEnabled (false);
    // Disabling has to stop both ways in, the click and the key, so the count stays at 2.
    label.mouseUp (mouseUpAt (label, {5, 5}, left, false));
    EXPECT_FALSE (label.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (activations, 2);
}

TEST (KitWidgets, TheNameFieldHandsUndoAndRedoKeysToItsHook)
{
    DraftNameEditor editor;
    std::vector<juce::KeyPress> asked;
    editor.onUndoRedoKey = [&asked] (const juce::KeyPress& key)
    {
        // Returning true reports the key as used, and keyPressed passes that result on.
        asked.push_back (key);
        return true;
    };
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // The third argument is the typed character, 0 here because a shortcut types none. Both 'z'
    // and, with Shift, 'Z' have to reach the hook.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('Z', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    ASSERT_EQ (asked.size(), 2u);

    // Ctrl+Alt is how AltGr arrives on Windows, where it can type characters, so it must not count
    // as undo. The return values are left unchecked, as they are up to the text editor.
    editor.keyPressed (juce::KeyPress ('z', ctrl | juce::ModifierKeys::altModifier, 0));
    editor.keyPressed (juce::KeyPress ('z', 0, 'z'));
    EXPECT_EQ (asked.size(), 2u) << "Ctrl+Alt+Z and plain keys stay the text editor's";
}
