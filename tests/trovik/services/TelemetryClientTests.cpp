/*
 * Runs a TelemetryClient against a loopback HTTP server and a settings file on disk, then checks
 * what was posted and what was stored. The fixture's store and the client's config name the same
 * settings folder, so a test can read or rewrite the telemetry section that the client works from.
 * Heartbeats are sent from the client's own thread, so a test triggers one, waits for that thread
 * to end, and then looks at the requests or the file. The playback tests also have to run the
 * message loop before a heartbeat can be expected. The last test needs neither server nor store
 * and checks plain text handling.
 */
#include "support/AllocationCounter.h"
#include "support/JsonTestText.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "trovik/core/JsonText.h"
#include "trovik/services/TelemetryClient.h"
#include "trovik/ui/SettingsStore.h"

#include <gtest/gtest.h>

using vexla::test::keysOf;
using vexla::test::LoopbackHttpServer;

namespace
{
constexpr const char* settingsFolder = "TROVIK/Vexla";
constexpr const char* consentVersion = "2026-07-10";

// The client is a local of each test, so it is destroyed, and its thread ended, before the server
// and store held here go away.
struct TelemetryTest : ::testing::Test
{
    trovik::SettingsStore store{settingsFolder};
    LoopbackHttpServer server;

    void SetUp() override
    {
        // Settings outlive a test on disk. Without this, consent or a ping date left by one test
        // would decide whether the next one sends anything.
        store.getSettingsFile().getParentDirectory().deleteRecursively();
        // An empty 204 reply counts as a successful heartbeat; tests that need a failure replace
        // it.
        server.setReply (204, "");
    }

    trovik::TelemetryConfig makeConfig (int startupDelayMs = 0)
    {
        trovik::TelemetryConfig config;
        config.productId = "vexla";
        config.productName = "Vexla";
        config.version = "1.3.8";
        config.endpointUrl = server.url ("/api/telemetry/heartbeat");
        config.settingsFolder = settingsFolder;
        config.pluginFormat = "vst3";
        config.fallbackHostName = "Unknown";
        // The padding is deliberate input: the payload and the stored host key are expected to
        // hold the trimmed "Bitwig Studio".
        config.hostNameProvider = []
        { return juce::String ("  Bitwig Studio "); };
        config.consentVersion = consentVersion;
        config.welcomeVersion = "2026-08-26";
        config.startupDelayMs = startupDelayMs;
        config.timeoutMs = 3000;
        return config;
    }

    // Waiting on a thread that is not running returns true at once, so this also fits after a
    // trigger that was expected to start nothing.
    static void finishRun (trovik::TelemetryClient& client) { EXPECT_TRUE (client.waitForThreadToExit (10000)); }

    juce::var telemetry() const { return store.getSection ("telemetry"); }
};
} // namespace

TEST_F (TelemetryTest, ConsentIsStoredWithItsVersionAndAnInstallId)
{
    trovik::TelemetryClient client (makeConfig());
    EXPECT_FALSE (client.isTelemetryEnabled());
    EXPECT_TRUE (client.shouldShowWelcome());

    client.setTelemetryEnabled (true);
    EXPECT_TRUE (client.isTelemetryEnabled());
    const auto section = telemetry();
    // Joining the keys into one string checks their order as well as their presence, so an added,
    // missing or moved key fails here.
    EXPECT_EQ (keysOf (section).joinIntoString (","),
               "schema,install_id,first_seen_at_utc,telemetry_enabled,consent_version,internal_build,welcome_version,last_ping_date,last_ping_dates_by_host");
    const auto installId = section["install_id"].toString();
    EXPECT_EQ (installId.length(), 36);
    EXPECT_TRUE (installId.containsOnly ("0123456789abcdef-"));
    // The id has the dashed UUID layout 8-4-4-4-12, which puts hyphens at positions 8, 13, 18 and
    // 23 of its 36 characters.
    EXPECT_EQ (installId.substring (8, 9) + installId.substring (13, 14) + installId.substring (18, 19) + installId.substring (23, 24), "----");
    EXPECT_EQ (section["consent_version"], juce::var (consentVersion));
    EXPECT_TRUE (section["first_seen_at_utc"].toString().startsWith (trovik::TelemetryClient::getTodayDateString()));

    // Enabling again keeps the id; a consent given for an older text no longer counts.
    client.setTelemetryEnabled (false);
    client.setTelemetryEnabled (true);
    EXPECT_EQ (telemetry()["install_id"].toString(), installId);
    // Only the version is changed and telemetry_enabled stays true, so the false result below
    // comes from the version mismatch alone.
    store.updateSection ("telemetry", [] (juce::DynamicObject& t)
                         { t.setProperty ("consent_version", "2025-01-01"); });
    EXPECT_FALSE (client.isTelemetryEnabled());

    client.acknowledgeWelcome();
    EXPECT_FALSE (client.shouldShowWelcome());

    auto noFolder = makeConfig();
    // With no folder there is nowhere to keep a choice: enabling has no effect, and the welcome is
    // not due either.
    noFolder.settingsFolder = {};
    trovik::TelemetryClient disabled (noFolder);
    disabled.setTelemetryEnabled (true);
    disabled.acknowledgeWelcome();
    EXPECT_FALSE (disabled.isTelemetryEnabled());
    EXPECT_FALSE (disabled.shouldShowWelcome());
}

