#pragma once

#include "engine/RowPattern.h"

#include <vector>

class PatternEngine;

namespace Vexla
{
/** One note of a MIDI file export, in file ticks: on at startTick, off after endTick. */
struct ExportNoteEvent
{
    int startTick = 0;
    int endTick = 0;
    int channel = 1;
    int note = 0;
    int velocity = 1;

    bool operator== (const ExportNoteEvent& other) const;
    bool operator!= (const ExportNoteEvent& other) const { return !operator== (other); }
};

/** Appends the export events of one row laid out from startTick: every hit and sub-hit of the
    row's steps, once per note (shifted by whole octaves), on the row's channel. Chances play no
    part; hat rows sound at 85 % velocity. A channel outside 1 to 16 is written as 1. */
void layoutRowExportEvents (const RowPattern& row, int rowIndex, const std::vector<int>& notes, int channel,
                            int octaveOffset, int ticksPerStep, int startTick, std::vector<ExportNoteEvent>& events);

/** Appends the export events of one row of the engine's live pattern, laid out from startTick:
    the row's enabled sounds in the selected profile, on the profile's channel for the row. */
void renderRowExportEvents (const int& ticksPerStep, PatternEngine& engine, int row, int startTick, std::vector<ExportNoteEvent>& events);

/** Sorts by start tick, channel and note, and folds events that share all three into one
    with the larger velocity and the later end. */
void sortAndMergeExportEvents (std::vector<ExportNoteEvent>& events);
} // namespace Vexla
