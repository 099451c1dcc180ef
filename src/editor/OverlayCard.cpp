/*
 * Supplies the geometry, painting and control colours that an in-window card needs. An overlay
 * sizes its card with extent, places it with centred and hands the rectangle to paint. The style
 * functions copy theme colours into a control when they are called, so they must run again after a
 * theme change, while paint reads the theme at each call. present puts an overlay on screen, and
 * Column divides a limited height among stacked rows.
 */
#include "editor/OverlayCard.h"

#include "editor/VexlaAudioProcessorEditor.h"
#include "trovik/ui/ColourContrast.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace theme = trovik::theme;
namespace role = trovik::theme::role;

constexpr float cardCorner = 6.0f;
// One less than cardCorner, because the outline runs 1 px inside the card's edge.
constexpr float outlineCorner = 5.0f;
constexpr float outlineThickness = 2.0f;
constexpr int titleInset = 25;
constexpr float pressedTint = 0.06f;
constexpr float redHoverTint = 0.08f;
constexpr float redPressTint = 0.16f;
} // namespace

namespace OverlayCard
{
// The small size is not cut to the overlay, so a very small overlay can be exceeded. With
// threshold 440, small size 360 and maximum 690, an overlay of 440 gives 360, 441 gives 361, 600
// gives 520 and 1000 gives 690.
int extent (int overlaySize, int smallThreshold, int smallSize, int maximum)
{
    return juce::jmin (overlaySize <= smallThreshold ? smallSize : overlaySize - 80, maximum);
}

// A card larger than its overlay gets a negative origin and sticks out on both sides: 360 in 300
// starts at -30.
juce::Rectangle<int> centred (int overlayWidth, int overlayHeight, int cardWidth, int cardHeight)
{
    return {(overlayWidth - cardWidth) / 2, (overlayHeight - cardHeight) / 2, cardWidth, cardHeight};
}

void paint (juce::Graphics& g, juce::Rectangle<int> card, int headerHeight, float titleHeight, const juce::String& title)
{
    const auto& palette = theme::getState().palette;
    // Dark palettes dim what lies behind with mantle at about 85% opacity, light ones with the
    // text colour at about 42%.
    g.fillAll (palette.isDark ? theme::roleColour (role::mantle).withAlpha ((juce::uint8)0xD9)
                              : theme::roleColour (role::text).withAlpha ((juce::uint8)0x6B));

    const auto cardArea = card.toFloat();
    g.setColour (theme::roleColour (role::base));
    g.fillRoundedRectangle (cardArea, cardCorner);

    // Only the header's top corners are rounded: a plain band covers the lower ones.
    const auto header = cardArea.withHeight ((float)headerHeight);
    g.setColour (theme::roleColour (role::mantle));
    g.fillRoundedRectangle (header, cardCorner);
    g.fillRect (header.withTop (cardArea.getY() + cardCorner).withBottom (header.getBottom()));

    g.setColour (theme::roleColour (role::text));
    g.setFont (juce::Font (titleHeight, juce::Font::bold));
    g.drawText (title, juce::Rectangle<int> (card.getX() + titleInset, card.getY(), card.getWidth() - 2 * titleInset, headerHeight),
                juce::Justification::centredLeft, true);

    // Drawn last so that the header does not cover it. The 2 px stroke is centred on its path, so
    // the 1 px inset puts its outer edge on the card's edge.
    g.setColour (theme::roleColour (role::overlay2));
    g.drawRoundedRectangle (cardArea.getX() + 1.0f, cardArea.getY() + 1.0f, juce::jmax (0.0f, cardArea.getWidth() - 2.0f),
                            juce::jmax (0.0f, cardArea.getHeight() - 2.0f), outlineCorner, outlineThickness);
}

void styleButton (juce::TextButton& button, juce::Colour fill, juce::Colour text)
{
    button.setColour (juce::TextButton::buttonColourId, fill);
    // Blends toward the theme's text role, not toward the text colour passed in.
    button.setColour (juce::TextButton::buttonOnColourId, theme::blendToward (fill, theme::roleColour (role::text), pressedTint));
    button.setColour (juce::TextButton::textColourOnId, text);
    button.setColour (juce::TextButton::textColourOffId, text);
}

void styleButton (juce::TextButton& button, juce::Colour fill, juce::Colour text, juce::Colour onFill)
{
    // Must come first, since it also sets the pressed fill that the next line replaces.
    styleButton (button, fill, text);
    button.setColour (juce::TextButton::buttonOnColourId, onFill);
}

void styleAccentButton (juce::TextButton& button)
{
    styleButton (button, theme::roleColour (role::surface0), theme::readableAccent(), theme::roleColour (role::surface1));
}

void stylePlainButton (juce::TextButton& button)
{
    styleButton (button, theme::roleColour (role::surface0), theme::roleColour (role::text));
}

juce::Colour textOnRed()
{
    const auto red = theme::roleColour (role::red);
    const auto result = theme::readableTextOn (red, 4.5f);
    const bool systemLook = theme::appearanceIdStartsWith ("cupertino") || theme::appearanceIdStartsWith ("redmond");
    // These two looks keep plain white once it is chosen for red, without the adjustment for the
    // tints below.
    if (systemLook && result == theme::white)
        return result;

    const auto hover = theme::tintTowardText (red, result, true, redHoverTint);
    // The four fills the label must stay legible on: red, hovered, pressed, and pressed on top of
    // the hover tint.
    const juce::Colour backgrounds[] = {red, hover, theme::tintTowardText (red, result, true, redPressTint),
                                        theme::tintTowardText (hover, result, true, redPressTint)};
    return theme::adjustForContrastAgainstAll (result, backgrounds, (int)std::size (backgrounds));
}

void styleRedButton (juce::TextButton& button)
{
    styleButton (button, theme::roleColour (role::red), textOnRed());
    button.getProperties().set (VexlaAudioProcessorEditor::EditorButtonLookAndFeel::accentLabelProperty, true);
}

void styleTextEditor (juce::TextEditor& editor)
{
    const auto text = theme::roleColour (role::text);
    editor.setColour (juce::TextEditor::backgroundColourId, theme::roleColour (role::mantle));
    editor.setColour (juce::TextEditor::textColourId, text);
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
    editor.setColour (juce::TextEditor::shadowColourId, text);
    editor.setColour (juce::TextEditor::outlineColourId, theme::roleColour (role::surface2));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, theme::focusOutlineColour());
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (theme::getState().accentColour).withAlpha ((juce::uint8)0x3D));
    // Setting textColourId affects text added later; what the editor already holds has to be
    // recoloured separately.
    editor.applyColourToAllText (text);
}

