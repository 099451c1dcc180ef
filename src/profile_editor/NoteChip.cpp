/*
 * Paints a note badge in layers: fill, outline, then the number, all derived from the label's text
 * colour. The owner sets the two public flags and must call repaint itself, since changing them
 * triggers nothing.
 */
#include "profile_editor/NoteChip.h"

#include "profile_editor/KitWidgetPainting.h"
#include "trovik/ui/ThemeColours.h"

namespace KitEditorWidgets
{
NoteChip::~NoteChip() = default;

void NoteChip::paint (juce::Graphics& g)
{
    using namespace KitWidgetPainting;
    const auto colour = findColour (juce::Label::textColourId);
    const auto r = outlineBounds (getWidth(), getHeight());

    // Hover wins over selection. The 0x2E fill is also the top layer in
    // RowAccentColour::backdropFor, so change both together.
    g.setColour (atAlpha (colour, hovered ? 0xFF : (selected ? 0x2E : 0x12)));
    g.fillRoundedRectangle (r, 4.0f);

    if (selected)
    {
        g.setColour (atAlpha (colour, 0xFF));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
    }
    else
    {
        g.setColour (atAlpha (colour, (juce::uint8)juce::roundToInt (255 * 0.35)));
        g.drawRoundedRectangle (r, 4.0f, 0.6f);
    }

    // On the solid hover fill, text in the same colour would vanish.
    g.setColour (hovered ? trovik::theme::readableTextOn (colour, 4.5f) : colour);
    g.setFont (getFont());
    g.drawText (getText(), getLocalBounds(), juce::Justification::centred, false);
}
} // namespace KitEditorWidgets
