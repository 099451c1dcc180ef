/*
 * Tests the shared auto-advance state, a small JSON file through which SharedAutoAdvance instances
 * tell each other about changes. The parsing tests feed text straight to the free functions. The
 * publish tests call publish and parse the file it leaves behind. The follow tests put a newer
 * state in the file, let an instance poll it, and check which callbacks ran. Polling happens
 * either through the message loop, when timing matters, or by calling timerCallback directly,
 * which makes each step deterministic.
 */
#include "processor/SharedAutoAdvance.h"
#include "support/ChildProcessEntry.h"
#include "support/CraftedJson.h"
#include "support/MessageLoop.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

using trovik::SharedAutoAdvance;

namespace
{
constexpr auto int64Max = std::numeric_limits<juce::int64>::max();

/** What the callbacks of one instance received. */
struct Received
{
    // A state that carries a section index arrives only in sections, one without it only in
    // autoAdvance, so count() equals the number of states applied.
    std::vector<bool> autoAdvance;
    std::vector<std::pair<int, bool>> sections;
    int count() const { return (int)(autoAdvance.size() + sections.size()); }
};

// The names are copied into the callback, so calling connect again is how a test changes an
// instance's section list. The Received object is captured by reference and must exist whenever a
// callback can run.
void connect (SharedAutoAdvance& shared, Received& received, juce::StringArray names)
{
    shared.getSectionNames = [names]
    { return names; };
    shared.setAutoAdvance = [&received] (bool on)
    { received.autoAdvance.push_back (on); };
    shared.selectSection = [&received] (int section, bool on)
    { received.sections.push_back ({section, on}); };
}

// Builds a state as another writer would leave it, with a chosen time and source. A negative
// section leaves the key out, which the parser reports as -1.
juce::String stateText (bool autoAdvance, juce::int64 changedAtMs, const juce::String& source, const juce::StringArray& sections, int section = -1)
{
    auto* object = new juce::DynamicObject();
    // The var shares ownership of the object by reference count, so the raw pointer stays usable
    // while state lives and needs no delete.
    juce::var state (object);
    object->setProperty ("autoAdvance", autoAdvance);
    object->setProperty ("changedAtMs", changedAtMs);
    object->setProperty ("source", source);
    juce::Array<juce::var> list;
    for (auto& s : sections)
        list.add (s);
    object->setProperty ("sections", list);
    if (section >= 0)
        object->setProperty ("section", section);
    return trovik::json::toText (state, trovik::json::Layout::oneLine);
}

juce::File scratchFile()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("shared/auto-advance.json");
}

// Has the same form as a published source, 32 lowercase hex digits, but stands for a writer other
// than the instance under test.
const juce::String otherSource = "0123456789abcdef0123456789abcdef";

/** Starts every test without a shared or scratch file, also when tests share one process. */
struct SharedFileTest : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so this runs before each body. The whole
    // scratch folder goes, not just the file, so tests that write by hand must create it first.
    SharedFileTest()
    {
        scratchFile().getParentDirectory().deleteRecursively();
        SharedAutoAdvance::sharedFile().deleteFile();
    }
};

using SharedAutoAdvanceFile = SharedFileTest;
using SharedAutoAdvancePublish = SharedFileTest;
using SharedAutoAdvanceFollow = SharedFileTest;
} // namespace

