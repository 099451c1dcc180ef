/*
 * Reads a note digit by digit, giving up at 128, so the running value never exceeds 1279 and
 * cannot overflow.
 */
#include "profile_editor/KitNoteText.h"

namespace KitNoteText
{
std::optional<int> parse (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789"))
        return std::nullopt;

    int value = 0;
    for (auto c : trimmed)
    {
        value = value * 10 + (int)(c - '0');
        if (value >= 128)
            return std::nullopt;
    }
    return value;
}
} // namespace KitNoteText
