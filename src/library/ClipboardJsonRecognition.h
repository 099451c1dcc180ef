#pragma once

#include <JuceHeader.h>

/** True when the text is a JSON object the JSON view can apply: a song with at least one
    section, a chain with at least one pattern, or a pattern with an "instruments" object whose
    chances pass and which gives at least one row. The first of those members present decides. */
bool isRecognizedClipboardJson (const juce::String& text);
