/*
 * Keeps a copy of a pattern chain and turns mouse input, repeat choices and playback updates into
 * edits, callbacks and repaints. A press records a possible drag, movement past the threshold
 * starts it, and the release either reports a chosen chip or offers the drop outside before
 * reordering. Edits to the chain run onBeforeChainEdit first, then change the copy and its repeat
 * buttons, and finally call onChainEdited. Chips are addressed by index throughout, so indices
 * must be checked or renumbered whenever the chain changes. Scrolling is separate: moved() starts
 * a timer, and its callback snaps the viewport.
 */
#include "editing/SongRowComponent.h"

#include "editing/RepeatCountText.h"
#include "editing/SongAreaGeometry.h"
#include "editing/SongRowGeometry.h"
#include "editor/EditorHoverHints.h"

namespace
{
/** A press turns into a drag once the pointer is this far from it, in whole pixels. */
constexpr int dragThreshold = 5;
/** Progress changes up to this size are not drawn. */
constexpr float progressEpsilon = 0.0001f;
/** The row snaps to a chip boundary this long after the scrolling stopped. */
constexpr int scrollSnapDelayMs = 150;

constexpr auto chipWidth = (float)SongAreaGeometry::itemWidth;
constexpr auto chipPitch = (float)SongAreaGeometry::itemPitch;
} // namespace

SongRowComponent::SongRowComponent()
{
    setRepaintsOnMouseActivity (true);
}

SongRowComponent::~SongRowComponent() = default;

void SongRowComponent::setChain (std::vector<Vexla::PatternData> newChain)
{
    chain = std::move (newChain);
    // A press or drag refers to the old chain by index, so it must not survive into the new one.
    resetDrag();
    if (!isChip (selectedChip))
        selectedChip = -1;
    if (!isChip (playingChip))
        playingChip = -1;
    syncRepeatButtons();
    repaint();
}

void SongRowComponent::setEditedChips (std::vector<int> chips)
{
    if (chips == editedChips)
        return;
    editedChips = std::move (chips);
    repaint();
}

void SongRowComponent::repaintColumns (juce::Range<int> columns)
{
    if (!columns.isEmpty() && getHeight() >= 1)
        repaint (columns.getStart(), 0, columns.getLength(), getHeight());
}

void SongRowComponent::setPlaybackProgress (int chip, float progress)
{
    if (!isChip (chip))
        chip = -1;
    // NaN is handled separately because limiting works by comparisons, which are all false for NaN
    // and would let it through.
    progress = std::isnan (progress) ? 0.0f : juce::jlimit (0.0f, 1.0f, progress);

    const auto chipColumns = [this] (int index, float from, float to)
    { return SongAreaGeometry::progressRepaintColumns ((float)index * chipPitch, chipWidth, from, to, getWidth()); };

    if (chip == playingChip)
    {
        // Returns without storing the value, so tiny steps add up against the last drawn progress
        // until they exceed the tolerance.
        if (std::abs (progress - playingProgress) <= progressEpsilon)
            return;
        if (chip >= 0)
            repaintColumns (chipColumns (chip, playingProgress, progress));
    }
    else
    {
        // When playback changes chip, the old and the new one are repainted over their full width,
        // as more than the progress band may look different.
        if (isChip (playingChip))
            repaintColumns (chipColumns (playingChip, 0.0f, 1.0f));
        if (chip >= 0)
            repaintColumns (chipColumns (chip, 0.0f, 1.0f));
    }
    playingChip = chip;
    playingProgress = progress;
}

void SongRowComponent::setSelectedChip (int chip)
{
    if (!isChip (chip))
        chip = -1;
    // Selecting the same chip again neither repaints nor scrolls back to it.
    if (chip == selectedChip)
        return;

    selectedChip = chip;
    if (auto* viewport = enclosingViewport(); viewport != nullptr && chip >= 0)
    {
        const auto viewX = viewport->getViewPositionX();
        const auto target = SongRowGeometry::scrollPositionShowing (chip, viewX, viewport->getViewWidth());
        if (target != viewX)
            scrollViewTo (*viewport, target);
    }
    repaint();
}

void SongRowComponent::setHoverIndex (int index)
{
    if (index == hoverIndex)
        return;
    hoverIndex = index;
    repaint();
}

void SongRowComponent::setDragOverSectionStrip (bool over)
{
    if (over == dragOverSectionStrip)
        return;
    dragOverSectionStrip = over;
    repaint();
}

