#pragma once

#include <JuceHeader.h>

/** The maker's web pages that the kit's dialogs link to. Each is the service's base URL with the
    page's path, so every one is empty when the build names no service (its link then does nothing). */
namespace trovik::services::makerPages
{
juce::String home();
juce::String communityInvitation();
juce::String contact();
juce::String mcpSetup();
juce::String terms();
juce::String thirdPartyNotices();
} // namespace trovik::services::makerPages
