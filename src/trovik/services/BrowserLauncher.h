#pragma once

#include <JuceHeader.h>

namespace trovik::services
{
/** Opens a safe https URL (see isSafeHttpsUrl) in the user's browser through xdg-open, given
    as an argument (no shell ever sees it). Returns false, opening nothing, for any other text
    or when the opener cannot be started. */
bool openInBrowser (const juce::String& url);
} // namespace trovik::services
