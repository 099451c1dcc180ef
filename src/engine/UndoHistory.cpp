/*
 * Records editing states for undo and decides when two of them count as different. push compares
 * the incoming snapshot with current and, if they differ, moves current onto the undo stack and
 * copies the new one in its place. The comparison works from snapshots down through songs and
 * sections to patterns, clamping or rounding values at each level where raw differences should not
 * create a step. The custom move operations leave the source snapshot empty.
 */
#include "engine/UndoHistory.h"

namespace
{
int clampedRepeatCount (int count) { return juce::jlimit (1, SongMode::maxRepeatCount, count); }

juce::String shownName (const SongMode::Section& section, size_t position)
{
    // Only the first section gets this treatment. Trimming serves the test alone, so spaces around
    // another name still count as a difference.
    if (position == 0 && section.name.trim() == "Init")
        return "Section 1";
    return section.name;
}

bool patternsEqualUpToClamping (const Vexla::PatternData& a, const Vexla::PatternData& b)
{
    if (clampedRepeatCount (a.repeatCount) != clampedRepeatCount (b.repeatCount))
        return false;

    if (a.repeatCount == b.repeatCount)
        return a == b;

    // The counts differ but clamp to the same value, as 0 and 1 do. A copy of b takes over a's
    // count so that this difference does not decide the comparison.
    auto aligned = b;
    aligned.repeatCount = a.repeatCount;
    return a == aligned;
}

bool sectionsEqual (const SongMode::Section& a, const SongMode::Section& b, size_t position)
{
    // The sequence sizes are compared here so that the loop below can index both chains with one
    // counter.
    if (clampedRepeatCount (a.repeatCount) != clampedRepeatCount (b.repeatCount) || shownName (a, position) != shownName (b, position) || juce::jlimit (0, SongMode::speedIndexCount - 1, a.speed) != juce::jlimit (0, SongMode::speedIndexCount - 1, b.speed) || SongMode::amountToPercent (a.humanize) != SongMode::amountToPercent (b.humanize) || SongMode::amountToPercent (a.drift) != SongMode::amountToPercent (b.drift) || SongMode::amountToPercent (a.chaos) != SongMode::amountToPercent (b.chaos) || a.sequence.size() != b.sequence.size())
        return false;

    for (size_t i = 0; i < a.sequence.size(); ++i)
        if (!patternsEqualUpToClamping (a.sequence[i], b.sequence[i]))
            return false;

    return true;
}

int clampedActiveIndex (const SongMode::SectionedProject& project)
{
    // The inner jmax keeps the upper limit at 0 for a project without sections.
    return juce::jlimit (0, juce::jmax (0, (int)project.sections.size() - 1), project.activeSectionIndex);
}

bool songsEqual (const SongMode::SectionedProject& a, const SongMode::SectionedProject& b)
{
    // A song without sections stands for the default song it normalises to.
    if (a.sections.empty() || b.sections.empty())
    {
        // Works on copies, as the arguments are const. The recursion ends because normalising is
        // relied on to leave at least one section in each.
        auto normalisedA = a;
        auto normalisedB = b;
        SongMode::normaliseSong (normalisedA);
        SongMode::normaliseSong (normalisedB);
        return songsEqual (normalisedA, normalisedB);
    }

    if (a.sections.size() != b.sections.size() || clampedActiveIndex (a) != clampedActiveIndex (b))
        return false;

    for (size_t i = 0; i < a.sections.size(); ++i)
        if (!sectionsEqual (a.sections[i], b.sections[i], i))
            return false;

    return true;
}
} // namespace

PatternUndoSnapshot::PatternUndoSnapshot (PatternUndoSnapshot&& other) noexcept
{
    *this = std::move (other);
}

PatternUndoSnapshot& PatternUndoSnapshot::operator= (PatternUndoSnapshot&& other) noexcept
{
    // A self-move would otherwise end by resetting the object to the empty snapshot.
    if (this != &other)
    {
        project = std::move (other.project);
        livePattern = std::move (other.livePattern);
        basePattern = std::move (other.basePattern);
        savedFillLivePattern = std::move (other.savedFillLivePattern);
        savedFillBasePattern = std::move (other.savedFillBasePattern);
        libraryIndex = other.libraryIndex;
        selectedSongSlotIndex = other.selectedSongSlotIndex;
        fillActive = other.fillActive;

        // The standard moves leave optionals engaged and values behind; a moved-from
        // snapshot must be the empty one (copied: the empty one owns no memory).
        static const PatternUndoSnapshot empty;
        // empty is const, so this picks the copy assignment and does not call this operator again.
        other = empty;
    }
    return *this;
}

bool snapshotsEqual (const PatternUndoSnapshot& a, const PatternUndoSnapshot& b)
{
    auto optionalPatternsEqual = [] (const std::optional<Vexla::PatternData>& x, const std::optional<Vexla::PatternData>& y)
    {
        // Two absent patterns are equal. The has_value test comes first so that an absent one is
        // never dereferenced.
        return x.has_value() == y.has_value() && (!x.has_value() || *x == *y);
    };

    // The plain members come first, so a differing index ends the comparison before songs and
    // patterns are walked.
    return a.libraryIndex == b.libraryIndex && a.selectedSongSlotIndex == b.selectedSongSlotIndex && a.fillActive == b.fillActive && songsEqual (a.project, b.project) && a.livePattern == b.livePattern && a.basePattern == b.basePattern && optionalPatternsEqual (a.savedFillLivePattern, b.savedFillLivePattern) && optionalPatternsEqual (a.savedFillBasePattern, b.savedFillBasePattern);
}

void appendUndoSnapshot (std::vector<PatternUndoSnapshot>& stack, PatternUndoSnapshot&& snapshot)
{
    stack.push_back (std::move (snapshot));
}

void UndoHistory::push (const PatternUndoSnapshot& snapshot)
{
    if (!armed)
    {
        current = snapshot;
        armed = true;
        return;
    }

    // Returning here also keeps the redo stack, so a push that changes nothing does not cost the
    // user the redo steps.
    if (snapshotsEqual (current, snapshot))
        return;

    // Leaves current empty until the last line refills it. The argument must not refer to an
    // element of either stack, since both are changed before it is copied.
    appendUndoSnapshot (undoStack, std::move (current));
    // One push adds one step, so dropping the single oldest one is enough: a 65th step pushes out
    // the first.
    if (undoStack.size() > maxSteps)
        undoStack.erase (undoStack.begin());

    // The redo states followed on from the state that has just been replaced.
    redoStack.clear();
    current = snapshot;
}