juce::Viewport* SongRowComponent::enclosingViewport() const
{
    return findParentComponentOfClass<juce::Viewport>();
}

void SongRowComponent::scrollViewTo (juce::Viewport& viewport, int x)
{
    viewport.setViewPosition (x, viewport.getViewPositionY());
    // Read back instead of storing x, because the viewport limits the position to its scrollable
    // range.
    lastScrollX = viewport.getViewPositionX();
}

void SongRowComponent::syncRepeatButtons()
{
    const auto count = getChainLength();
    // Only the difference in count is created or deleted; the remaining buttons are reused and
    // relabelled below.
    while (repeatButtons.size() > count)
        repeatButtons.removeLast();
    while (repeatButtons.size() < count)
        addAndMakeVisible (repeatButtons.add (new RepeatCountButton()));

    for (int i = 0; i < count; ++i)
    {
        auto& button = *repeatButtons[i];
        const auto passes = chain[(size_t)i].repeatCount;
        // The stored name, blanks included: the tooltip names the pattern as the user wrote it.
        const auto name = juce::String::fromUTF8 (chain[(size_t)i].name.c_str());
        button.repeatCount = passes;
        const auto text = repeatCountText (passes);
        if (button.getButtonText() != text)
            button.setButtonText (text);
        button.setTitle (name + ": " + juce::String (passes) + " total passes");
        button.setTooltip (name + ": play " + juce::String (passes) + " times in total. Click to choose 1" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")) + "8 passes.");
        button.repaint();
        button.onRepeatChosen = [this, i] (int passesChosen)
        { setRepeatCount (i, passesChosen); };
    }

    // Without an enclosing viewport the row keeps its present size.
    if (auto* viewport = enclosingViewport())
        setSize (SongRowGeometry::rowWidth (count, viewport->getMaximumVisibleWidth()), SongRowGeometry::rowHeight);
    // setSize does not call resized() when the size stays the same, so new buttons would be left
    // without bounds.
    resized();
}

void SongRowComponent::setRepeatCount (int chip, int count)
{
    if (onBeforeChainEdit)
        onBeforeChainEdit();
    // Checked after the callback, so the index is tested against the chain as the callback leaves
    // it.
    if (!isChip (chip))
        return;

    chain[(size_t)chip].repeatCount = count;
    syncRepeatButtons();
    if (onChainEdited)
        onChainEdited();
    repaint();
}

void SongRowComponent::resized()
{
    for (int i = 0; i < repeatButtons.size(); ++i)
        repeatButtons[i]->setBounds (SongRowGeometry::repeatButtonBounds (i, getHeight()));
}

void SongRowComponent::moved()
{
    // Each move restarts the countdown, so the snap comes only after 150 ms without movement.
    if (enclosingViewport() != nullptr)
        startTimer (scrollSnapDelayMs);
    else
        stopTimer();
}

void SongRowComponent::timerCallback()
{
    auto* viewport = enclosingViewport();
    if (viewport == nullptr)
    {
        stopTimer();
        return;
    }

    // Wait while the user still holds the scroll bar or the row.
    auto& scrollBar = viewport->getHorizontalScrollBar();
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        // Returning from this loop leaves the timer running, so the check repeats every 150 ms
        // until the pointer lets go.
        if (!source.isDragging())
            continue;
        auto* under = source.getComponentUnderMouse();
        if (under != nullptr && (under == &scrollBar || scrollBar.isParentOf (under) || under == this || isParentOf (under)))
            return;
    }

    scrollViewTo (*viewport, SongRowGeometry::snappedScrollPosition (viewport->getViewPositionX(), lastScrollX));
    // Must follow the scroll: scrolling moves the row, which calls moved() and starts the timer
    // again.
    stopTimer();
}

int SongRowComponent::chipIndexAt (juce::Point<int> point) const
{
    return SongRowGeometry::chipIndexAt (getChainLength(), getHeight(), point);
}

void SongRowComponent::resetDrag()
{
    // dragPosition keeps its old value, which is harmless to mouseDrag because it returns while
    // there is no source chip.
    dragSourceChip = -1;
    dropSlot = -1;
    dragging = false;
    dragOverSectionStrip = false;
}

