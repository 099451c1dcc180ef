#pragma once

#include <JuceHeader.h>

class VexlaAudioProcessor;

/** Makes a valid portable project the song of the processor's edit engine, keeping the
    instance's output routing (profile, octave, sound choices). On failure returns the message
    and leaves the song as it was. Message thread. */
juce::Result applyPortableProject (VexlaAudioProcessor& processor, const juce::var& project);
