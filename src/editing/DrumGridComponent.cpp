/*
 * Draws the step grid and repaints only the areas that changed. A 30 Hz timer runs refreshPlayhead
 * and repaintChanges, and a display-refresh callback runs refreshPlayhead as well. Each compares
 * fresh state with what it remembered, in playheadSteps and drawn, and stores the new state once
 * the repaints are requested. Pattern data is read from the edit engine each time, while paint
 * takes the playhead from the stored steps.
 */
#include "editing/DrumGridComponent.h"

#include "editing/DrumGridPainter.h"
#include "editing/GridHintText.h"
#include "editing/PlayheadExtrapolation.h"
#include "processor/VexlaAudioProcessor.h"

namespace
{
constexpr int timerHz = 30;
constexpr int bubbleDistance = 8;
constexpr int bubbleArrowLength = 6;

/** The component the chance bubble lives in: the plug-in window, or the topmost ancestor. */
juce::Component& bubbleHost (juce::Component& grid)
{
    // JUCE clips a child to its parent's bounds, so the bubble needs a host larger than the grid
    // to reach beyond the grid's edges.
    if (auto* editor = grid.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return *editor;
    return *grid.getTopLevelComponent();
}
} // namespace

DrumGridComponent::DrumGridComponent (VexlaAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    // Must precede the timer and the display callback, since the first refreshPlayhead compares
    // against these steps.
    playheadSteps.fill (-1);
    startTimerHz (timerHz);
    displayRefresh = std::make_unique<juce::VBlankAttachment> (this, [this]
                                                               { refreshPlayhead(); });
}

DrumGridComponent::~DrumGridComponent()
{
    // The callback captures this, so it is removed before the members it uses are destroyed.
    displayRefresh.reset();
    stopTimer();
}

GridGeometry::RowLengths DrumGridComponent::liveRowLengths()
{
    GridGeometry::RowLengths lengths;
    // Rows the engine does not hold keep the default length.
    lengths.fill (Vexla::RowPattern::defaultLength);

    auto& engine = processor.editEngine;
    // Held only while lengths are copied. A juce::SpinLock is not re-entrant, so callers must not
    // already hold engine.lock.
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    for (const auto& [row, pattern] : engine.liveRows)
        if (row >= 0 && row < GridGeometry::rowCount)
            lengths[(size_t)row] = pattern.length;
    return lengths;
}

int DrumGridComponent::columnCount()
{
    return GridGeometry::columnCount (liveRowLengths());
}

GridGeometry::GridCell DrumGridComponent::hitTestCell (juce::Point<float> position)
{
    return GridGeometry::hitTestCell (position, (float)getWidth(), (float)getHeight(), columnCount());
}

GridPaintState DrumGridComponent::readPaintState()
{
    GridPaintState state;
    state.width = getWidth();
    state.height = getHeight();
    state.columns = columnCount();
    for (int row = 0; row < rowCount; ++row)
        state.rows[(size_t)row] = GridRowState::read (processor.editEngine, row);
    state.hoverRow = hoverRow;
    state.hoverStep = hoverStep;
    return state;
}

void DrumGridComponent::paint (juce::Graphics& g)
{
    auto state = readPaintState();
    // Added here and not in readPaintState, so that a moving playhead does not count as a change
    // in repaintChanges.
    state.playheadSteps = playheadSteps;
    DrumGridPainter::paint (g, state);
}

void DrumGridComponent::resized() {}

void DrumGridComponent::timerCallback()
{
    refreshPlayhead();
    repaintChanges();
}

void DrumGridComponent::repaintChanges()
{
    auto now = GridDrawing::inCurrentTheme (readPaintState());
    for (const auto& area : GridChanges::areasToRepaint (drawn, now))
        repaint (area);
    drawn = std::move (now);
}

void DrumGridComponent::refreshPlayhead()
{
    const auto section = processor.editEngine.getCurrentSectionIndex();

    int editedChip = 0;
    {
        // The block limits the lock to copying the index; nothing below runs under it.
        const juce::ScopedLock hold (processor.selectionLock);
        editedChip = processor.selectedSongSlotIndex;
    }

    const auto loadedPattern = processor.loadedPatternIndex.load();
    // The playhead shows only while the host plays the section being edited, and the loaded
    // pattern is the edited one. A negative loaded pattern matches whichever pattern is edited.
    const auto showsPosition = processor.loadedSectionIndex.load() == section && processor.hostPlaying.load() && (loadedPattern < 0 || loadedPattern == editedChip);

    GridGeometry::PlayheadSteps steps;
    // Without a position to show, every row stays at -1, and the comparison below then clears
    // marks left from before.
    steps.fill (-1);

    if (showsPosition)
    {
        TransportSnapshot snapshot;
        const auto read = processor.transportSnapshot.read (snapshot);
        const auto position = PlayheadExtrapolation::gridPosition (read, snapshot, processor.scaledPpq.load(), juce::Time::getMillisecondCounterHiRes());
        const auto lengths = liveRowLengths();
        // All rows share one position but use their own lengths, so rows of different lengths can
        // mark different steps.
        for (size_t row = 0; row < steps.size(); ++row)
            steps[row] = GridGeometry::playheadStep (position, lengths[row]);
    }

    if (steps == playheadSteps)
        return;

    // Takes both old and new steps, so the cells the playhead leaves are redrawn too; the old
    // steps must not be overwritten before this.
    for (const auto& area : GridGeometry::playheadRepaintAreas (playheadSteps, steps, columnCount(), getWidth(), getHeight()))
        repaint (area);

    playheadSteps = steps;
}

void DrumGridComponent::updateChanceFeedback (int row, int step)
{
    juce::String text;
    auto stepIsOn = false;

    // A negative row or step skips the lookup and leaves the text empty, which clears the tooltip
    // and the reported hint below.
    if (row >= 0 && step >= 0)
    {
        const auto live = processor.editEngine.getRow (row);
        // Both bounds are tested before the velocity is indexed. A velocity of 0 means the step is
        // off and gets no hint.
        stepIsOn = step < live.length && step < Vexla::RowPattern::maxSteps && live.velocity[(size_t)step] > 0;
        if (stepIsOn)
            text = GridHintText::chanceHover (live.chance[(size_t)step]);

        if (stepIsOn && chanceDragActive)
        {
            const auto target = GridGeometry::chanceBubbleTarget (row, step, columnCount(), getWidth(), getHeight());
            auto& host = bubbleHost (*this);
            // Added without being shown; it becomes visible only after its chance and position are
            // set, so it does not appear at a stale place.
            if (chanceBubble.getParentComponent() != &host)
                host.addChildComponent (chanceBubble);

            chanceBubble.applyTheme();
            chanceBubble.setChance (live.chance[(size_t)step]);

            // Placement is decided and set in the host's coordinates, because the host is the
            // bubble's parent.
            const auto targetInHost = host.getLocalArea (this, target);
            chanceBubble.setAllowedPlacement (GridGeometry::chanceBubbleGoesBelow (targetInHost.getY()) ? juce::BubbleComponent::below
                                                                                                        : juce::BubbleComponent::above);
            chanceBubble.setPosition (targetInHost, bubbleDistance, bubbleArrowLength);
            chanceBubble.setVisible (true);
            // Passing false raises the bubble without taking keyboard focus.
            chanceBubble.toFront (false);
            chanceBubble.repaint();
        }
    }

    setTooltip (text);
    if (onHoverText)
        onHoverText (text);
}

void DrumGridComponent::mouseDoubleClick (const juce::MouseEvent&) {}
