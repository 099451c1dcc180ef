#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "trovik/services/LocalTimestamp.h"
#include "trovik/services/UpdateChecker.h"
#include "trovik/ui/SettingsStore.h"

#include <gtest/gtest.h>

using vexla::test::LoopbackHttpServer;
using Status = trovik::UpdateChecker::Status;

namespace
{
constexpr const char* settingsFolder = "TROVIK/Vexla";
constexpr const char* feedPath = "/api/updates/vexla.json";

// Change messages arrive through the message loop and several may be merged into one, so tests can
// rely on at least one call but not on an exact number.
struct ChangeCounter : juce::ChangeListener
{
    int changes = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
};

struct UpdateCheckerTest : ::testing::Test
{
    trovik::SettingsStore store{settingsFolder};

    void SetUp() override { store.getSettingsFile().getParentDirectory().deleteRecursively(); }

    // The config is filled by position, and its members are all given as text, so swapped
    // arguments would still compile. The unique_ptr lets a test destroy a checker at a chosen
    // moment.
    static std::unique_ptr<trovik::UpdateChecker> makeChecker (const juce::String& endpoint, const juce::String& version = "1.3.8")
    {
        return std::make_unique<trovik::UpdateChecker> (trovik::UpdateChecker::Config{"vexla", "Vexla", version, endpoint, settingsFolder});
    }

    static Status runCheck (trovik::UpdateChecker& checker)
    {
        checker.checkOnStartup();
        EXPECT_TRUE (checker.waitForThreadToExit (10000));
        // The thread has ended, but messages it posted are still queued. These 20 ms let them be
        // handled before the status is read.
        vexla::test::runMessageLoopUntil ([]
                                          { return false; },
                                          20);
        return checker.getStatus();
    }

    void writeCache (double hoursAgo, const juce::String& latest, const juce::String& downloadUrl)
    {
        auto* cache = new juce::DynamicObject();
        const auto checked = juce::Time::getCurrentTime() - juce::RelativeTime::hours (hoursAgo);
        cache->setProperty ("last_checked_utc", trovik::formatLocalTimestamp (checked));
        cache->setProperty ("latest_version", latest);
        cache->setProperty ("download_url", downloadUrl);
        cache->setProperty ("release_notes_url", "https://trovik.example/notes");
        // The flag is true even when the cached version is 1.3.8, so a checker that trusted it
        // without comparing versions would report an update where none is expected.
        cache->setProperty ("update_available", true);
        // A failed ASSERT leaves this helper only; the calling test carries on.
        ASSERT_TRUE (store.setSection ("updates", cache));
    }
};

juce::String feed (const juce::String& latest, const juce::String& downloadUrl)
{
    // Nothing is escaped, so the arguments must not contain quotes or backslashes. The additional
    // key shows that unknown entries are ignored.
    return "{\"latest_version\": \"" + latest + "\", \"download_url\": \"" + downloadUrl + "\", \"release_notes_url\": \"https://trovik.example/notes\", \"extra\": 1}";
}
} // namespace

TEST (UpdateVersions, ParseAndCompare)
{
    // The result is the sign of a compared with b, and 0 also stands for text that cannot be
    // parsed. Missing parts count as zero, so 1.3 equals 1.3.0. 4294967332 is 2^32 + 36: wrapped
    // to 32 bits it would read as 36 and pass for a newer version.
    const std::vector<std::tuple<const char*, const char*, int>> cases{
        {"v1.4.0", "1.3.8", 1},
        {"V1.4", "1.3.8", 1},
        {"1.3.8", "1.3.8", 0},
        {"1.3", "1.3.0", 0},
        {"1.3.10", "1.3.8", 1},
        {"1.3.7", "1.3.8", -1},
        {" 2 ", "1.9.9", 1},
        {"1.4.0-beta", "1.3.8", 0},
        {"1..4", "1.3.8", 0},
        {"", "1.3.8", 0},
        {"v", "1.3.8", 0},
        {"1.4.", "1.3.8", 0},
        {".1.4", "1.3.8", 0},
        {"v 1.4", "1.3.8", 0},
        {"vv1.4", "1.3.8", 0},
        {"4294967332", "1.3.8", 0},
        {"1.3.8", "999999999", -1},
    };
    for (const auto& [a, b, expected] : cases)
        EXPECT_EQ (trovik::UpdateChecker::compareVersions (a, b), expected) << a << " vs " << b;

    juce::Array<int> numbers;
    // The prefix is dropped and the parts are read as decimal numbers, so 04 becomes 4.
    ASSERT_TRUE (trovik::UpdateChecker::parseVersion ("v1.04.0", numbers));
    EXPECT_EQ (numbers, juce::Array<int> ({1, 4, 0}));
}

