#pragma once

#include "engine/SongModel.h"

#include <optional>
#include <vector>

/** One editing state as the editor's undo history keeps it: the song, the current and base
    pattern, the patterns saved when Chaotic Fill was switched on, and the editor's indices.
    A moved-from snapshot is empty. */
struct PatternUndoSnapshot
{
    SongMode::SectionedProject project;
    Vexla::PatternData livePattern;
    Vexla::PatternData basePattern;
    std::optional<Vexla::PatternData> savedFillLivePattern;
    std::optional<Vexla::PatternData> savedFillBasePattern;
    int libraryIndex = -1;
    int selectedSongSlotIndex = 0;
    bool fillActive = false;

    PatternUndoSnapshot() = default;
    PatternUndoSnapshot (const PatternUndoSnapshot&) = default;
    PatternUndoSnapshot& operator= (const PatternUndoSnapshot&) = default;
    PatternUndoSnapshot (PatternUndoSnapshot&& other) noexcept;
    PatternUndoSnapshot& operator= (PatternUndoSnapshot&& other) noexcept;
};

/** True when two editing states are the same as the user sees them: the playback mode is
    ignored, amounts compare as whole percents, counts, speeds and the first section's "Init"
    name as normalisation would leave them. */
bool snapshotsEqual (const PatternUndoSnapshot& a, const PatternUndoSnapshot& b);

/** Moves the snapshot to the end of the stack, leaving the source empty. */
void appendUndoSnapshot (std::vector<PatternUndoSnapshot>& stack, PatternUndoSnapshot&& snapshot);

/** The editor's undo and redo stacks of whole editing states. The first push only records
    the starting state; pushes equal to the current state are skipped; at most 64 undo steps
    are kept. */
struct UndoHistory
{
    static constexpr size_t maxSteps = 64;

    std::vector<PatternUndoSnapshot> undoStack;
    std::vector<PatternUndoSnapshot> redoStack;
    PatternUndoSnapshot current;
    bool armed = false;

    void push (const PatternUndoSnapshot& snapshot);
};
