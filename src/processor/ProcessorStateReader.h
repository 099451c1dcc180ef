#pragma once

#include "engine/PatternData.h"

#include <optional>

class VexlaAudioProcessor;

/** The pattern a restored state puts into a chain or section that has none: the restored live
    pattern, else the selected library pattern, else the edit engine's live rows; an empty name
    becomes "Init" and an empty category "Basic Patterns". */
Vexla::PatternData resolveRestoredLivePattern (const std::optional<Vexla::PatternData>& restoredLivePattern, VexlaAudioProcessor& processor);
