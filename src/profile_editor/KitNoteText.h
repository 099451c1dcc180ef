#pragma once

#include <JuceHeader.h>

#include <optional>

/** The kit editor's MIDI note fields hold decimal text; a note is valid when the trimmed text is
    not empty, has digits only and stays below 128. */
namespace KitNoteText
{
/** The note the text names, or nothing when it is not a valid note text. Long runs of digits
    never wrap around (leading zeros are fine). */
std::optional<int> parse (const juce::String& text);
} // namespace KitNoteText