TEST_F (TelemetryTest, HeartbeatCarriesItsKeysInOrderAndMarksTodayForTheHost)
{
    trovik::TelemetryClient client (makeConfig());
    client.setTelemetryEnabled (true);
    store.updateSection ("telemetry", [] (juce::DynamicObject& t)
                         {
        // The var made from this pointer shares ownership by reference count, so there is no
        // delete. The entry belongs to another host and must survive the heartbeat's own update of
        // the map.
        auto* byHost = new juce::DynamicObject();
        byHost->setProperty ("lv2:Ardour", "2026-01-01");
        t.setProperty ("last_ping_dates_by_host", byHost); });

    client.sendHeartbeatOnOpenIfAllowed();
    finishRun (client);

    const auto requests = server.getRequests();
    // This has to be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.path, "/api/telemetry/heartbeat");
    EXPECT_EQ (request.header ("Accept"), "application/json");
    EXPECT_EQ (request.header ("Content-Type"), "application/json");

    juce::var payload;
    ASSERT_TRUE (trovik::json::parse (request.body, payload).wasOk());
    EXPECT_EQ (keysOf (payload).joinIntoString (","),
               "schema,product,version,install_id,first_seen_at,platform,os_major_version,arch,format,daw,consent_version,internal_build,event_type,event_at");
    EXPECT_EQ (payload["product"], juce::var ("vexla"));
    EXPECT_EQ (payload["install_id"], telemetry()["install_id"]);
    // This and the arch check below tie the test to a Linux x64 build; on another platform the
    // expected values have to differ.
    EXPECT_EQ (payload["platform"], juce::var ("linux"));
    EXPECT_EQ (payload["arch"], juce::var ("x64"));
    EXPECT_EQ (payload["format"], juce::var ("vst3"));
    EXPECT_EQ (payload["daw"], juce::var ("Bitwig Studio"));
    EXPECT_EQ (payload["consent_version"], juce::var (consentVersion));
    EXPECT_EQ (payload["internal_build"], juce::var (false));
    EXPECT_EQ (payload["event_type"], juce::var ("daily_heartbeat"));
    EXPECT_TRUE (payload["event_at"].toString().startsWith (trovik::TelemetryClient::getTodayDateString()));

    const auto today = trovik::TelemetryClient::getTodayDateString();
    EXPECT_EQ (telemetry()["last_ping_date"], juce::var (today));
    // The map key is the plugin format, a colon and the trimmed host name, so each format and host
    // pair has its own date.
    EXPECT_EQ (telemetry()["last_ping_dates_by_host"]["vst3:Bitwig Studio"], juce::var (today));
    EXPECT_EQ (telemetry()["last_ping_dates_by_host"]["lv2:Ardour"], juce::var ("2026-01-01"));

    // Sent today: the consent-change trigger sends nothing, the editor opening sends again.
    client.sendDailyHeartbeatIfAllowed();
    finishRun (client);
    EXPECT_EQ (server.getRequests().size(), 1u);
    client.sendHeartbeatOnOpenIfAllowed();
    finishRun (client);
    EXPECT_EQ (server.getRequests().size(), 2u);
}

