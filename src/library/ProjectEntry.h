#pragma once

#include <JuceHeader.h>

/** One row of the project library: a project file and what the library shows of it. */
struct ProjectEntry
{
    juce::File file;
    juce::String name;
    juce::String description;
};
