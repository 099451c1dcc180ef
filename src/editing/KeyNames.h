#pragma once

/** The words on-screen texts use for modifier keys on this platform: the key the Mac calls
    Option is Alt here, and the command modifier is Ctrl. Every hint, tooltip and help row takes
    them from here. */
namespace KeyNames
{
inline constexpr const char* option = "Alt";
inline constexpr const char* command = "Ctrl";
inline constexpr const char* control = "Ctrl";
} // namespace KeyNames