TEST_F (TelemetryTest, FailedHeartbeatsRecordNothing)
{
    trovik::TelemetryClient client (makeConfig());
    client.setTelemetryEnabled (true);
    // An array stands where the map of hosts belongs, so the failing runs also show that a
    // malformed value is left as it is.
    store.updateSection ("telemetry", [] (juce::DynamicObject& t)
                         { t.setProperty ("last_ping_dates_by_host", juce::Array<juce::var>{1}); });
    // Comparing the whole file text catches any write, not just a changed ping date.
    const auto before = store.getSettingsFile().loadFileAsString();

    // 199 and 300 lie just outside the 2xx range on either side. The last case carries status 200
    // but uses the close action, so the status alone does not make a success.
    for (const auto& reply : std::vector<LoopbackHttpServer::Reply>{{404, "{}"}, {199, ""}, {300, ""}, {200, "", LoopbackHttpServer::Reply::Action::close}})
    {
        server.setReply (reply);
        client.sendDailyHeartbeatIfAllowed();
        finishRun (client);
        EXPECT_EQ (store.getSettingsFile().loadFileAsString(), before) << reply.status;
    }
    // Four requests prove that each attempt went out. Had a failure been marked as sent today, the
    // daily trigger would have stopped after the first.
    EXPECT_EQ (server.getRequests().size(), 4u);

    // A non-object entry list counts as nothing sent and becomes an object on success.
    server.setReply (204, "");
    client.sendDailyHeartbeatIfAllowed();
    finishRun (client);
    EXPECT_EQ (keysOf (telemetry()["last_ping_dates_by_host"]).joinIntoString (","), "vst3:Bitwig Studio");
}

TEST_F (TelemetryTest, NoRequestWithoutCurrentConsent)
{
    trovik::TelemetryClient client (makeConfig());
    // Three ways of lacking consent follow: never given, given for another version, and withdrawn.
    client.sendHeartbeatOnOpenIfAllowed();
    finishRun (client);

    client.setTelemetryEnabled (true);
    store.updateSection ("telemetry", [] (juce::DynamicObject& t)
                         { t.setProperty ("consent_version", "2025-01-01"); });
    client.sendHeartbeatOnOpenIfAllowed();
    finishRun (client);

    client.setTelemetryEnabled (false);
    client.sendHeartbeatOnOpenIfAllowed();
    finishRun (client);

    EXPECT_TRUE (server.getRequests().empty());

    // No service configured: nothing ever starts.
    auto noEndpoint = makeConfig();
    noEndpoint.endpointUrl = {};
    trovik::TelemetryClient idle (noEndpoint);
    idle.setTelemetryEnabled (true);
    idle.sendHeartbeatOnOpenIfAllowed();
    EXPECT_FALSE (idle.isThreadRunning());
}

TEST_F (TelemetryTest, FiveSecondsOfPlaybackTriggerOneHeartbeatADay)
{
    // The 60 second startup delay shows that playback does not wait for it, because the request is
    // expected within 5 seconds of the crossing block.
    trovik::TelemetryClient client (makeConfig (60000));
    client.setTelemetryEnabled (true);
    client.prepareForHostPlayback (48000.0);

    // 240000 samples: 468 blocks of 512 fall short, the 469th crosses; stopped or empty blocks never count.
    {
        // Recording runs in the audio callback, where an allocation could block, so the counter
        // must still read zero after counted, stopped and empty blocks.
        vexla::test::AllocationCounter audioThread;
        for (int i = 0; i < 468; ++i)
            client.recordHostPlayback (512, true);
        client.recordHostPlayback (512, false);
        client.recordHostPlayback (0, true);
        EXPECT_EQ (audioThread.allocations(), 0u);
    }
    // The condition is never true, so the loop runs for the full 700 ms and gives a wrongly
    // triggered heartbeat time to start. 468 * 512 is 239616, which is 384 samples short.
    vexla::test::runMessageLoopUntil ([]
                                      { return false; },
                                      700);
    EXPECT_FALSE (client.isThreadRunning());

    client.recordHostPlayback (512, true);
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return server.getRequests().size() == 1; },
                                                   5000));
    finishRun (client);

    // The same day again in this instance: nothing, although the threshold is crossed again.
    for (int i = 0; i < 500; ++i)
        client.recordHostPlayback (512, true);
    // The loop above added 500 * 512 = 256000 samples, past the threshold of 240000, so a missing
    // request is due to today's ping.
    vexla::test::runMessageLoopUntil ([]
                                      { return false; },
                                      700);
    EXPECT_FALSE (client.isThreadRunning());
    EXPECT_EQ (server.getRequests().size(), 1u);
}

