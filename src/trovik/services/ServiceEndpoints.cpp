/*
 * Builds the service's URLs from one build setting and decides which URLs are acceptable. The
 * endpoint functions go through makeServiceUrl(), so without a base URL they all return an empty
 * text. The checks combine three tests: the scheme, the characters and the host that getUrlHost()
 * extracts.
 */
#include "trovik/services/ServiceEndpoints.h"

namespace trovik::services
{
namespace
{
bool hasSafeCharacters (const juce::String& url)
{
    for (auto p = url.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`' || c == '$')
            return false;
    }
    return true;
}

bool hasScheme (const juce::String& url, const char* scheme)
{
    return url.startsWith (juce::String (scheme) + "://");
}
} // namespace

juce::String getServiceBaseUrl()
{
    // Trailing slashes go because the paths appended later bring their own leading slash.
    return juce::String (VEXLA_SERVICE_BASE_URL).trim().trimCharactersAtEnd ("/");
}

juce::String makeServiceUrl (const juce::String& path)
{
    const auto base = getServiceBaseUrl();
    return base.isEmpty() ? juce::String() : base + path;
}

juce::String getTelemetryEndpointUrl() { return makeServiceUrl ("/api/telemetry/heartbeat"); }
juce::String getUpdateFeedUrl (const juce::String& productId) { return makeServiceUrl ("/api/updates/" + productId + ".json"); }
juce::String getSupportEndpointUrl() { return makeServiceUrl ("/api/plugin-support"); }

juce::String getUrlHost (const juce::String& url)
{
    if (!hasScheme (url, "https") && !hasScheme (url, "http"))
        return {};

    // The authority is cut off before the user part is removed, so an "@" in the path is not
    // mistaken for its end. "user@Host:8080/x@y" becomes "user@Host:8080", then "Host:8080" and
    // finally "host".
    auto authority = url.fromFirstOccurrenceOf ("://", false, false);
    const auto end = authority.indexOfAnyOf ("/?#");
    if (end >= 0)
        authority = authority.substring (0, end);
    authority = authority.fromLastOccurrenceOf ("@", false, false);

    // An IPv6 address contains colons itself, so it is taken from between its brackets before the
    // port rule below could cut it short.
    if (authority.startsWithChar ('['))
        return authority.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false).toLowerCase();
    return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
}

bool isLoopbackHost (const juce::String& host)
{
    if (host == "localhost" || host == "::1")
        return true;

    juce::StringArray parts;
    parts.addTokens (host, ".", {});
    if (parts.size() != 4 || parts[0] != "127")
        return false;
    // The limit of three digits is tested before the number is read, so a long run of digits
    // cannot overflow getIntValue().
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || !part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;
    return true;
}

bool isSafeHttpsUrl (const juce::String& url)
{
    return hasScheme (url, "https") && hasSafeCharacters (url) && getUrlHost (url).isNotEmpty();
}

bool isPermittedServiceUrl (const juce::String& url)
{
    if (isSafeHttpsUrl (url))
        return true;
    return hasScheme (url, "http") && hasSafeCharacters (url) && isLoopbackHost (getUrlHost (url));
}
} // namespace trovik::services
