/*
 * Names the path of each web page in one place and lets makeServiceUrl() put the base URL in
 * front, so the paths must begin with a slash.
 */
#include "trovik/services/MakerPages.h"

#include "trovik/services/ServiceEndpoints.h"

namespace trovik::services::makerPages
{
juce::String home() { return makeServiceUrl ("/"); }
juce::String communityInvitation() { return makeServiceUrl ("/discord"); }
juce::String contact() { return makeServiceUrl ("/contact"); }
juce::String mcpSetup() { return makeServiceUrl ("/mcp"); }
juce::String terms() { return makeServiceUrl ("/terms"); }
juce::String thirdPartyNotices() { return makeServiceUrl ("/terms#third-party-notices"); }
} // namespace trovik::services::makerPages
