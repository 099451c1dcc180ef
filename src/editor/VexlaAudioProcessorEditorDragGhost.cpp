/*
 * Shows a dragged pattern under the pointer. Pointer, drop target and surrounding geometry are
 * gathered into one set of inputs in the content's coordinates, and DragGhostPlacement turns them
 * into the ghost's bounds.
 */
#include "editor/DragGhostPlacement.h"
#include "editor/PatternDragGhost.h"
#include "editor/VexlaAudioProcessorEditor.h"

void VexlaAudioProcessorEditor::showPatternDragGhost (const Vexla::PatternData& pattern, juce::Point<int> screenPosition,
                                                      int targetKind, int targetTab, int insertIndex)
{
    if (dragGhost == nullptr || songRow == nullptr)
        return;

    // The ghost's parent holds the editor's content; the layout's rectangles are in its coordinates.
    auto& content = dragGhost->getParentComponent() != nullptr ? *dragGhost->getParentComponent() : static_cast<juce::Component&> (*this);

    DragGhostPlacement::Inputs inputs;
    // A null source component means screen coordinates in JUCE; the conversion also undoes the
    // content's scaling.
    inputs.pointer = content.getLocalPoint (nullptr, screenPosition);
    inputs.targetKind = targetKind;
    inputs.targetTab = targetTab;
    inputs.insertIndex = insertIndex;
    // Without a strip, its bounds and layout keep the defaults of Inputs.
    if (sectionStrip != nullptr)
    {
        inputs.stripBounds = content.getLocalArea (sectionStrip.get(), sectionStrip->getLocalBounds());
        inputs.stripLayout = sectionStrip->computeLayout();
    }
    inputs.songRowHeight = songRow->getHeight();
    inputs.songArea = controlPanelArea;
    inputs.contentBounds = content.getLocalBounds();

    dragGhost->pattern = pattern;
    dragGhost->setBounds (DragGhostPlacement::place (inputs));
    dragGhost->setVisible (true);
    // Passing false raises the ghost without taking keyboard focus.
    dragGhost->toFront (false);
    dragGhost->repaint();
}