void setUpLabel (juce::Label& label, float height)
{
    label.setFont (juce::Font (height, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
}

// The order matters: resized comes before the focus check because it may be what makes focusTarget
// visible, as with the name field of ProjectDirtyOverlay. It is called directly because setBounds
// skips it when the size is unchanged, which would leave the old layout after a change of mode.
void present (juce::Component& overlay, juce::Component& focusTarget)
{
    if (auto* parent = overlay.getParentComponent())
        overlay.setBounds (parent->getLocalBounds());
    overlay.setVisible (true);
    overlay.toFront (false);
    overlay.resized();
    if (focusTarget.isShowing()) // not while the window is off screen
        focusTarget.grabKeyboardFocus();
    overlay.repaint();
}

// Once room is used up, the result has height 0 and y stays put. With room 28, take (9), skip (4)
// and take (116) give heights 9 and 15, and a further take gives 0. Heights are expected not to be
// negative, as jmin would let them through.
juce::Rectangle<int> Column::take (int height)
{
    const auto taken = juce::jmin (height, juce::jmax (room, 0));
    const juce::Rectangle<int> area (x, y, width, taken);
    y += taken;
    room -= taken;
    return area;
}

void Column::skip (int gap)
{
    const auto moved = juce::jmin (gap, juce::jmax (room, 0));
    y += moved;
    room -= moved;
}

void setPointingHand (std::initializer_list<juce::Button*> buttons)
{
    for (auto* button : buttons)
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
} // namespace OverlayCard