TEST_F (TelemetryTest, NoSampleRateNoPlaybackTrigger)
{
    trovik::TelemetryClient client (makeConfig());
    client.setTelemetryEnabled (true);
    // With a rate of 0, five seconds would come to 0 samples and the first block would cross it.
    // The 512000 samples below must therefore trigger nothing.
    client.prepareForHostPlayback (0.0);
    for (int i = 0; i < 1000; ++i)
        client.recordHostPlayback (512, true);
    vexla::test::runMessageLoopUntil ([]
                                      { return false; },
                                      700);
    EXPECT_TRUE (server.getRequests().empty());
}

TEST_F (TelemetryTest, DestroyedDuringTheStartupWaitOrAStalledPostEndsPromptly)
{
    {
        auto client = std::make_unique<trovik::TelemetryClient> (makeConfig (15000));
        client->setTelemetryEnabled (true);
        client->sendHeartbeatOnOpenIfAllowed();
        // If the thread were not in its 15 second wait, the short destruction time below would
        // prove nothing.
        ASSERT_TRUE (client->isThreadRunning());
        const auto start = juce::Time::getMillisecondCounter();
        client.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 500u);
    }

    server.setReply ({200, "", LoopbackHttpServer::Reply::Action::stall});
    auto client = std::make_unique<trovik::TelemetryClient> (makeConfig());
    // Consent is not given again here: the first client stored it, and this one reads the same
    // settings.
    client->sendHeartbeatOnOpenIfAllowed();
    // Once the server has seen the request, the worker is inside the post and no longer on its way
    // there.
    ASSERT_TRUE (server.waitForRequests (1, 5000));
    const auto start = juce::Time::getMillisecondCounter();
    client.reset();
    // The limit lies below the configured timeout of 3000 ms, so a destructor that merely sat out
    // the timeout would fail.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    EXPECT_FALSE (telemetry()["last_ping_date"].toString().isNotEmpty());
}

TEST_F (TelemetryTest, TriggersAroundTheEndOfARunNeverStopLaterRuns)
{
    trovik::TelemetryClient client (makeConfig());
    client.setTelemetryEnabled (true);

    // Some of these land while a run is ending its thread, where the thread cannot be started
    // again yet; none may leave the client believing a worker is still running.
    for (int i = 0; i < 200; ++i)
    {
        client.sendHeartbeatOnOpenIfAllowed();
        // Pauses of 0, 1 and 2 ms in turn shift each trigger against the end of the previous run.
        juce::Thread::sleep (i % 3);
    }
    finishRun (client);

    // Triggers that meet a running worker may not add a request, so the total is unpredictable and
    // only the increase of one is checked.
    const auto before = server.getRequests().size();
    client.sendHeartbeatOnOpenIfAllowed();
    finishRun (client);
    EXPECT_EQ (server.getRequests().size(), before + 1);
}

TEST (TelemetryText, HostNamesAndOperatingSystemVersions)
{
    // A major version has to be a plain positive number of modest length: 0, the five digits of
    // 12345 and the mixed 1a all give "Unknown".
    const std::vector<std::pair<const char*, const char*>> cases{
        {"Mac OSX 14.5.0", "14"},
        {"Mac OSX 10.15.7", "10"},
        {"Mac OSX 0.1", "Unknown"},
        {"Windows 11", "11"},
        {"iOS 17.2", "17"},
        {"Linux", "Unknown"},
        {"Mac OSX 12345.1", "Unknown"},
        {"Windows 1a", "Unknown"},
    };
    for (const auto& [name, major] : cases)
        EXPECT_EQ (trovik::TelemetryClient::getOperatingSystemMajorVersion (name), major) << name;

    trovik::TelemetryConfig config;
    config.fallbackHostName = "  ";
    EXPECT_EQ (trovik::TelemetryClient (config).getCurrentDaw(), "Unknown");
    config.fallbackHostName = " Standalone ";
    EXPECT_EQ (trovik::TelemetryClient (config).getCurrentDaw(), "Standalone");
    // The fallback is still " Standalone " here, yet a blank answer from the provider gives
    // "Unknown": the fallback stands in for a missing provider, not for an empty name.
    config.hostNameProvider = []
    { return juce::String ("\t"); };
    EXPECT_EQ (trovik::TelemetryClient (config).getCurrentDaw(), "Unknown");
}
