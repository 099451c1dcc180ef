/*
 * Paints the editor's look-and-feel classes and custom button into images in memory and checks
 * chosen pixels, so no window is needed. Some cases take a snapshot of a whole component, others
 * call a single drawing method on a cleared image. The appearance is global state, so cases that
 * depend on it select it before they build or theme a look-and-feel. Sample points are tied to the
 * component sizes set beside them; changing a size means moving the points too.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "trovik/ui/ThemeLookAndFeel.h"
#include "trovik/ui/ThemeState.h"
#include "trovik/ui/ThemeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using Editor = VexlaAudioProcessorEditor;

// A pure magenta, so that a tick painted in the thumb colour stands out from the other colours on
// the knob.
const juce::Colour thumb (0xffff00ff);

// Compares alpha as well as the colour channels, so a faint, half covered edge pixel does not
// count as a match. The tolerance is inclusive.
bool close (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** True when a pixel within one pixel of the point has (nearly) the colour. */
bool colourNear (const juce::Image& image, juce::Point<float> point, juce::Colour colour)
{
    // The 3 x 3 search absorbs rounding of the computed point and antialiasing. Points outside the
    // image are harmless, since JUCE returns transparent black for them.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (close (image.getPixelAt (juce::roundToInt (point.x) + dx, juce::roundToInt (point.y) + dy), colour, 24))
                return true;
    return false;
}

juce::Image snapshot (juce::Component& component)
{
    // At scale 1 an image pixel equals a component unit, so tests can use component coordinates
    // directly.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** With VEXLA_LOOKS_PNG_DIR set to a folder, keeps the painting there for a person to look at. */
void keepForViewing (const juce::Image& image, const juce::String& name)
{
    const auto* folder = std::getenv ("VEXLA_LOOKS_PNG_DIR");
    if (folder == nullptr)
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream appends to an existing file, so the picture of an earlier run has
    // to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // Shown on the window's background colour, three times enlarged.
    juce::Image shown (juce::Image::ARGB, image.getWidth() * 3, image.getHeight() * 3, true);
    {
        // The inner block ends the Graphics context before the image is encoded.
        juce::Graphics g (shown);
        g.fillAll (trovik::theme::roleColour (trovik::theme::role::base));
        // Low quality resampling keeps the enlarged pixels hard edged instead of blurring them.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform::scale (3.0f));
    }
    juce::PNGImageFormat().writeImageToStream (shown, out);
}

// A speed slider themed and sized for pixel checks. The look-and-feel is declared before the
// slider so that it outlives it, and the destructor detaches it first because the slider holds no
// ownership.
struct SpeedKnob
{
    SpeedKnob()
    {
        trovik::theme::applyToLookAndFeel (lookAndFeel);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange (0.0, 4.0, 1.0);
        slider.setColour (juce::Slider::thumbColourId, thumb);
        // tickTip() has the centre (40, 40) and its radii written in for this size.
        slider.setSize (80, 80);
    }
    ~SpeedKnob() { slider.setLookAndFeel (nullptr); }

    /** Where tick k's longer (current) form reaches past the shorter one. */
    juce::Point<float> tickTip (int k) const
    {
        const auto params = slider.getRotaryParameters();
        // The five ticks divide the rotary sweep into four equal parts, so tick 2 sits at its
        // middle. The angle uses the slider's own start and end, whatever the look-and-feel does
        // with the value.
        const auto angle = params.startAngleRadians + (float)k / 4.0f * (params.endAngleRadians - params.startAngleRadians);
        // 80 px knob: radius 30, line width 8, arc radius 26, ticks start at 31.76.
        return juce::Point<float> (40.0f, 40.0f).getPointOnCircumference (31.76f + 5.5f, angle);
    }

    Editor::SpeedSliderLookAndFeel lookAndFeel;
    juce::Slider slider;
};
} // namespace

TEST (EditorLooks, SpeedKnobLightsTheTickOfItsSpeed)
{
    for (const auto* appearance : {"catppuccin-mocha", "catppuccin-latte"})
    {
        vexla::test::showAppearance (appearance);
        SpeedKnob knob;
        const std::pair<double, int> cases[] = {{0.0, 0}, {1.0, 1}, {2.0, 2}, {3.0, 3}, {4.0, 4}};
        for (const auto& [value, litTick] : cases)
        {
            knob.slider.setValue (value, juce::dontSendNotification);
            const auto image = snapshot (knob.slider);
            keepForViewing (image, juce::String ("speed-") + appearance + "-" + juce::String ((int)value));
            // Looks at all five ticks, so a second lit tick fails just as a missing one does.
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ (colourNear (image, knob.tickTip (k), thumb), k == litTick) << appearance << " value " << value << " tick " << k;
        }
    }
}