void SongRowComponent::mouseMove (const juce::MouseEvent& e)
{
    if (dragging)
        return;

    const auto hit = chipIndexAt (e.getPosition());
    // The add slot's index equals the chain length, so isChip rejects it and the cursor stays
    // normal there.
    setMouseCursor (isChip (hit) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setHoverIndex (hit);
}

void SongRowComponent::mouseExit (const juce::MouseEvent&)
{
    // During a drag the hovered index is kept, even when the pointer leaves the row.
    if (!dragging)
        setHoverIndex (SongRowGeometry::outside);
}

void SongRowComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    const auto hit = chipIndexAt (position);
    // The add slot is handled before anything else; only the left button adds, and no menu opens
    // there.
    if (hit == getChainLength())
    {
        if (e.mods.isLeftButtonDown() && onAddPattern)
            onAddPattern();
        return;
    }

    resetDrag();
    // Returns before a source chip is recorded, so a right press cannot grow into a drag.
    if (e.mods.isRightButtonDown())
    {
        if (isChip (hit))
            showChipMenu (hit);
        else if (!chain.empty())
            showChainMenu (position);
        return;
    }

    if (isChip (hit))
    {
        // Only a candidate so far: dragging stays false until mouseDrag sees enough movement. The
        // chip is selected on the press, but onChipChosen waits for the release.
        dragSourceChip = hit;
        dragPosition = e.position;
        dropSlot = hit;
        setSelectedChip (hit);
    }
}

void SongRowComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragSourceChip < 0)
        return;

    if (!dragging)
    {
        // Until the drag starts, dragPosition is still the press point, so this measures the total
        // distance. It is rounded: 4.4 px is not enough, 4.6 px is.
        if (juce::roundToInt (dragPosition.getDistanceFrom (e.position)) < dragThreshold)
            return;
        dragging = true;
    }

    dragPosition = e.position;
    // Recomputed on every movement, so the release uses the slot from the last drag event.
    dropSlot = SongRowGeometry::dropSlotAt (getChainLength(), e.position.x);
    if (onChipDragMove)
        onChipDragMove (dragSourceChip, localPointToGlobal (e.getPosition()));
    repaint();
}

void SongRowComponent::mouseUp (const juce::MouseEvent& e)
{
    // Copied first, because resetDrag clears the source chip on both paths below.
    const auto source = dragSourceChip;
    if (!dragging)
    {
        resetDrag();
        if (isChip (source))
        {
            if (onChipChosen)
                onChipChosen (source);
        }
        else
        {
            repaint();
        }
        return;
    }

    // The slot is saved and the drag state cleared before the callbacks run, so they find the row
    // no longer dragging.
    const auto slot = dropSlot;
    resetDrag();
    // The faded chip and the insertion marker go whatever follows.
    repaint();
    if (source < 0)
        return;

    // The outside target gets the first claim on the drop; true means no reorder here.
    // onChipDragEnd is called in either case, before any move.
    const auto consumed = onChipDropOutside ? onChipDropOutside (source, localPointToGlobal (e.getPosition())) : false;
    if (onChipDragEnd)
        onChipDragEnd();
    if (consumed)
        return;

    const auto target = SongRowGeometry::moveTarget (source, slot, getChainLength());
    // A negative target leaves the chain untouched and announces no edit.
    if (target >= 0)
        moveChip (source, target);
}

void SongRowComponent::moveChip (int from, int to)
{
    if (onBeforeChainEdit)
        onBeforeChainEdit();

    auto pattern = std::move (chain[(size_t)from]);
    chain.erase (chain.begin() + from);
    // The target counts positions after the removal: moving A from 0 to 2 in A B C D gives B C D,
    // then B C A D.
    chain.insert (chain.begin() + to, std::move (pattern));

    // Without renumbering, the selection, playback and hover marks would stay at their places
    // while the patterns beneath them shift.
    selectedChip = SongRowGeometry::renumberAfterMove (selectedChip, from, to);
    playingChip = SongRowGeometry::renumberAfterMove (playingChip, from, to);
    hoverIndex = SongRowGeometry::renumberAfterMove (hoverIndex, from, to);

    repaint();
    // Done before onChainEdited, so the buttons already show the new order when the listener runs.
    syncRepeatButtons();
    if (onChainEdited)
        onChainEdited();
}

juce::String SongRowComponent::getTooltip()
{
    // Relies on the hover index kept by mouseMove and mouseExit, not on the pointer's position at
    // the time of the call.
    return EditorHoverHints::songRowHoverText (hoverIndex, chain);
}