TEST_F (UpdateCheckerTest, FeedAnswersGiveStatusesAndAreCached)
{
    LoopbackHttpServer server;
    struct Case
    {
        juce::String body;
        Status status;
        bool updateAvailable;
        const char* downloadUrl;
    };
    // An update needs both a newer version and a usable https link. The http link and the one with
    // shell characters are replaced by an empty string, and the numeric 2 is not accepted as a
    // version, though converted it would exceed 1.3.8.
    const Case cases[]{
        {feed ("v1.4.0", "https://trovik.example/get"), Status::updateAvailable, true, "https://trovik.example/get"},
        {feed ("1.3.10", "https://trovik.example/get"), Status::updateAvailable, true, "https://trovik.example/get"},
        {feed ("1.3.8", "https://trovik.example/get"), Status::upToDate, false, "https://trovik.example/get"},
        {feed ("1.4.0-beta", "https://trovik.example/get"), Status::upToDate, false, "https://trovik.example/get"},
        {feed ("1.4.0", ""), Status::upToDate, false, ""},
        {feed ("1.4.0", "http://trovik.example/get"), Status::upToDate, false, ""},
        {feed ("1.4.0", "https://trovik.example/$(id)"), Status::upToDate, false, ""},
        {"{\"latest_version\": 2, \"download_url\": \"https://trovik.example/get\"}", Status::upToDate, false, "https://trovik.example/get"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        server.setReply (200, c.body);
        // A checker asks once in its life, so each case needs a new one. The cache left by the
        // previous case does not hold it back, as the server is on this machine.
        auto checker = makeChecker (server.url (feedPath));
        ChangeCounter counter;
        checker->addChangeListener (&counter);

        EXPECT_EQ (runCheck (*checker), c.status);
        EXPECT_EQ (checker->getDownloadUrl(), c.downloadUrl);
        EXPECT_GE (counter.changes, 1);
        // The counter is declared after the checker and is destroyed first, so it has to be
        // removed while it still exists.
        checker->removeChangeListener (&counter);

        const auto cache = store.getSection ("updates");
        EXPECT_EQ (cache["update_available"], juce::var (c.updateAvailable));
        EXPECT_EQ (cache["download_url"], juce::var (c.downloadUrl));
        // Parsing the stored text back proves that it is valid ISO 8601 and names the right moment
        // whatever the time zone, within a minute.
        const auto checkedAt = juce::Time::fromISO8601 (cache["last_checked_utc"].toString()).toMilliseconds();
        EXPECT_LT (std::abs (juce::Time::currentTimeMillis() - checkedAt), 60000);
    }

    const auto request = server.getRequests().front();
    EXPECT_EQ (request.method, "GET");
    EXPECT_EQ (request.path, feedPath);
    EXPECT_EQ (request.header ("Accept"), "application/json");

    juce::StringArray keys;
    const auto cache = store.getSection ("updates");
    for (const auto& property : cache.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "last_checked_utc,latest_version,download_url,release_notes_url,update_available");
}

TEST_F (UpdateCheckerTest, FailedAnswersRestoreThePreviousStateAndWriteNothing)
{
    LoopbackHttpServer server;
    // The first two carry a perfectly good feed, so the status code alone must reject them. The
    // last is valid JSON of more than 1100 * 1024 = 1126400 bytes, so its size is what makes it
    // fail.
    const std::vector<LoopbackHttpServer::Reply> failures{
        {404, feed ("1.4.0", "https://trovik.example/get")},
        {500, feed ("1.4.0", "https://trovik.example/get")},
        {200, "[1, 2]"},
        {200, "not json"},
        {200, "", LoopbackHttpServer::Reply::Action::close},
        {200, "{\"latest_version\": \"1.4.0\", \"pad\": \"" + juce::String::repeatedString ("x", 1100 * 1024) + "\"}"},
    };
    for (const auto& reply : failures)
    {
        // The trace is cut to 40 characters to keep the oversized body out of the test output.
        SCOPED_TRACE (reply.body.substring (0, 40));
        server.setReply (reply);
        auto checker = makeChecker (server.url (feedPath));
        EXPECT_EQ (runCheck (*checker), Status::notChecked);
        // SetUp removed the file, so its absence shows that the failed check wrote nothing at all.
        EXPECT_FALSE (store.getSettingsFile().exists());
    }
}

TEST_F (UpdateCheckerTest, CacheOfLessThanADaySkipsTheNetworkForARemoteHost)
{
    // 127.0.0.2 is loopback, but not "this machine" by name: the cache rule applies to it.
    LoopbackHttpServer remote ("127.0.0.2");
    ASSERT_TRUE (remote.isListening());
    remote.setReply (200, feed ("1.3.9", "https://trovik.example/fresh"));

    // 23 hours is just inside the one-day limit. The cached 1.4.0 differs from the 1.3.9 on the
    // server, which tells the two sources apart.
    writeCache (23.0, "1.4.0", "https://trovik.example/cached");
    auto checker = makeChecker (remote.url (feedPath));
    checker->checkOnStartup();
    EXPECT_FALSE (checker->isThreadRunning());
    // The status is read without running the message loop: a fresh cache is applied within
    // checkOnStartup itself.
    EXPECT_EQ (checker->getStatus(), Status::updateAvailable);
    EXPECT_EQ (checker->getLatestVersion(), "1.4.0");
    EXPECT_EQ (checker->getSnapshot().releaseNotesUrl, "https://trovik.example/notes");

    // A fresh cache without a newer version: nothing shown, nothing asked.
    writeCache (1.0, "1.3.8", "https://trovik.example/cached");
    EXPECT_EQ (runCheck (*makeChecker (remote.url (feedPath))), Status::notChecked);
    EXPECT_TRUE (remote.getRequests().empty());

    // The first pair is a cache past one day, with an empty stamp meaning that the written time is
    // kept. The second is recent, but its time is replaced by text that is not a date.
    for (const auto& [hours, stamp] : std::vector<std::pair<double, juce::String>>{{25.0, {}}, {1.0, "yesterday"}})
    {
        writeCache (hours, "1.3.8", "https://trovik.example/cached");
        if (stamp.isNotEmpty())
            store.updateSection ("updates", [&] (juce::DynamicObject& cache)
                                 { cache.setProperty ("last_checked_utc", stamp); });
        // The cached 1.3.8 is not newer than the running version, so this status can come only
        // from the 1.3.9 in the feed.
        EXPECT_EQ (runCheck (*makeChecker (remote.url (feedPath))), Status::updateAvailable);
    }
    EXPECT_EQ (remote.getRequests().size(), 2u);
}

TEST_F (UpdateCheckerTest, FailureAfterACachedUpdateKeepsItVisible)
{
    LoopbackHttpServer remote ("127.0.0.2");
    remote.setReply ({200, "", LoopbackHttpServer::Reply::Action::close});
    // At 30 hours the cache no longer prevents a request, but its newer version is still the state
    // to fall back on when that request fails.
    writeCache (30.0, "1.4.0", "https://trovik.example/cached");

    auto checker = makeChecker (remote.url (feedPath));
    EXPECT_EQ (runCheck (*checker), Status::updateAvailable);
    EXPECT_EQ (checker->getLatestVersion(), "1.4.0");
    EXPECT_EQ (remote.getRequests().size(), 1u);
}

TEST_F (UpdateCheckerTest, ThisMachineAlwaysAsksTheNetwork)
{
    LoopbackHttpServer server;
    server.setReply (200, feed ("1.3.8", "https://trovik.example/get"));
    writeCache (1.0, "1.3.8", "https://trovik.example/cached");

    // An hour-old cache would give notChecked for a remote host, so upToDate shows that the feed
    // was really asked.
    EXPECT_EQ (runCheck (*makeChecker (server.url (feedPath))), Status::upToDate);
    // The same server is reached by name this time. The run above has just stored a fresh cache,
    // which must not suppress this request either.
    auto localhostUrl = server.url (feedPath).replace ("127.0.0.1", "localhost");
    EXPECT_EQ (runCheck (*makeChecker (localhostUrl)), Status::upToDate);
    EXPECT_EQ (server.getRequests().size(), 2u);
}

TEST_F (UpdateCheckerTest, StartsOnceAndOnlyWithEndpointAndVersion)
{
    LoopbackHttpServer server;
    server.setReply (200, feed ("1.4.0", "https://trovik.example/get"));

    auto checker = makeChecker (server.url (feedPath));
    EXPECT_EQ (runCheck (*checker), Status::updateAvailable);
    // The second call on the same checker keeps the status and sends nothing, as the request count
    // below confirms.
    EXPECT_EQ (runCheck (*checker), Status::updateAvailable);
    EXPECT_EQ (server.getRequests().size(), 1u);

    // In turn: no endpoint, no version, and plain http to a host that is not this machine. The
    // loopback feeds in the other tests are plain http too and are accepted.
    for (auto& idle : {makeChecker (""), makeChecker (server.url (feedPath), ""), makeChecker ("http://trovik.example/feed.json")})
    {
        idle->checkOnStartup();
        EXPECT_FALSE (idle->isThreadRunning());
        EXPECT_EQ (idle->getStatus(), Status::notChecked);
    }
    EXPECT_EQ (server.getRequests().size(), 1u);

    auto late = makeChecker ("");
    late->checkOnStartup();
    EXPECT_EQ (runCheck (*late), Status::notChecked);
}

TEST_F (UpdateCheckerTest, DestroyedWhileTheServerStallsEndsPromptly)
{
    LoopbackHttpServer server;
    server.setReply ({200, "", LoopbackHttpServer::Reply::Action::stall});
    auto checker = makeChecker (server.url (feedPath));
    checker->checkOnStartup();
    // The status changes before checkOnStartup returns, so no message loop is needed to see it.
    EXPECT_EQ (checker->getStatus(), Status::checking);
    ASSERT_TRUE (server.waitForRequests (1, 5000));

    const auto start = juce::Time::getMillisecondCounter();
    checker.reset();
    // The stalled reply would not end by itself in time, so destruction has to break off the
    // request.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    EXPECT_FALSE (store.getSettingsFile().exists());
}