TEST (SharedAutoAdvanceParsing, ReadsTheKeysAndConvertsLikeVar)
{
    using trovik::parseSharedAutoAdvanceState;

    auto s = parseSharedAutoAdvanceState (R"({"autoAdvance": true, "changedAtMs": 1781234567890, "source": "abc", "sections": ["Intro", 5], "section": 1})");
    EXPECT_TRUE (s.valid);
    EXPECT_TRUE (s.autoAdvance);
    EXPECT_EQ (s.changedAtMs, 1781234567890);
    EXPECT_EQ (s.source, "abc");
    EXPECT_TRUE (s.hasSections);
    // The number 5 in the array becomes the name "5" rather than being dropped.
    EXPECT_EQ (s.sectionNames, juce::StringArray ({"Intro", "5"}));
    EXPECT_EQ (s.section, 1);

    // Wrong types are converted where possible: "yes" reads as true and "5" as 5. A sections value
    // that is not an array counts as no sections at all, and the missing section gives -1.
    s = parseSharedAutoAdvanceState (R"({"autoAdvance": "yes", "changedAtMs": "5", "sections": "Intro"})");
    EXPECT_TRUE (s.valid);
    EXPECT_TRUE (s.autoAdvance);
    EXPECT_EQ (s.changedAtMs, 5);
    EXPECT_EQ (s.source, "");
    EXPECT_FALSE (s.hasSections);
    EXPECT_EQ (s.section, -1);

    // Both keys must be present, whatever their values; anything else is not a state.
    for (auto* text : {R"({"autoAdvance": true})", R"({"changedAtMs": 5})", R"([true, 5])", "", "not json", "{\"autoAdvance\": true, \"changedAtMs\": 5"})
        EXPECT_FALSE (parseSharedAutoAdvanceState (text).valid) << text;
    // A null value still counts as a present key.
    EXPECT_TRUE (parseSharedAutoAdvanceState (R"({"autoAdvance": null, "changedAtMs": null})").valid);
    EXPECT_FALSE (parseSharedAutoAdvanceState (juce::String::repeatedString ("[", 300) + "1" + juce::String::repeatedString ("]", 300)).valid);
    // The replacement puts both required keys into the nested objects, so a missing key is not
    // what makes these texts invalid.
    for (const auto& crafted : vexla::test::craftedDeepJson())
        EXPECT_FALSE (parseSharedAutoAdvanceState (crafted.replace ("{\"a\":", "{\"autoAdvance\": true, \"changedAtMs\": 5, \"a\":")).valid);
}

TEST (SharedAutoAdvanceParsing, OutsideNumbersAreClampedNotWrapped)
{
    using trovik::parseSharedAutoAdvanceState;
    struct Case
    {
        // Raw JSON pasted after the key, so entries with inner quotes reach the parser as strings
        // and the rest as numbers, a boolean or an array.
        const char* changedAtMs;
        juce::int64 expected;
    };
    // Fractions are cut off, so 12.9 gives 12. Strings yield their leading integer after blanks,
    // so "  42abc" gives 42 and "abc" gives 0, and strings too long for 64 bits stop at the nearer
    // limit.
    const Case cases[] = {
        {"1e300", int64Max},
        {"-1e300", std::numeric_limits<juce::int64>::min()},
        {"12.9", 12},
        {"\"99999999999999999999999\"", int64Max},
        {"\"-99999999999999999999999\"", std::numeric_limits<juce::int64>::min()},
        {"\"  42abc\"", 42},
        {"\"abc\"", 0},
        {"true", 1},
        {"[1]", 0},
    };
    for (auto& c : cases)
    {
        auto s = parseSharedAutoAdvanceState (juce::String (R"({"autoAdvance": false, "changedAtMs": )") + c.changedAtMs + "}");
        EXPECT_TRUE (s.valid) << c.changedAtMs;
        EXPECT_EQ (s.changedAtMs, c.expected) << c.changedAtMs;
    }

    EXPECT_EQ (parseSharedAutoAdvanceState (R"({"autoAdvance": 0, "changedAtMs": 1, "section": 1e20})").section, std::numeric_limits<int>::max());
    // Negative values pass through unchanged; the parser does not fold them into -1.
    EXPECT_EQ (parseSharedAutoAdvanceState (R"({"autoAdvance": 0, "changedAtMs": 1, "section": "-7"})").section, -7);
    // 4294967297 is 2^32 + 1. Plain narrowing to 32 bits would turn it into 1, a believable
    // section index, so it has to clamp instead.
    EXPECT_EQ (parseSharedAutoAdvanceState (R"({"autoAdvance": 0, "changedAtMs": 1, "section": 4294967297})").section, std::numeric_limits<int>::max());
}

TEST (SharedAutoAdvanceParsing, NamesAreTrimmedAndLowerCased)
{
    // Only the ends are trimmed; the blank inside "Drop Two" stays.
    EXPECT_EQ (trovik::normaliseSectionNames ({"  Intro ", "VERSE", "\tDrop Two\n"}), juce::StringArray ({"intro", "verse", "drop two"}));
}

TEST_F (SharedAutoAdvanceFile, ReadsOnlyRegularFiles)
{
    auto file = scratchFile();
    EXPECT_EQ (trovik::readSharedText (juce::File()), "");
    EXPECT_EQ (trovik::readSharedText (file), "");
    ASSERT_TRUE (file.createDirectory());
    EXPECT_EQ (trovik::readSharedText (file), "");
    ASSERT_TRUE (file.deleteRecursively());
    // A FIFO at the path must not hang the message thread.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // regression would show as a stalled test rather than a failed expectation.
    EXPECT_EQ (trovik::readSharedText (file), "");
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.replaceWithText ("{\"autoAdvance\":true}"));
    EXPECT_EQ (trovik::readSharedText (file), "{\"autoAdvance\":true}");
}

