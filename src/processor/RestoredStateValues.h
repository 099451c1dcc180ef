#pragma once

#include "engine/PatternData.h"
#include "engine/PatternEngine.h"
#include "engine/SongModel.h"

#include <map>
#include <optional>

/** What the state reader gathers from a saved-state document before it applies it to the
    engines, shared with the readers of the document's older forms. */
struct RestoredStateValues
{
    std::optional<Vexla::PatternData> livePattern;
    std::optional<Vexla::PatternData> fillBase;
    /** Per row the enabled flags of its sounds, bit i belonging to candidateNotes[row][i]. */
    PatternEngine::MaskMap savedMasks;
    PatternEngine::VariantNotes candidateNotes;
    /** One note per row from the oldest documents. */
    std::map<int, int> legacyMappings;
    PatternEngine::RowChannels savedChannels;
    /** The document stored per-row clock divisions; their presence clears the engine's. */
    bool hadClockDivisions = false;
    SongMode::SectionedProject song;
    bool songRead = false;
    SongMode::SongChain chain;
    bool chainRead = false;
};
