/*
 * Keeps a copy of the song, turns mouse input on the tabs and buttons into editor callbacks, and
 * repaints as little as playback needs. Each event recomputes the tab layout and asks the geometry
 * functions what lies under the pointer. A press is remembered, becomes a drag past a small
 * threshold, and is reported on release as either a choice or a move. The song copy changes only
 * through setProject(), which also drops any gesture in progress, so section indices held between
 * events are checked with isSection() before use.
 */
#include "editing/SectionStripComponent.h"

#include "editing/SongAreaGeometry.h"
#include "editor/EditorHoverHints.h"

namespace
{
/** A drag starts once the pointer is this far from the press, in whole pixels. */
constexpr int dragThreshold = 5;
/** Progress changes up to this size are not drawn. */
constexpr float progressEpsilon = 0.0001f;

float clampedProgress (float progress)
{
    // jlimit passes NaN through, and a stored NaN would fail every later comparison with
    // progressEpsilon, so NaN becomes 0 first.
    return std::isnan (progress) ? 0.0f : juce::jlimit (0.0f, 1.0f, progress);
}
} // namespace

SectionStripComponent::SectionStripComponent()
{
    setRepaintsOnMouseActivity (true);
}

SectionStripComponent::~SectionStripComponent() = default;

void SectionStripComponent::setProject (const SongMode::SectionedProject& newProject)
{
    project = newProject;
    // Tested against the new song: the playing index survives while it is in range, even if
    // another section now sits there.
    if (!isSection (playingSection))
        playingSection = -1;
    resetPressAndDrag();
    hoverCode = SectionStripGeometry::noHit;
    externalDrop = {};
    repaint();
}

int SectionStripComponent::currentSection() const noexcept
{
    if (project.sections.empty())
        return -1;
    return juce::jlimit (0, getSectionCount() - 1, project.activeSectionIndex);
}

void SectionStripComponent::setPlaybackProgress (int section, float progress)
{
    progress = clampedProgress (progress);
    if (!isSection (section))
    {
        // Needs the old index, so it runs before playingSection is reset.
        if (playingSection != -1)
            repaintProgress (playingSection, 0.0f, 1.0f);
        else if (playingProgress <= progressEpsilon)
            return;
        playingSection = -1;
        playingProgress = 0.0f;
        return;
    }

    if (section == playingSection)
    {
        // The skipped value is not stored, so small steps add up: after two steps of 0.00006 the
        // difference is 0.00012 and gets drawn.
        if (std::abs (progress - playingProgress) <= progressEpsilon)
            return;
        repaintProgress (section, playingProgress, progress);
    }
    else
    {
        // The old tab loses its progress and the new one gains it, so both are repainted in full.
        // An old index of -1 returns at once.
        repaintProgress (playingSection, 0.0f, 1.0f);
        repaintProgress (section, 0.0f, 1.0f);
    }
    playingSection = section;
    playingProgress = progress;
}

void SectionStripComponent::repaintProgress (int section, float from, float to)
{
    if (section < 0 || getHeight() <= 0)
        return;

    const auto layout = computeLayout();
    const auto slot = layout.slotOf (section);
    // A section listed only in the overflow menu has no tab to repaint.
    if (slot < 0)
        return;

    const auto columns = SongAreaGeometry::progressRepaintColumns (layout.slotX (slot), layout.tabWidth, from, to, getWidth());
    if (!columns.isEmpty())
        repaint (columns.getStart(), 0, columns.getLength(), getHeight());
}

SectionStripComponent::TabLayout SectionStripComponent::computeLayout() const
{
    return SectionStripGeometry::computeLayout (getSectionCount(), getWidth(), currentSection());
}

int SectionStripComponent::hitCodeAt (juce::Point<int> point) const
{
    return SectionStripGeometry::hitCodeAt (computeLayout(), getHeight(), point);
}