TEST_F (SharedAutoAdvanceFile, SharedFileLivesInTheSharedFolder)
{
    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (SharedAutoAdvance::sharedFile(), home.getChildFile (".config/TROVIK/Shared/auto-advance.json"));
}

TEST_F (SharedAutoAdvancePublish, WritesOneLineInKeyOrder)
{
    // The fixture removed the parent folder, so publish has to create it before writing.
    auto file = scratchFile();
    SharedAutoAdvance shared (file);
    Received received;
    connect (shared, received, {" Intro", "Verse "});

    const auto before = juce::Time::currentTimeMillis();
    shared.publish (true, -1);
    auto text = file.loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("{\"autoAdvance\": true, \"changedAtMs\": ")) << text;

    auto state = trovik::parseSharedAutoAdvanceState (text);
    EXPECT_TRUE (state.valid);
    EXPECT_GE (state.changedAtMs, before);
    EXPECT_LE (state.changedAtMs, juce::Time::currentTimeMillis());
    EXPECT_EQ (state.source.length(), 32);
    EXPECT_TRUE (state.source.containsOnly ("0123456789abcdef"));
    EXPECT_EQ (state.sectionNames, juce::StringArray ({" Intro", "Verse "})); // as given, not normalised
    EXPECT_EQ (state.section, -1);
    // The closing quote in the search text keeps it from matching the "sections" key, which is
    // present.
    EXPECT_FALSE (text.contains ("\"section\":"));

    // Each write is later than the last, even within one millisecond.
    shared.publish (false, 1);
    auto second = trovik::parseSharedAutoAdvanceState (file.loadFileAsString());
    // Strictly greater: if the clock has not moved on since the first write, publish must still
    // step past the time already used.
    EXPECT_GT (second.changedAtMs, state.changedAtMs);
    EXPECT_EQ (second.section, 1);
    EXPECT_FALSE (second.autoAdvance);
    // The source belongs to the instance, not to the single write.
    EXPECT_EQ (second.source, state.source);
    EXPECT_TRUE (file.loadFileAsString().endsWith (", \"section\": 1}"));
}

TEST_F (SharedAutoAdvancePublish, WithoutNamesCallbackWritesNoSectionsAndEmptyNamesWriteNothing)
{
    auto file = scratchFile();
    SharedAutoAdvance shared (file);
    // No callback is set here, so the state is written without a section list. That differs from a
    // callback returning an empty list, which further down stops the write altogether.
    shared.publish (true, 2);
    auto state = trovik::parseSharedAutoAdvanceState (file.loadFileAsString());
    EXPECT_TRUE (state.valid);
    EXPECT_FALSE (state.hasSections);
    EXPECT_EQ (state.section, 2);

    const auto written = file.loadFileAsString();
    shared.getSectionNames = []
    { return juce::StringArray(); };
    shared.publish (false, -1);
    EXPECT_EQ (file.loadFileAsString(), written);
}

TEST_F (SharedAutoAdvancePublish, FutureAndLargestTimesInTheFile)
{
    auto file = scratchFile();
    file.getParentDirectory().createDirectory();
    // Ten years in milliseconds is 315,360,000,000, too large for 32 bits, hence the LL on the
    // first factor.
    const juce::int64 future = juce::Time::currentTimeMillis() + 10LL * 365 * 24 * 3600 * 1000;
    file.replaceWithText (stateText (false, future, otherSource, {"A"}));

    SharedAutoAdvance shared (file);
    shared.publish (true, -1);
    // With the file's time ahead of the clock, publish goes one past the file's time. Using the
    // clock would make the new state look older, and followers would ignore it.
    EXPECT_EQ (trovik::parseSharedAutoAdvanceState (file.loadFileAsString()).changedAtMs, future + 1);

    // At the largest time the arithmetic saturates instead of wrapping to a past time.
    file.replaceWithText (stateText (false, int64Max, otherSource, {"A"}));
    shared.publish (true, -1);
    // This instance last wrote future + 1, so the largest time can only come from reading the file
    // again during publish.
    EXPECT_EQ (trovik::parseSharedAutoAdvanceState (file.loadFileAsString()).changedAtMs, int64Max);

    // The parser clamps 1e300 to the largest time, and publish must then stay there as well.
    file.replaceWithText (R"({"autoAdvance": false, "changedAtMs": 1e300})");
    shared.publish (false, -1);
    EXPECT_EQ (trovik::parseSharedAutoAdvanceState (file.loadFileAsString()).changedAtMs, int64Max);
}

