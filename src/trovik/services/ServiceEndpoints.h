#pragma once

#include <JuceHeader.h>

/** Where the maker's web service lives and which addresses the product may talk to or open. */
namespace trovik::services
{
/** The build setting VEXLA_SERVICE_BASE_URL; empty when the build names no service. */
juce::String getServiceBaseUrl();

/** The service's base URL followed by path, or an empty text when there is no base URL. */
juce::String makeServiceUrl (const juce::String& path);

juce::String getTelemetryEndpointUrl();
juce::String getUpdateFeedUrl (const juce::String& productId);
juce::String getSupportEndpointUrl();

/** The host part of an http or https URL, lower-case, without user part, port or IPv6 brackets;
    empty when the text is not such a URL. */
juce::String getUrlHost (const juce::String& url);

/** True for "localhost", "::1" and the IPv4 loopback addresses 127.x.x.x. */
bool isLoopbackHost (const juce::String& host);

/** An https URL of printable ASCII without white space, quotes, backslash, backtick or "$",
    with a host: safe to store, show and hand to the browser. */
bool isSafeHttpsUrl (const juce::String& url);

/** The URLs the product sends requests to: safe https URLs, or plain http to a loopback host
    (local test servers). */
bool isPermittedServiceUrl (const juce::String& url);
} // namespace trovik::services
