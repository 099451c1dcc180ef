#pragma once

/** Status-line texts of the kit editor that more than one of its handlers shows. */
namespace KitStatusTexts
{
inline constexpr const char* auditionFailed = "Could not queue the MIDI audition. Try again.";
inline constexpr const char* noteNeeded = "This sound needs a MIDI note from 0 to 127. Choose another sound or add it again.";
} // namespace KitStatusTexts
