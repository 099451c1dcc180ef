#pragma once

#include <JuceHeader.h>

/** True when the element and all its descendants carry only valid chance lists: every
    "jsonPayload" attribute that holds JSON is checked, objects at any depth, with
    Vexla::validateProbabilities. A payload that is not JSON passes (readers ignore it). */
bool validateStatePayloads (const juce::XmlElement& element);

/** The first chance-list message found in the value, depth first (each object before its
    property values, arrays in order); empty when every chance list in it is valid. */
juce::String validatePayloadProbabilities (const juce::var& value);