SectionStripComponent::DropTarget SectionStripComponent::dropTargetAt (juce::Point<int> point) const
{
    return SectionStripGeometry::dropTargetAt (computeLayout(), getSectionCount(), getHeight(), point);
}

std::vector<int> SectionStripComponent::hiddenSectionIndices (const TabLayout& layout) const
{
    return SectionStripGeometry::hiddenSectionIndices (layout, getSectionCount());
}

void SectionStripComponent::setExternalDrop (DropTarget target)
{
    if (target == externalDrop)
        return;
    externalDrop = target;
    repaint();
}

void SectionStripComponent::setHoverCode (int code)
{
    if (code == hoverCode)
        return;
    hoverCode = code;
    repaint();
}

void SectionStripComponent::resetPressAndDrag()
{
    pressedSection = -1;
    dropIndex = -1;
    dragging = false;
}

void SectionStripComponent::mouseMove (const juce::MouseEvent& e)
{
    if (dragging)
        return;

    const auto hit = hitCodeAt (e.getPosition());
    // Button codes are negative, so only tabs get the pointing hand.
    setMouseCursor (hit >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setHoverCode (hit);
}

void SectionStripComponent::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void SectionStripComponent::mouseExit (const juce::MouseEvent&)
{
    // During a drag the hover code stays on the pressed tab, even when the pointer leaves the
    // strip.
    if (!dragging)
        setHoverCode (SectionStripGeometry::noHit);
}

void SectionStripComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto hit = hitCodeAt (e.getPosition());
    if (hit == SectionStripGeometry::overflowButtonHit)
    {
        if (e.mods.isLeftButtonDown() || e.mods.isRightButtonDown())
            showOverflowMenu();
        return;
    }
    if (hit == SectionStripGeometry::addButtonHit)
    {
        if (e.mods.isLeftButtonDown() && onAddSection)
            onAddSection();
        return;
    }
    if (!isSection (hit))
        return;

    // Clearing first means a right click leaves no pressed section, so mouseDrag() and mouseUp()
    // ignore the rest of that gesture.
    resetPressAndDrag();
    if (e.mods.isRightButtonDown())
    {
        showSectionMenu (hit);
        return;
    }
    if (e.mods.isLeftButtonDown())
    {
        pressedSection = hit;
        dropIndex = hit;
        dragPosition = e.position;
        hoverCode = hit;
        repaint();
    }
}

void SectionStripComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (!isSection (pressedSection))
        return;

    if (!dragging)
    {
        // Until the drag starts, dragPosition is still the press point. The distance is rounded:
        // 4.4 px gives 4 and waits, 4.6 px gives 5 and starts the drag.
        if (juce::roundToInt (dragPosition.getDistanceFrom (e.position)) < dragThreshold)
            return;
        dragging = true;
    }

    dragPosition = e.position;
    // A gap in the list with the dragged section still counted: dragging section 0 of three past
    // the last tab's centre gives 3. Only x matters, so the pointer may leave the strip
    // vertically.
    dropIndex = SectionStripGeometry::insertionIndexAt (computeLayout(), getSectionCount(), e.position.x);
    repaint();
}

void SectionStripComponent::mouseUp (const juce::MouseEvent&)
{
    // Copied out and cleared before any callback, since a callback may call setProject() and must
    // find the strip idle.
    const auto pressed = pressedSection;
    const auto dropAt = dropIndex;
    const auto wasDragging = dragging;
    resetPressAndDrag();
    // Also when a callback follows: with the editor's refusal nothing else clears the faded tab.
    repaint();

    if (!isSection (pressed))
        return;

    if (wasDragging)
    {
        // Moves that keep the order are reported too: the section actions decide.
        if (onSectionMoved)
            onSectionMoved (pressed, dropAt);
    }
    else if (onSectionChosen)
    {
        onSectionChosen (pressed);
    }
}

juce::String SectionStripComponent::getTooltip()
{
    return EditorHoverHints::sectionStripHoverText (hoverCode, project.sections);
}