TEST (EditorLooks, SpeedKnobValuesBeyondTheEndsLightTheEndTicks)
{
    vexla::test::showAppearance (0);
    SpeedKnob knob;
    // The step of 0.1 replaces the fixture's whole steps, which would otherwise snap 0.4 and 3.6
    // away.
    knob.slider.setRange (-2.0, 6.0, 0.1);
    // The tick follows the value itself, rounded and limited to 0..4, not its position in the
    // range. At 0.4 the position is 2.4 / 8 = 0.3, which would point nearest to tick 1, yet tick 0
    // must light; likewise 3.6 must light tick 4, not 3.
    const std::pair<double, int> cases[] = {{-2.0, 0}, {0.4, 0}, {0.5, 1}, {3.6, 4}, {6.0, 4}};
    for (const auto& [value, litTick] : cases)
    {
        knob.slider.setValue (value, juce::dontSendNotification);
        const auto image = snapshot (knob.slider);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (colourNear (image, knob.tickTip (k), thumb), k == litTick) << "value " << value << " tick " << k;
    }
}

TEST (EditorLooks, TransparentLabelLooksLikeTheStockLabel)
{
    vexla::test::showAppearance (0);
    Editor::EditorButtonLookAndFeel lookAndFeel;
    trovik::theme::applyToLookAndFeel (lookAndFeel);
    juce::LookAndFeel_V2 stock;

    juce::Label label ({}, "Sections 12");
    label.setSize (90, 20);
    // With background and outline both fully transparent there is nothing to round or frame, and
    // the result has to equal JUCE's own drawing pixel for pixel.
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffcdd6f4));

    juce::Image ours (juce::Image::ARGB, 90, 20, true), expected (juce::Image::ARGB, 90, 20, true);
    {
        juce::Graphics g (ours);
        lookAndFeel.drawLabel (g, label);
    }
    {
        juce::Graphics g (expected);
        stock.drawLabel (g, label);
    }
    // ASSERT stops at the first differing pixel; EXPECT could report up to 1800 of them.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x)
            ASSERT_EQ (ours.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;
}

TEST (EditorLooks, LabelWithBackgroundIsRoundedAndOutlined)
{
    vexla::test::showAppearance (0);
    Editor::EditorButtonLookAndFeel lookAndFeel;
    juce::Label label ({}, "Edited");
    label.setSize (60, 20);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::darkblue);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawLabel (g, label);
    }
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    // Two pixels in from the left at mid height is already pure fill, clear of the edge and the
    // corners.
    EXPECT_EQ (image.getPixelAt (2, 10), juce::Colours::darkblue);
}

TEST (EditorLooks, TextEditorBackgroundOfAlphaFEPaintsOpaque)
{
    Editor::EditorButtonLookAndFeel lookAndFeel;
    juce::TextEditor editor;
    editor.setSize (40, 20);
    // The alpha is one short of opaque. Painted as it is on the cleared image it would read back
    // as 0xfe, so the 0xff expected below shows that the fill raises it.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xfe203040));
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (image);
        lookAndFeel.fillTextEditorBackground (g, 40, 20, editor);
    }
    EXPECT_EQ (image.getPixelAt (20, 10), juce::Colour (0xff203040));

    editor.setEnabled (false);
    juce::Image disabled (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (disabled);
        lookAndFeel.fillTextEditorBackground (g, 40, 20, editor);
    }
    EXPECT_EQ (disabled.getPixelAt (20, 10).getAlpha(), 122) << "255 x 0.48";
}

TEST (EditorLooks, ButtonConnectedOnItsLeftHasSquareLeftCorners)
{
    vexla::test::showAppearance (0);
    Editor::EditorButtonLookAndFeel lookAndFeel;
    trovik::theme::applyToLookAndFeel (lookAndFeel);
    juce::TextButton button ("Write");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (60, 24);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::darkgrey);

    // Taken before the edges are connected, so the same button provides both the rounded reference
    // and the square result.
    const auto rounded = snapshot (button);
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);
    const auto connected = snapshot (button);
    keepForViewing (connected, "button-connected-left");
    // The button must let go of the look-and-feel before that local object is destroyed; the
    // snapshots are already taken.
    button.setLookAndFeel (nullptr);

    // The rows 0 and 23 are the first and last of a 24 high button. The alpha limits, about a
    // quarter and a half, leave room for antialiasing in the corner pixel.
    for (auto corner : {juce::Point<int> (0, 0), juce::Point<int> (0, 23)})
    {
        EXPECT_LT (rounded.getPixelAt (corner.x, corner.y).getAlpha(), 0x40) << corner.toString();
        EXPECT_GT (connected.getPixelAt (corner.x, corner.y).getAlpha(), 0x80) << "outline follows the square corner " << corner.toString();
    }
    // Connecting the left side must leave the right corners rounded.
    for (auto corner : {juce::Point<int> (59, 0), juce::Point<int> (59, 23)})
        EXPECT_LT (connected.getPixelAt (corner.x, corner.y).getAlpha(), 0x40) << corner.toString();
}

