/*
 * Checks that service addresses are built from one base URL and filtered before use, and that
 * local timestamps carry the right offset and parse back to the same instant. The URL checks are
 * pure string decisions, so no server is needed. The timestamp checks depend on the process time
 * zone, which one test changes and then puts back.
 */
#include "trovik/services/BrowserLauncher.h"
#include "trovik/services/LocalTimestamp.h"
#include "trovik/services/ServiceEndpoints.h"

#include <gtest/gtest.h>

namespace services = trovik::services;

TEST (ServiceEndpoints, EndpointsHangOffTheBuildsBaseUrlOrAreEmpty)
{
    const auto base = services::getServiceBaseUrl();
    // An empty base must give an empty URL, not a bare path such as "/api/plugin-support", so the
    // same test holds for builds with and without a service.
    const auto expected = [&] (const char* path)
    { return base.isEmpty() ? juce::String() : base + path; };
    EXPECT_EQ (services::getTelemetryEndpointUrl(), expected ("/api/telemetry/heartbeat"));
    EXPECT_EQ (services::getUpdateFeedUrl ("vexla"), expected ("/api/updates/vexla.json"));
    EXPECT_EQ (services::getSupportEndpointUrl(), expected ("/api/plugin-support"));
}

TEST (ServiceEndpoints, OnlyHttpsOrLoopbackHttpIsPermitted)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://service.example/api/plugin-support", true},
        {"https://service.example:8443/x?y=1", true},
        {"http://127.0.0.1:8080/api", true},
        {"http://127.0.0.2:8080/api", true},
        {"http://localhost/api", true},
        {"http://[::1]:9000/api", true},
        {"http://service.example/api", false},
        {"http://127.0.0.1@service.example/api", false},
        {"http://127.0.0.1.service.example/api", false},
        {"ftp://127.0.0.1/x", false},
        {"HTTPS://service.example/", false},
        {"https://", false},
        {"https://service.example/a b", false},
        {"", false},
    };
    for (const auto& [url, permitted] : cases)
        EXPECT_EQ (services::isPermittedServiceUrl (url), permitted) << url;
}

TEST (ServiceEndpoints, SafeHttpsUrlsRefuseCharactersAShellOrPageCouldMisread)
{
    EXPECT_TRUE (services::isSafeHttpsUrl ("https://trovik.example/download?v=1.4.0#top"));
    for (auto* unsafe : {"http://trovik.example/", "https://trovik.example/a\"b", "https://trovik.example/a'b",
                         "https://trovik.example/a\\b", "https://trovik.example/`id`", "https://trovik.example/$HOME",
                         "https://trovik.example/a\tb", "https://trovik.example/a\nb", "javascript:alert(1)", " https://trovik.example/"})
        EXPECT_FALSE (services::isSafeHttpsUrl (unsafe)) << unsafe;
    // The two bytes are UTF-8 for an accented e, so a letter outside ASCII is refused even in the
    // path.
    EXPECT_FALSE (services::isSafeHttpsUrl (juce::String::fromUTF8 ("https://trovik.example/caf\xc3\xa9")));

    // Nothing that fails the check is ever handed to the opener.
    EXPECT_FALSE (services::openInBrowser ("https://trovik.example/$(reboot)"));
    EXPECT_FALSE (services::openInBrowser ("file:///etc/passwd"));
}

TEST (LocalTimestamp, IsIso8601LocalTimeWithMillisecondsAndOffset)
{
    // JUCE counts months from zero, so 6 is July and appears as "07" in the text. The 25 is
    // milliseconds, padded to "025", and the final true asks for local time.
    const auto time = juce::Time (2026, 6, 10, 14, 3, 7, 25, true);
    const auto text = trovik::formatLocalTimestamp (time);
    EXPECT_TRUE (text.startsWith ("2026-07-10T14:03:07.025")) << text;

    const auto offsetMinutes = time.getUTCOffsetSeconds() / 60;
    // Date, "T" and time with milliseconds take 10 + 1 + 12 = 23 characters, so what follows is
    // the offset alone.
    const auto suffix = text.substring (23);
    if (offsetMinutes == 0)
        EXPECT_EQ (suffix, "Z");
    else
        EXPECT_TRUE (suffix.length() == 6 && suffix[3] == ':' && (suffix[0] == '+' || suffix[0] == '-')) << suffix;

    EXPECT_EQ (juce::Time::fromISO8601 (text), time);
}

TEST (LocalTimestamp, WritesOffsetsOfPartHoursOnBothSides)
{
    // TZ belongs to the whole process, so the old value is kept for restoring; otherwise later
    // tests would run in the last zone of the list.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("TZ", {});
    const auto time = juce::Time (juce::int64 (1781100187025)); // a fixed instant

    // POSIX zone strings count west as positive, the reverse of ISO 8601: "IST-5:30" lies east of
    // UTC and is written "+05:30".
    for (const auto& [zone, suffix] : std::vector<std::pair<const char*, const char*>>{{"IST-5:30", "+05:30"}, {"NST+3:30", "-03:30"}, {"UTC0", "Z"}})
    {
        ::setenv ("TZ", zone, 1);
        ::tzset();
        const auto text = trovik::formatLocalTimestamp (time);
        EXPECT_TRUE (text.endsWith (suffix)) << zone << " " << text;
        EXPECT_EQ (juce::Time::fromISO8601 (text), time) << text;
    }

    // An unset and an empty TZ look the same here, and both are restored as unset.
    if (previous.isEmpty())
        ::unsetenv ("TZ");
    else
        ::setenv ("TZ", previous.toRawUTF8(), 1);
    ::tzset();
}