TEST_F (SharedAutoAdvancePublish, UncreatableFolderOrEmptyPathWritesNothing)
{
    // A regular file where a parent folder is needed makes creating that folder fail.
    auto blocker = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder must go"));
    SharedAutoAdvance shared (blocker.getChildFile ("Shared/auto-advance.json"));
    shared.publish (true, -1);
    EXPECT_FALSE (blocker.getChildFile ("Shared").exists());
    EXPECT_EQ (blocker.loadFileAsString(), "a file where the folder must go");

    // The braces keep this from being parsed as a function declaration. An empty path turns the
    // feature off: no timer runs, and publish must simply return.
    SharedAutoAdvance off{juce::File()};
    EXPECT_FALSE (off.isTimerRunning());
    off.publish (true, -1);
}

TEST_F (SharedAutoAdvanceFollow, TwoInstancesFollowEachOtherWithinTheTimerPeriod)
{
    SharedAutoAdvance a (SharedAutoAdvance::sharedFile());
    SharedAutoAdvance b (SharedAutoAdvance::sharedFile());
    EXPECT_TRUE (a.isTimerRunning());
    EXPECT_EQ (a.getTimerInterval(), 250);
    Received ra, rb;
    connect (a, ra, {"Intro", "Verse"});
    connect (b, rb, {" intro", "VERSE "}); // same names after trimming and case folding

    auto start = juce::Time::getMillisecondCounterHiRes();
    a.publish (true, -1);
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return rb.count() == 1; },
                                                   2000));
    // Allows one 250 ms timer period plus the same again as slack. The 2000 ms above only limits
    // the wait.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 250.0 + 250.0);
    EXPECT_EQ (rb.autoAdvance, std::vector<bool> ({true}));

    start = juce::Time::getMillisecondCounterHiRes();
    b.publish (false, 1);
    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return ra.count() == 1; },
                                                   2000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 250.0 + 250.0);
    // Section and flag arrive together in one selectSection call, with no separate setAutoAdvance
    // call.
    EXPECT_EQ (ra.sections, (std::vector<std::pair<int, bool>> ({{1, false}})));

    // Neither applied its own write.
    vexla::test::runMessageLoopUntil ([]
                                      { return false; },
                                      600);
    // Two timer periods fit into the 600 ms, so an instance reacting to its own write would have
    // raised a count to 2.
    EXPECT_EQ (ra.count(), 1);
    EXPECT_EQ (rb.count(), 1);
}

TEST_F (SharedAutoAdvanceFollow, DifferentSectionListsAreIgnoredButLaterStatesStillExamined)
{
    auto file = scratchFile();
    SharedAutoAdvance a (file), b (file);
    Received ra, rb;
    connect (a, ra, {"Intro", "Verse"});
    // The first two names match, which shows that a common beginning is not enough.
    connect (b, rb, {"Intro", "Verse", "Outro"});

    a.publish (true, -1);
    // The message loop does not run in this test, so the real timer cannot poll in between and
    // each call is exactly one poll.
    b.timerCallback();
    EXPECT_EQ (rb.count(), 0);

    // Now the lists have equal length and differ in one name.
    connect (b, rb, {"Intro", "Chorus"});
    a.publish (false, 0);
    b.timerCallback();
    EXPECT_EQ (rb.count(), 0);

    connect (b, rb, {"intro", "verse"});
    // Publishing again gives the state a newer time. The states refused earlier are not applied
    // later just because the lists now match.
    a.publish (false, 0);
    b.timerCallback();
    EXPECT_EQ (rb.sections, (std::vector<std::pair<int, bool>> ({{0, false}})));
}

TEST_F (SharedAutoAdvanceFollow, IdenticalOrOlderTimesAreIgnored)
{
    auto file = scratchFile();
    file.getParentDirectory().createDirectory();
    SharedAutoAdvance b (file);
    Received rb;
    connect (b, rb, {"A", "B"});

    // A time of 1000 lies far in the past, yet it is accepted, because times are compared with the
    // last one seen and not with the clock.
    file.replaceWithText (stateText (true, 1000, otherSource, {"A", "B"}));
    b.timerCallback();
    EXPECT_EQ (rb.autoAdvance, std::vector<bool> ({true}));

    // Different texts, but no newer time: ignored, even from another source.
    file.replaceWithText (stateText (false, 1000, otherSource, {"A", "B"}));
    b.timerCallback();
    file.replaceWithText (stateText (false, 999, "ffffffffffffffffffffffffffffffff", {"A", "B"}));
    b.timerCallback();
    EXPECT_EQ (rb.count(), 1);

    // One millisecond more is enough to count as newer.
    file.replaceWithText (stateText (false, 1001, otherSource, {"A", "B"}, 1));
    b.timerCallback();
    EXPECT_EQ (rb.sections, (std::vector<std::pair<int, bool>> ({{1, false}})));
}

