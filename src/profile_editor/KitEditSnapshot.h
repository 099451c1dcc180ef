#pragma once

#include "profiles/DeviceProfile.h"

#include <JuceHeader.h>

#include <array>

/** One step of the kit editor's own undo history: the draft and what the row fields and row
    previews showed with it. Only editableTexts is compared between steps. */
struct KitEditSnapshot
{
    DeviceProfiles::DeviceProfile kit;
    juce::String kitName;
    juce::StringArray editableTexts;
    std::array<juce::String, 6> soundNameTexts;
    std::array<juce::String, 6> noteTexts;
    std::array<int, 6> channels{};
    std::array<bool, 6> previewActive{};
    std::array<int, 6> previewNotes{};
    std::array<int, 6> previewChannels{};
};
