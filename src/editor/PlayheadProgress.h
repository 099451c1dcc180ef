#pragma once

#include "processor/PlaybackSnapshots.h"

#include <optional>

/** Where the song row and the section strip show the playhead: the last published position,
    extrapolated at the published tempo for at most two blocks (plus 50 ms) after publication. */
struct PlayheadProgress
{
    int chip = -1; ///< song-row chip, -1 = none
    float chipProgress = 0.0f;
    int section = -1; ///< strip tab, -1 = none
    float sectionProgress = 0.0f;

    bool operator== (const PlayheadProgress& other) const
    {
        return chip == other.chip && chipProgress == other.chipProgress && section == other.section && sectionProgress == other.sectionProgress;
    }

    /** snapshot: none while the host is stopped or the read failed. currentSection: the section
        the song row shows. stripSectionCount: how many tabs the strip holds. */
    static PlayheadProgress compute (const std::optional<SectionPlayheadSnapshot>& snapshot, double nowMs,
                                     int currentSection, int stripSectionCount);
};
