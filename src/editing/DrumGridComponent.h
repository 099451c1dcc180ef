#pragma once

#include "editing/GateChanceBubble.h"
#include "editing/GridChanges.h"
#include "editing/GridGeometry.h"
#include "editing/GridGestureMath.h"

#include <JuceHeader.h>

#include <array>
#include <memory>
#include <set>

class VexlaAudioProcessor;

/** The step grid: six instrument rows, one column per step of the edited pattern. It keeps no
    copy of the pattern: every paint reads the edit engine's live rows, each lookup under the
    engine's lock and none while drawing. Clicks, drags and the wheel edit the live rows. */
class DrumGridComponent : public juce::Component,
                          public juce::Timer,
                          public juce::SettableTooltipClient
{
public:
    explicit DrumGridComponent (VexlaAudioProcessor& processor);
    ~DrumGridComponent() override;

    /** Called after a gesture or a wheel step changed the pattern. */
    std::function<void()> onEdit;
    /** Called with the grid's hover hint; empty when there is none. */
    std::function<void (const juce::String&)> onHoverText;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    /** Repaints what changed since the last tick: the playhead's cells, and the cells (or the whole
        grid) whose drawing changed; nothing while nothing changes. */
    void timerCallback() override;

    /** Recomputes the step each row's playhead marks and repaints the cells that changed. */
    void refreshPlayhead();

    /** Compares what the grid shows now (apart from the playhead) with what the last tick saw, and
        repaints the areas that differ. */
    void repaintChanges();

    /** The cell under a point in the grid's coordinates, for the current column count. */
    GridGeometry::GridCell hitTestCell (juce::Point<float> position);

    /** Rebuilds the hover text of a cell, shows and places the chance bubble during a chance
        drag, then sets the tooltip and reports the text through onHoverText. */
    void updateChanceFeedback (int row, int step);

    /** The steps the playhead marks, per row; -1 none. */
    const GridGeometry::PlayheadSteps& getPlayheadSteps() const noexcept { return playheadSteps; }
    GateChanceBubble& getChanceBubble() noexcept { return chanceBubble; }

private:
    /** Velocities a press paints. */
    static constexpr int accentVelocity = 127;
    static constexpr int normalVelocity = 110;
    static constexpr int calmVelocity = 70;

    VexlaAudioProcessor& processor;

    int paintVelocity = normalVelocity;
    bool chanceDragActive = false;
    int chanceAtDragStart = 100;
    GateChanceBubble chanceBubble;
    bool gestureActive = false;
    bool paintOn = true;
    bool revertMode = false;
    int dragRow = -1, dragStep = -1;
    int dragStartY = 0;
    int ratchetSteps = 0;
    bool editMade = false;
    std::set<int> paintedSteps;
    int hoverRow = -1, hoverStep = -1;
    GridGestureMath::WheelAccumulator wheel;
    int rowCount = GridGeometry::rowCount;
    GridGeometry::PlayheadSteps playheadSteps;
    std::unique_ptr<juce::VBlankAttachment> displayRefresh;
    GridDrawing drawn;

    GridGeometry::RowLengths liveRowLengths();
    /** Everything a paint draws apart from the playhead, copied out of the edit engine. */
    GridPaintState readPaintState();
    int columnCount();
    void updateHover (const juce::MouseEvent&);
    bool writeChance (int row, int step, int chance);
    void paintDragStep (int step);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumGridComponent)
};