TEST_F (SharedAutoAdvanceFollow, RefusedStatesAreStillRememberedAsSeen)
{
    auto file = scratchFile();
    file.getParentDirectory().createDirectory();
    SharedAutoAdvance b (file);
    Received rb;
    connect (b, rb, {"A"});

    // An empty "sections" array never matches, and a refused state's time still counts.
    file.replaceWithText (stateText (true, 2000, otherSource, {}));
    b.timerCallback();
    // The names match this time, so only the remembered time 2000 can be the reason for refusing
    // it. The same state at 2001 then applies.
    file.replaceWithText (R"({"autoAdvance": true, "changedAtMs": 2000, "source": "x", "sections": ["A"]})");
    b.timerCallback();
    EXPECT_EQ (rb.count(), 0);

    file.replaceWithText (R"({"autoAdvance": true, "changedAtMs": 2001, "source": "x", "sections": ["A"]})");
    b.timerCallback();
    EXPECT_EQ (rb.count(), 1);
}

TEST_F (SharedAutoAdvanceFollow, WithoutNamesCallbackEveryNewerStateApplies)
{
    auto file = scratchFile();
    file.getParentDirectory().createDirectory();
    SharedAutoAdvance b (file);
    Received rb;
    // getSectionNames stays unset, so there is no list to compare and even a state without
    // sections is accepted.
    b.setAutoAdvance = [&rb] (bool on)
    { rb.autoAdvance.push_back (on); };

    file.replaceWithText (R"({"autoAdvance": true, "changedAtMs": 5})");
    b.timerCallback();
    EXPECT_EQ (rb.autoAdvance, std::vector<bool> ({true}));

    // A section choice with no selectSection callback is dropped quietly.
    file.replaceWithText (R"({"autoAdvance": true, "changedAtMs": 6, "section": 0})");
    b.timerCallback();
    // The count stays at 1, so the flag in that state is not passed to setAutoAdvance as a
    // fallback either.
    EXPECT_EQ (rb.count(), 1);
}

TEST_F (SharedAutoAdvanceFollow, NewInstanceDoesNotActOnWhatTheFileAlreadyHolds)
{
    auto file = scratchFile();
    file.getParentDirectory().createDirectory();
    // Recent time, foreign source and matching names would all let this state apply; only its
    // being there before the instance was created rules it out.
    file.replaceWithText (stateText (true, juce::Time::currentTimeMillis(), otherSource, {"A"}));

    SharedAutoAdvance b (file);
    Received rb;
    connect (b, rb, {"A"});
    vexla::test::runMessageLoopUntil ([]
                                      { return false; },
                                      600);
    b.timerCallback();
    EXPECT_EQ (rb.count(), 0);
}

// Runs in the child process. The name must equal the string given to startChild, args[0] is the
// text to write, and the returned 0 or 1 becomes the exit code the test checks.
VEXLA_CHILD_ENTRY (writeSharedAutoAdvanceByHand, [] (const juce::StringArray& args)
                   {
    // A plain overwrite, as a person or another program might do it.
    auto file = SharedAutoAdvance::sharedFile();
    file.getParentDirectory().createDirectory();
    return file.replaceWithText (args[0]) ? 0 : 1; });

TEST_F (SharedAutoAdvanceFollow, FollowsAFileWrittenByAnotherProcess)
{
    SharedAutoAdvance b (SharedAutoAdvance::sharedFile());
    Received rb;
    connect (b, rb, {"Intro", "Verse", "Drop"});

    const auto text = stateText (true, juce::Time::currentTimeMillis(), otherSource, {"intro", "verse", "drop"}, 2);
    auto child = vexla::test::startChild ("writeSharedAutoAdvanceByHand", {text});
    ASSERT_NE (child, nullptr);
    ASSERT_TRUE (child->waitForProcessToFinish (10000));
    // Checking the child's result first means that a timeout below points to the following side
    // and not to a failed write.
    ASSERT_EQ (child->getExitCode(), 0u);

    ASSERT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return rb.count() > 0; },
                                                   2000));
    // The lower-case names in the file match the instance's capitalised ones, and section 2
    // arrives with its flag in a single call.
    EXPECT_EQ (rb.sections, (std::vector<std::pair<int, bool>> ({{2, true}})));
}
