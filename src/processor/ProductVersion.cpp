/*
 * Turns the build's VEXLA_VERSION_STRING macro into a juce::String on each call.
 */
#include "processor/ProductVersion.h"

juce::String getProductVersion()
{
    return VEXLA_VERSION_STRING;
}
