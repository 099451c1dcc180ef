#pragma once

#include <JuceHeader.h>

namespace vexla::test
{
/** The first component of the given type below parent, depth first; nullptr when there is none. */
template <typename Type>
Type* findChildOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* found = findChildOfType<Type> (*child))
            return found;
    }
    return nullptr;
}
} // namespace vexla::test
