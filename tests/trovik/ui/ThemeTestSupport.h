#pragma once

#include "trovik/ui/ThemeState.h"

#include <gtest/gtest.h>

namespace vexla::test
{
/** Makes the appearance of the given table index current. */
inline void showAppearance (int index)
{
    trovik::theme::applySelection ({index / 2, index % 2}, false);
}

/** Makes the appearance with the given id current. */
inline void showAppearance (const char* id)
{
    for (int index = 0; index < trovik::theme::appearanceCount; ++index)
    {
        if (juce::String (trovik::theme::appearances[index].id) == id)
        {
            showAppearance (index);
            return;
        }
    }
    FAIL() << "no appearance " << id;
}

inline juce::String argbText (juce::Colour colour)
{
    return colour.toDisplayString (true);
}
} // namespace vexla::test
