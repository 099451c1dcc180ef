/*
 * Walks the XML elements and, inside each JSON payload, the values, both by recursion, and stops
 * at the first bad pattern. validateStatePayloads needs only a yes or no, so it drops the message
 * that validatePayloadPatterns hands up.
 */
#include "processor/StatePayloadValidation.h"

#include "engine/RowPattern.h"
#include "processor/StateDocumentNames.h"
#include "trovik/core/JsonText.h"

juce::String validatePayloadPatterns (const juce::var& value)
{
    if (auto* object = value.getDynamicObject())
    {
        if (auto message = Vexla::validateProbabilities (value); message.isNotEmpty())
            return message;
        if (auto message = Vexla::validateRowGroups (value); message.isNotEmpty())
            return message;

        for (const auto& property : object->getProperties())
            if (auto message = validatePayloadPatterns (property.value); message.isNotEmpty())
                return message;
    }
    else if (auto* elements = value.getArray())
    {
        for (const auto& element : *elements)
            if (auto message = validatePayloadPatterns (element); message.isNotEmpty())
                return message;
    }

    // Numbers, strings and other plain values fall through to here and count as valid, as do empty
    // objects and arrays.
    return {};
}

bool validateStatePayloads (const juce::XmlElement& element)
{
    // Static, so the name is looked up in JUCE's string pool once and not again for every element
    // of the recursion.
    static const juce::Identifier payloadAttribute{StateNames::payload};

    if (element.hasAttribute (payloadAttribute.toString()))
    {
        // Parsed with the nesting-depth check; a payload refused for its depth is no JSON to
        // the readers either.
        juce::var parsed;
        if (trovik::json::parse (element.getStringAttribute (payloadAttribute), parsed).wasOk())
            if (validatePayloadPatterns (parsed).isNotEmpty())
                return false;
    }

    // Reached after a payload that failed to parse as well, so the children are still checked.
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (!validateStatePayloads (*child))
            return false;

    return true;
}
