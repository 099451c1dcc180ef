#pragma once

#include <JuceHeader.h>

/** "×" (U+00D7) followed by the count, as repeat buttons and repeat menus show it. */
inline juce::String repeatCountText (int count)
{
    return juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) + juce::String (count);
}
