#pragma once

#include <JuceHeader.h>

/** The product's version ("major.minor.patch") as the build defines it from the VERSION file:
    the one version the plug-in formats, the services, the assistant bridge and the windows show. */
juce::String getProductVersion();
