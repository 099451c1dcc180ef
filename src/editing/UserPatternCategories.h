#pragma once

#include "engine/PatternEngine.h"

#include <JuceHeader.h>

#include <vector>

/** The category choices of the user-pattern name prompt: the preferred one, "User", then the
    library's categories in byte order; trimmed, empty ones skipped, and none twice ignoring case.
    Reads the library without the engine's lock (message thread only). */
std::vector<juce::String> collectUserPatternCategories (const PatternEngine& engine, const juce::String& preferred);
