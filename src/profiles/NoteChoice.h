#pragma once

#include <string>

namespace DeviceProfiles
{
/** One sound of an output-profile row: the MIDI note it plays, the label shown for it (UTF-8)
    and whether it is the row's default sound. */
struct NoteChoice
{
    int note = 0;
    std::string label;
    bool isDefault = false;
};
} // namespace DeviceProfiles
