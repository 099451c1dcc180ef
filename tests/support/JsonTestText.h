#pragma once

#include "trovik/core/JsonText.h"

namespace vexla::test
{
/** The property names of a JSON object, in order. */
inline juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    if (auto* o = object.getDynamicObject())
        for (const auto& property : o->getProperties())
            keys.add (property.name.toString());
    return keys;
}

/** JSON text on one line in the product's layout, for comparing two values key by key in order. */
inline juce::String oneLine (const juce::var& value)
{
    return trovik::json::toText (value, trovik::json::Layout::oneLine);
}
} // namespace vexla::test
