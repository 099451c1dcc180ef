#pragma once

#include <JuceHeader.h>

/** True when the element and all its descendants carry only valid chance lists and sub-hit
    groups: every "jsonPayload" attribute that holds JSON is checked, objects at any depth, with
    Vexla::validateProbabilities and Vexla::validateRowGroups. A payload that is not JSON passes
    (readers ignore it). */
bool validateStatePayloads (const juce::XmlElement& element);

/** The first chance-list or group message found in the value, depth first (each object before
    its property values, arrays in order); empty when every pattern in it is valid. */
juce::String validatePayloadPatterns (const juce::var& value);
