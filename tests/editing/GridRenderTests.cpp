#include "editing/GridTestSupport.h"
#include "editing/InstrumentRowComponent.h"
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
using namespace vexla::test;

/** A busy pattern: every velocity class, chances, ratchets, a removed base hit, a user edit, a
    20-step row, a velocity stored past a row's end and the playhead. */
void loadBusyPattern (GridFixture& f)
{
    auto& engine = f.engine();
    setRow (engine, 0, "a...x...[xxx]...x...x...", "a...x...x.......x...");
    setRow (engine, 1, "....x.......x.....g.", "....x.......x.....x.");
    setRow (engine, 2, "..g...g...g...g.");
    setRow (engine, 3, "x..x..x..x..x..x");
    setRow (engine, 4, "xgxgxgxg[xxxxx]gxgxgxg");
    setRow (engine, 5, "..a...a...a...a.");
    setLiveChance (engine, 2, 2, 50);
    setLiveChance (engine, 2, 6, 25);
    setLiveChance (engine, 2, 10, 0);
    setLiveChance (engine, 5, 6, 75);
    engine.setStepVelocity (3, 15, 0);  // removed base hit
    engine.setStepVelocity (5, 14, 70); // user edit of an accent
    engine.setStepVelocity (5, 1, 110); // user-added hit
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        engine.liveRows[Vexla::D1].velocity[18] = 110; // stored past the 16-step row's end
    }

    f.processor->loadedSectionIndex = 0;
    f.processor->loadedPatternIndex = 0;
    f.processor->hostPlaying = true;
    TransportSnapshot snapshot;
    snapshot.playing = true;
    snapshot.scaledPpq = 2.3;
    snapshot.hostTimeMs = juce::Time::getMillisecondCounterHiRes();
    f.processor->transportSnapshot.publish (snapshot);
    f.grid.refreshPlayhead();
}

TEST (GridRender, TheBusyGridAndTheRowsInBothAppearances)
{
    for (const auto mode : {0, 1})
    {
        trovik::theme::applySelection ({0, mode}, true);
        const juce::String theme = mode == 0 ? "dark" : "light";

        GridFixture f;
        trovik::theme::applySelection ({0, mode}, true);
        loadBusyPattern (f);

        // Hover over an accent step so its number shows.
        f.grid.mouseMove (f.event (f.cellCentre (5, 2, 20), {}));
        f.grid.mouseMove (f.event (f.cellCentre (0, 0, 20), {}));
        const auto image = f.snapshot();
        saveRender (image, "grid-busy-" + theme);
        saveRender (f.grid.createComponentSnapshot ({0, 0, 380, gridHeight}, true, 3.0f), "grid-busy-" + theme + "-x3");
        EXPECT_EQ (f.grid.getPlayheadSteps()[0], 9);

        // The rows as the editor places them, the grid beside them.
        juce::Component panel;
        panel.setSize (gridWidth + 180, gridHeight);
        panel.addAndMakeVisible (f.grid);
        f.grid.setTopLeftPosition (175, 0);
        std::vector<std::unique_ptr<InstrumentRowComponent>> rows;
        for (int index = 0; index < 6; ++index)
        {
            rows.push_back (std::make_unique<InstrumentRowComponent> (static_cast<Vexla::Instrument> (index), f.engine()));
            const auto top = EditorLayout::rowBoundary (gridHeight, index);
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
