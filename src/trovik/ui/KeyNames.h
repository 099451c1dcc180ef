#pragma once

/** The words on-screen texts use for modifier keys, as this platform's keyboards label them. */
namespace trovik::KeyNames
{
/** The key other platforms call Option. */
inline constexpr const char* option = "Alt";
/** The command modifier. */
inline constexpr const char* command = "Ctrl";
} // namespace trovik::KeyNames
