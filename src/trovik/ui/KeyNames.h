#pragma once

/** The words on-screen texts use for modifier keys, as this platform's keyboards label them.
    Every hint, tooltip and help row takes them from here. */
namespace trovik::KeyNames
{
/** The key other platforms call Option. */
inline constexpr const char* option = "Alt";
/** The command modifier. */
inline constexpr const char* command = "Ctrl";
/** The control key itself. */
inline constexpr const char* control = "Ctrl";
} // namespace trovik::KeyNames
