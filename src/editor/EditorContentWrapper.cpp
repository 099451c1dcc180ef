/*
 * Paints the backdrop of the editor's content: base colour, header line, panels, row lines and the
 * outputs caption. The wrapper holds no geometry of its own; it reads the area rectangles from its
 * owner on each paint and hands every resize back to the owner's layoutChildren(). An area that is
 * still empty is skipped, so painting before the first layout is harmless.
 */
#include "editor/VexlaAudioProcessorEditor.h"

#include "trovik/ui/ThemeColours.h"
#include "trovik/ui/ThemeState.h"

namespace
{
constexpr float panelCornerSize = 6.0f;
constexpr juce::uint8 rowLineAlpha = 0x57;
constexpr float captionFontHeight = 12.0f;
constexpr int captionInsetX = 10;
constexpr int captionInsetY = 7;
constexpr int captionMaximumHeight = 18;

namespace theme = trovik::theme;

/** A rounded panel drawn half a unit inside its rectangle, so its outline falls on whole pixels. */
void paintPanel (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill)
{
    if (area.isEmpty())
        return;

    // One unit less in each direction pairs with the half unit offset: an area from 10, 100 wide,
    // gives a shape from 10.5 to 109.5, whose 1 unit outline covers exactly 10 to 110.
    const juce::Rectangle<float> shape{(float)area.getX() + 0.5f,
                                       (float)area.getY() + 0.5f,
                                       (float)juce::jmax (area.getWidth() - 1, 0),
                                       (float)juce::jmax (area.getHeight() - 1, 0)};
    g.setColour (fill);
    g.fillRoundedRectangle (shape, panelCornerSize);
    g.setColour (theme::roleColour (theme::role::surface2));
    g.drawRoundedRectangle (shape, panelCornerSize, 1.0f);
}

/** Lines on the row boundaries the layout gives the instrument rows. */
void paintRowLines (juce::Graphics& g, juce::Rectangle<int> rowsPanel)
{
    // One unit is left free at each side, so the lines do not run over the panel's outline.
    const auto width = juce::jmax (rowsPanel.getWidth() - 2, 0);
    if (rowsPanel.isEmpty() || width == 0)
        return;

    // The rows have 6 units of padding above and below. The 12 taken off here and the 6 added to
    // each line below belong together and must change together.
    const auto gridHeight = juce::jmax (rowsPanel.getHeight() - 12, 0);
    g.setColour (theme::roleColour (theme::role::surface2).withAlpha (rowLineAlpha));
    // Runs from 1 to rowCount - 1, so only boundaries between two rows get a line, not the top or
    // bottom edge.
    for (int k = 1; k < EditorLayout::rowCount; ++k)
        g.fillRect (juce::Rectangle<float> ((float)rowsPanel.getX() + 1.0f,
                                            (float)(rowsPanel.getY() + 6 + EditorLayout::rowBoundary (gridHeight, k)),
                                            (float)width,
                                            1.0f));
}

void paintOutputsCaption (juce::Graphics& g, juce::Rectangle<int> footer)
{
    if (footer.isEmpty())
        return;

    g.setColour (theme::readableSubtext1());
    g.setFont (juce::Font (captionFontHeight, juce::Font::bold));
    // The height is what the insets leave, between 0 and 18: a footer 40 high leaves 26 and is cut
    // to 18, and one 20 high leaves 6.
    g.drawText ("Outputs",
                juce::Rectangle<int> (footer.getX() + captionInsetX,
                                      footer.getY() + captionInsetY,
                                      juce::jmax (footer.getWidth() - 2 * captionInsetX, 0),
                                      juce::jmin (juce::jmax (footer.getHeight() - 2 * captionInsetY, 0), captionMaximumHeight)),
                juce::Justification::centredLeft,
                false);
}
} // namespace

VexlaAudioProcessorEditor::ContentWrapper::ContentWrapper() = default;

VexlaAudioProcessorEditor::ContentWrapper::~ContentWrapper() = default;

void VexlaAudioProcessorEditor::ContentWrapper::setOwner (VexlaAudioProcessorEditor* editor)
{
    // Only stores the pointer, without taking ownership, laying out or repainting. Until it is
    // set, resized() and paint() do nothing.
    owner = editor;
}

void VexlaAudioProcessorEditor::ContentWrapper::resized()
{
    if (owner != nullptr)
        owner->layoutChildren();
}

void VexlaAudioProcessorEditor::ContentWrapper::paint (juce::Graphics& g)
{
    if (owner == nullptr)
        return;

    g.fillAll (theme::roleColour (theme::role::base));

    const auto separator = owner->headerSeparatorArea;
    if (!separator.isEmpty())
    {
        g.setColour (theme::roleColour (theme::role::base));
        g.fillRect (0, 0, EditorLayout::logicalWidth, separator.getY());

        // One physical pixel at every zoom and display density.
        const auto pixelScale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
        g.setColour (theme::roleColour (theme::role::surface2));
        // Dividing by the scale turns a physical pixel into logical units: at a scale of 2 the
        // line is 0.5 high.
        g.fillRect (juce::Rectangle<float> (0.0f, (float)separator.getY(), (float)EditorLayout::logicalWidth, 1.0f / pixelScale));
    }

    paintPanel (g, owner->controlPanelArea, theme::roleColour (theme::role::surface0));
    paintPanel (g, owner->rowsPanelArea, theme::roleColour (theme::role::mantle));
    paintPanel (g, owner->leftFooterArea, theme::roleColour (theme::role::surface0));
    paintPanel (g, owner->rightFooterArea, theme::roleColour (theme::role::surface0));
    paintPanel (g, owner->statusBarArea, theme::roleColour (theme::role::surface0));
    // Drawn after the panels, whose fill would otherwise cover the lines; the same holds for the
    // caption.
    paintRowLines (g, owner->rowsPanelArea);
    paintOutputsCaption (g, owner->rightFooterArea);
}
