/*
 * Builds the step grid's two hover texts, taking the modifier key words from trovik::KeyNames
 * instead of spelling them out.
 */
#include "editing/GridHintText.h"

#include "trovik/ui/KeyNames.h"

namespace GridHintText
{
juce::String chanceHover (int chance)
{
    return "Chance: " + juce::String (chance) + "% | " + trovik::KeyNames::option + "-drag: chance (5% steps)";
}

juce::String gestureSummary()
{
    // The dot is UTF-8, so it goes through CharPointer_UTF8; juce::String reads a plain char
    // literal as ASCII.
    const juce::String dot (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    const juce::String control (trovik::KeyNames::control);
    return juce::String (trovik::KeyNames::option) + "-drag Chance (5%) | Click Normal" + dot + control + " Calm" + dot + "Shift Accent" + dot + "Right-click Remove" + dot + control + " Right-click Revert" + dot + "Scroll Ratchet";
}
} // namespace GridHintText
