#pragma once

#include <JuceHeader.h>

namespace trovik
{
/** The user's application-data folder with every non-empty component of relativePath (split at
    "/" and "\") appended in order. Creates nothing and never fails. */
juce::File resolveUserDataFolder (const juce::String& relativePath);
} // namespace trovik