TEST (EditorLooks, DestructiveButtonStaysReadableWhenHovered)
{
    vexla::test::showAppearance (0);
    Editor::EditorButtonLookAndFeel lookAndFeel;
    juce::TextButton button ("Delete");
    button.setSize (60, 24);
    button.getProperties().set (Editor::EditorButtonLookAndFeel::accentLabelProperty, true);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xfff38ba8));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    juce::Image plain (juce::Image::ARGB, 60, 24, true), hovered (juce::Image::ARGB, 60, 24, true);
    {
        juce::Graphics g (plain);
        // The two flags are hover and press. Calling the background method directly keeps the
        // label out of the image, so the centre pixel is pure fill.
        lookAndFeel.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), false, false);
    }
    {
        juce::Graphics g (hovered);
        lookAndFeel.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), true, false);
    }
    EXPECT_EQ (plain.getPixelAt (30, 12), juce::Colour (0xfff38ba8));
    EXPECT_NE (hovered.getPixelAt (30, 12), plain.getPixelAt (30, 12)) << "hover tints the fill";
}

TEST (EditorLooks, AutoAdvanceButtonPaintsAtAnyWidth)
{
    for (const auto* appearance : {"catppuccin-mocha", "catppuccin-latte"})
    {
        vexla::test::showAppearance (appearance);
        Editor::AutoAdvanceButton button;
        button.setButtonText ("Auto-Advance");
        button.setClickingTogglesState (true);

        // Narrower than the x of 14 where the indicator is sampled below, so the painting has to
        // cope with no room for indicator and text.
        button.setSize (10, 24);
        const auto narrow = snapshot (button);
        EXPECT_GT (narrow.getPixelAt (5, 12).getAlpha(), 0);

        button.setSize (120, 24);
        for (bool on : {false, true})
        {
            // Sets the state directly, without a click or a notification to listeners.
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = snapshot (button);
            keepForViewing (image, juce::String ("auto-advance-") + appearance + (on ? "-on" : "-off"));
            // The point lies inside the indicator at mid height, away from its blended edge, which
            // allows an exact comparison with the accent colour.
            const auto indicatorCentre = image.getPixelAt (14, 12);
            if (on)
                EXPECT_EQ (indicatorCentre, juce::Colour (trovik::theme::getState().accentColour)) << appearance;
            else
                EXPECT_NE (indicatorCentre, juce::Colour (trovik::theme::getState().accentColour)) << appearance;
        }
    }
}

TEST (EditorLooks, FillButtonDrawsOnAndOffStates)
{
    for (const auto* appearance : {"catppuccin-mocha", "catppuccin-latte"})
    {
        vexla::test::showAppearance (appearance);
        Editor::FillModeButtonLookAndFeel lookAndFeel;
        trovik::theme::applyToLookAndFeel (lookAndFeel);
        juce::TextButton button ("FILL");
        button.setLookAndFeel (&lookAndFeel);
        button.setClickingTogglesState (true);
        button.setSize (64, 26);
        button.setColour (Editor::FillModeButtonLookAndFeel::fillModeOutlineColourId, juce::Colour (0xff00ff00));

        for (bool on : {false, true})
        {
            button.setToggleState (on, juce::dontSendNotification);
            const auto image = snapshot (button);
            keepForViewing (image, juce::String ("fill-") + appearance + (on ? "-on" : "-off"));
            // The pixel is on the top edge, halfway along. Comparing green with red instead of an
            // exact colour accepts an outline blended with what lies under it, and the check holds
            // for both states.
            EXPECT_GT (image.getPixelAt (32, 0).getGreen(), image.getPixelAt (32, 0).getRed()) << "outline in its own colour";
        }
        // Both objects are created anew for each appearance, so the button is detached before this
        // pass destroys them.
        button.setLookAndFeel (nullptr);
    }
}
