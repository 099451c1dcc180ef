/*
 * Turns mouse input on the drum grid into edits of the processor's edit engine. mouseDown chooses
 * a gesture from the buttons and modifiers, records the start cell and, except for a chance drag,
 * applies the first edit at once. mouseDrag then stays with the row where the press landed:
 * vertical movement changes the chance or the sub-hits of the start step, and movement into other
 * columns paints, erases or reverts them. mouseUp clears the gesture state and reports the whole
 * gesture through a single onEdit, while the wheel needs no gesture and reports straight away.
 */
#include "editing/DrumGridComponent.h"

#include "processor/VexlaAudioProcessor.h"

void DrumGridComponent::updateHover (const juce::MouseEvent& e)
{
    const auto cell = hitTestCell (e.position);
    // Off the grid both values become -1, which is also the "no hover" state that mouseExit sets.
    const auto row = cell.valid ? cell.row : -1;
    const auto step = cell.valid ? cell.step : -1;
    if (row != hoverRow || step != hoverStep)
    {
        hoverRow = row;
        hoverStep = step;
        repaintChanges();
    }
}

void DrumGridComponent::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e);
    updateChanceFeedback (hoverRow, hoverStep);
}

void DrumGridComponent::mouseExit (const juce::MouseEvent&)
{
    // A chance drag may carry the pointer outside the grid, so its feedback stays up until the
    // gesture ends.
    if (!chanceDragActive)
    {
        setTooltip ({});
        if (onHoverText)
            onHoverText ({});
    }

    if (hoverRow >= 0 || hoverStep >= 0)
    {
        hoverRow = hoverStep = -1;
        repaintChanges();
    }
}

void DrumGridComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto cell = hitTestCell (e.position);
    if (!cell.valid)
        return;

    updateHover (e);
    revertMode = false;
    chanceDragActive = false;

    auto& engine = processor.editEngine;
    const auto& mods = e.mods;
    const auto step = (size_t)cell.step;

    // An Alt press with the left button returns whether or not it hits an active step, so it never
    // falls through to painting. On an active step it only records the start; the chance is first
    // written by mouseDrag.
    if (mods.isAltDown() && mods.isLeftButtonDown())
    {
        const auto live = engine.getRow (cell.row);
        if (live.velocity[step] > 0)
        {
            chanceDragActive = true;
            // This value serves twice: mouseDrag computes each new chance from it rather than from
            // the last one, and mouseUp compares against it.
            chanceAtDragStart = live.chance[step];
            dragRow = cell.row;
            dragStep = cell.step;
            dragStartY = e.getPosition().y;
            editMade = false;
            gestureActive = true;
            updateChanceFeedback (cell.row, cell.step);
            setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        }
        return;
    }

    if (mods.isRightButtonDown())
    {
        if (mods.isCtrlDown())
        {
            editMade = engine.revertStep (cell.row, cell.step);
            revertMode = true;
        }
        else
        {
            engine.setStepVelocity (cell.row, cell.step, 0);
            editMade = true;
        }
        paintOn = false;
        paintVelocity = 0;
    }
    else
    {
        paintVelocity = mods.isShiftDown() ? accentVelocity : (mods.isCtrlDown() ? calmVelocity : normalVelocity);

        // A plain click on a step already at the normal velocity leaves it alone.
        const auto live = engine.getRow (cell.row);
        // A step at or past the row's length is never "already there", so clicking it still
        // reaches setStepVelocity even if a velocity is stored for it.
        const auto alreadyThere = cell.step < live.length && live.velocity[step] > 0 && !mods.isShiftDown() && !mods.isCtrlDown() && live.velocity[step] == paintVelocity;
        if (!alreadyThere)
        {
            engine.setStepVelocity (cell.row, cell.step, paintVelocity);
            editMade = true;
        }
        paintOn = true;
    }

    gestureActive = true;
    dragRow = cell.row;
    dragStep = cell.step;
    dragStartY = e.getPosition().y;
    ratchetSteps = 0;
    // The start step counts as painted from the outset, so dragging away and back does not write
    // it a second time.
    paintedSteps = {cell.step};
    repaintChanges();
}

