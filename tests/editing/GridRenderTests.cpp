/*
 * Renders a busy pattern in the dark and light appearances, first the grid alone and then beside
 * its six instrument rows. The images are for looking at and are written only when the output
 * folder is set; the one value asserted is the playhead step.
 */
#include "editing/GridTestSupport.h"
#include "editing/InstrumentRowComponent.h"
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;

TEST (GridRender, TheBusyGridAndTheRowsInBothAppearances)
{
    for (const auto mode : {0, 1})
    {
        trovik::theme::applySelection ({0, mode}, true);
        const juce::String theme = mode == 0 ? "dark" : "light";

        GridFixture f;
        // Selected again because the GridFixture constructor switches to {0, 0}, which would make
        // the light pass render dark.
        trovik::theme::applySelection ({0, mode}, true);
        loadBusyPattern (f);

        // Hover over an accent step so its number shows.
        f.grid.mouseMove (f.event (f.cellCentre (5, 2, 20), {}));
        // The longest row of the pattern has 20 steps, so cell centres are computed for 20
        // columns.
        f.grid.mouseMove (f.event (f.cellCentre (0, 0, 20), {}));
        const auto image = f.snapshot();
        saveRender (image, "grid-busy-" + theme);
        saveRender (f.grid.createComponentSnapshot ({0, 0, 380, gridHeight}, true, 3.0f), "grid-busy-" + theme + "-x3");
        // The pattern publishes 2.3 beats, and 2.3 * 4 = 9.2 falls in step 9.
        EXPECT_EQ (f.grid.getPlayheadSteps()[0], 9);

        // The rows as the editor places them, the grid beside them.
        juce::Component panel;
        panel.setSize (gridWidth + 180, gridHeight);
        // A component has one parent, so this takes the grid out of the fixture's window; the
        // snapshots of the grid alone come before it.
        panel.addAndMakeVisible (f.grid);
        f.grid.setTopLeftPosition (175, 0);
        std::vector<std::unique_ptr<InstrumentRowComponent>> rows;
        for (int index = 0; index < 6; ++index)
        {
            rows.push_back (std::make_unique<InstrumentRowComponent> (static_cast<Vexla::Instrument> (index), f.engine()));
            const auto top = EditorLayout::rowBoundary (gridHeight, index);
            // The height is the distance to the next boundary, so neighbouring rows meet without
            // gap or overlap.
            rows.back()->setBounds (10, top, 160, EditorLayout::rowBoundary (gridHeight, index + 1) - top);
            panel.addAndMakeVisible (*rows.back());
        }
        auto withRows = juce::Image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            juce::Graphics g (withRows);
            g.fillAll (trovik::theme::roleColour (trovik::theme::role::base));
            panel.paintEntireComponent (g, true);
        }
        saveRender (withRows, "rows-and-grid-" + theme);
        panel.removeAllChildren();
    }
}
} // namespace
