#pragma once

#include <JuceHeader.h>

namespace trovik::services
{
/** Opens a safe https URL (see isSafeHttpsUrl) in the user's browser through xdg-open, given
    as an argument (no shell ever sees it). Returns false, opening nothing, for any other text
    or when the opener cannot be started. */
bool openInBrowser (const juce::String& url);

/** Shows an existing folder in the user's file manager through xdg-open, its path given as the
    only argument (no shell ever sees it). False when it is no folder or the opener cannot be
    started. */
bool openFolder (const juce::File& folder);
} // namespace trovik::services
