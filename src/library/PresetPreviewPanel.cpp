/*
 * Paints the larger preview beside the list: a frame, the pattern's name, an info line, six
 * labelled rows of step cells and the step numbers below. The overlay fills in the panel's fields
 * and repaints it; the panel keeps no link to the library. Positions come from one previewLayout
 * per paint, so rows, cells and numbers line up.
 */
#include "library/PresetBrowserGeometry.h"
#include "library/PresetSelectOverlay.h"
#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
namespace theme = trovik::theme;

// The order is that of the instrument rows 0 to 5 in the preview's velocities, so a label's
// position is also its row number.
const char* const rowLabels[PresetSelectOverlay::rowCount] = {"Kick", "Snare", "Drum 1", "Drum 2", "Closed Hat", "Open Hat"};

// Hits are coloured by loudness with the limits 100 and 120, as on a selected card. On empty steps
// every fourth column is marked instead, which shows the beats.
juce::Colour cellColour (int velocity, int column)
{
    if (velocity >= 120)
        return theme::roleColour (theme::role::mauve);
    if (velocity >= 100)
        return theme::distinctHighlightColour();
    if (velocity > 0)
        return theme::roleColour (theme::role::teal);
    return theme::roleColour (column % 4 == 0 ? theme::role::surface1 : theme::role::surface0);
}

// Scans every stored step, including those past the pattern's length.
bool rowHasHits (const PresetSelectOverlay::PatternPreview& preview, int row)
{
    for (const auto velocity : preview.velocities[(size_t)row])
        if (velocity > 0)
            return true;
    return false;
}
} // namespace

PresetSelectOverlay::PreviewPanel::~PreviewPanel() = default;

void PresetSelectOverlay::PreviewPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<float> bounds (0.5f, 0.5f, (float)juce::jmax (0, w - 1), (float)juce::jmax (0, h - 1));
    g.setColour (theme::roleColour (theme::role::mantle));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (theme::roleColour (theme::role::surface1));
    g.drawRoundedRectangle (bounds, 5.0f, 1.0f);

    // Without a selection only the empty frame is shown, and the name and preview left from an
    // earlier one are not read.
    if (!hasSelection)
        return;

    const auto layout = PresetBrowserGeometry::previewLayout (w, h, preview.length);

    g.setColour (theme::roleColour (theme::role::text));
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawFittedText (name, layout.name, juce::Justification::centredLeft, 1);

    // Uses the column count and not the raw length, so the text agrees with the number of cells
    // drawn. The dot is left out with an empty category: "House  ·  16 steps" becomes "16 steps".
    const auto info = (category.isNotEmpty() ? category + juce::String::fromUTF8 ("  \xc2\xb7  ") : juce::String()) + juce::String (layout.columns) + " steps";
    g.setColour (theme::roleColour (theme::role::subtext1));
    g.setFont (juce::Font (11.5f, juce::Font::plain));
    g.drawFittedText (info, layout.info, juce::Justification::centredLeft, 1);

    for (int row = 0; row < rowCount; ++row)
    {
        // A row without hits has a dimmer label.
        g.setColour (theme::roleColour (rowHasHits (preview, row) ? theme::role::text : theme::role::subtext0));
        g.setFont (juce::Font (11.5f, juce::Font::plain));
        g.drawFittedText (rowLabels[row], PresetBrowserGeometry::previewRowLabel (layout, row), juce::Justification::centredLeft, 1);

        for (int column = 0; column < layout.columns; ++column)
        {
            g.setColour (cellColour (preview.velocities[(size_t)row][(size_t)column], column));
            g.fillRoundedRectangle (PresetBrowserGeometry::previewCell (layout, row, column), 2.0f);
        }
    }

    g.setColour (theme::roleColour (theme::role::subtext0));
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    // Steps are counted from 1, so 16 columns are numbered 1, 5, 9 and 13.
    for (int column = 0; column < layout.columns; column += 4)
        g.drawText (juce::String (column + 1), PresetBrowserGeometry::previewStepNumber (layout, column), juce::Justification::centredLeft, true);
}