bool DrumGridComponent::writeChance (int row, int step, int chance)
{
    auto& engine = processor.editEngine;
    // The reference into liveRows is used only while this lock is held. A missing row, a step
    // outside the row or an unchanged value returns false, which keeps editMade untouched in
    // mouseDrag.
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    const auto live = engine.liveRows.find (static_cast<Vexla::Instrument> (row));
    if (live == engine.liveRows.end() || step < 0 || step >= juce::jmin (live->second.length, Vexla::RowPattern::maxSteps))
        return false;

    auto& stored = live->second.chance[(size_t)step];
    if (stored == chance)
        return false;
    stored = chance;
    return true;
}

void DrumGridComponent::paintDragStep (int step)
{
    auto& engine = processor.editEngine;
    // revertStep stands first in the expression so that it still runs when editMade is already
    // true; the other order would short-circuit and skip the revert.
    if (revertMode)
        editMade = engine.revertStep (dragRow, step) || editMade;
    else
    {
        engine.setStepVelocity (dragRow, step, paintOn ? paintVelocity : 0);
        editMade = true;
    }
}

void DrumGridComponent::mouseDrag (const juce::MouseEvent& e)
{
    updateHover (e);
    if (!gestureActive)
        return;

    const auto y = e.getPosition().y;

    if (chanceDragActive)
    {
        const auto chance = GridGestureMath::chanceForDrag (chanceAtDragStart, dragStartY, y);
        if (GridGestureMath::isWrittenChance (chance) && writeChance (dragRow, dragStep, chance))
            editMade = true;
        updateChanceFeedback (dragRow, dragStep);
        repaintChanges();
        return;
    }

    // In revert mode vertical movement has no effect on sub-hits, so the drag goes straight to the
    // cell test below.
    if (!revertMode)
    {
        const auto columns = columnCount();
        const auto width = (float)getWidth();
        const auto x = e.position.x;
        // The test uses x alone, so the pointer may move above or below the grid and still adjust
        // the start step. The explicit x >= 0 matters because columnAt maps a point slightly left
        // of the grid to column 0.
        const auto inStartColumn = x >= 0.0f && x < width && GridGeometry::columnAt (x, width, columns) == dragStep;
        if (inStartColumn)
        {
            const auto units = GridGestureMath::ratchetUnits (dragStartY, y);
            if (units != ratchetSteps)
            {
                // units is the total since the press, while the engine takes a change. With 1 unit
                // applied and a total of 3 it gets 2; going back to a total of 0 then gives -3.
                processor.editEngine.adjustSubHits (dragRow, dragStep, units - ratchetSteps);
                editMade = true;
                ratchetSteps = units;
                repaintChanges();
            }
            return;
        }
    }

    const auto cell = hitTestCell (e.position);
    // Leaving the start row paints nothing, and a step already in paintedSteps is not written
    // again in this gesture.
    if (!cell.valid || cell.row != dragRow || paintedSteps.count (cell.step) != 0)
        return;

    paintedSteps.insert (cell.step);
    paintDragStep (cell.step);
    repaintChanges();
}

void DrumGridComponent::mouseUp (const juce::MouseEvent&)
{
    chanceBubble.setVisible (false);

    // A chance drag is judged by its end result: going from 50 to 80 and back to 50 reports no
    // change, although editMade is true by then.
    const auto changed = chanceDragActive ? processor.editEngine.getRow (dragRow).chance[(size_t)juce::jlimit (0, Vexla::RowPattern::maxSteps - 1, dragStep)] != chanceAtDragStart
                                          : editMade;

    chanceDragActive = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);

    gestureActive = false;
    dragRow = dragStep = -1;
    revertMode = false;
    dragStartY = 0;
    ratchetSteps = 0;
    editMade = false;
    paintedSteps.clear();

    // The gesture fields are reset before the callback, so onEdit runs with no gesture in
    // progress.
    if (changed && onEdit)
        onEdit();
}

void DrumGridComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    const auto cell = hitTestCell (e.position);
    if (!cell.valid)
    {
        juce::Component::mouseWheelMove (e, details);
        return;
    }

    const auto units = wheel.consume (cell.row, cell.step, details, juce::Time::getMillisecondCounter());
    if (units == 0)
        return;

    processor.editEngine.adjustSubHits (cell.row, cell.step, units);
    if (onEdit)
        onEdit();
    repaintChanges();
}
