/*
 * Checks that processors follow each other's auto-advance and section choices through one shared
 * file. An instance publishes its choice, and the others pick it up while the message loop runs,
 * so each check keeps that loop running for up to the follow time. A choice applies only to an
 * instance whose section names match, and only when its time is newer than the last one taken. A
 * child process writes the file by hand where the tests need full control over its contents.
 */
#include "processor/ProcessorFixture.h"
#include "support/ChildProcessEntry.h"
#include "support/MessageLoop.h"
#include "trovik/core/JsonText.h"

#include <gtest/gtest.h>

using vexla::test::makeProcessor;
using vexla::test::playbackModeOf;
using vexla::test::runMessageLoopUntil;
using vexla::test::setSectionNames;

namespace
{
// A little more than one reading period of the shared file.
constexpr int followWithinMs = 400;

// Builds the file's text as one line of JSON. A negative section leaves the property out, which
// means that no section was chosen.
juce::String stateText (bool autoAdvance, juce::int64 changedAtMs, const juce::StringArray& sections, int section)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("autoAdvance", autoAdvance);
    object->setProperty ("changedAtMs", changedAtMs);
    object->setProperty ("source", "0123456789abcdef0123456789abcdef");
    juce::Array<juce::var> names;
    for (const auto& name : sections)
        names.add (name);
    object->setProperty ("sections", names);
    if (section >= 0)
        object->setProperty ("section", section);
    return trovik::json::toText (juce::var (object), trovik::json::Layout::oneLine);
}

// Reads back the time of the latest choice in the file, so a test can write one that is certain to
// be newer.
juce::int64 fileChangedAtMs()
{
    return trovik::parseSharedAutoAdvanceState (trovik::readSharedText (trovik::SharedAutoAdvance::sharedFile())).changedAtMs;
}
} // namespace

VEXLA_CHILD_ENTRY (writeProcessorAutoAdvanceFile, [] (const juce::StringArray& args)
                   {
    // Runs in the child process and receives the whole file text as its first argument. The exit
    // code is 0 when the file was replaced and 1 when it was not, and the parent can check it.
    auto file = trovik::SharedAutoAdvance::sharedFile();
    file.getParentDirectory().createDirectory();
    return file.replaceWithText (args[0]) ? 0 : 1; });

TEST (ProcessorSharedAutoAdvance, InstancesFollowEachOthersChoices)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    setSectionNames (*a, {"Intro", "Verse", "Outro"});
    // The names differ from A's in letter case and outer spaces only, and must still count as the
    // same song.
    setSectionNames (*b, {" intro", "VERSE", "Outro "});

    // A picks the second section with its editor closed.
    a->sharedAutoAdvance.publish (false, 1);
    ASSERT_TRUE (runMessageLoopUntil ([&]
                                      { return b->pendingSectionIndex.load() == 1; },
                                      followWithinMs));
    // Three sections plus the final Auto-Advance step make four positions, 0 to 3, so section 1
    // lies at 1/3.
    EXPECT_FLOAT_EQ (b->sectionParameter->getValue(), 1.0f / 3.0f);
    // The publisher does not take its own choice back from the file.
    EXPECT_EQ (a->pendingSectionIndex.load(), -1);

    // A switches auto-advance on.
    setSectionPlaybackMode (*a, 1);
    // Minus one publishes the switch without naming a section.
    a->sharedAutoAdvance.publish (true, -1);
    ASSERT_TRUE (runMessageLoopUntil ([&]
                                      { return b->isAutoAdvanceSelected(); },
                                      followWithinMs));
    EXPECT_EQ (playbackModeOf (*b), 1);

    // And B switches it off again; A follows.
    setSectionPlaybackMode (*b, 0);
    b->sharedAutoAdvance.publish (false, -1);
    ASSERT_TRUE (runMessageLoopUntil ([&]
                                      { return !a->isAutoAdvanceSelected(); },
                                      followWithinMs));
    EXPECT_EQ (playbackModeOf (*a), 0);
}

TEST (ProcessorSharedAutoAdvance, OpenEditorSelectsTheSectionItself)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    setSectionNames (*a, {"Intro", "Verse"});
    setSectionNames (*b, {"Intro", "Verse"});
    int selected = -1;
    // With this callback set, the choice goes to it and pendingSectionIndex stays at -1.
    b->sectionSelectCallback = [&] (int section)
    { selected = section; };

    a->sharedAutoAdvance.publish (false, 1);
    ASSERT_TRUE (runMessageLoopUntil ([&]
                                      { return selected == 1; },
                                      followWithinMs));
    EXPECT_EQ (b->pendingSectionIndex.load(), -1);
}

TEST (ProcessorSharedAutoAdvance, OtherSongsAndOutOfRangeSectionsAreIgnored)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    setSectionNames (*a, {"Intro", "Verse"});
    setSectionNames (*b, {"Intro", "Verse", "Outro"});

    a->sharedAutoAdvance.publish (true, -1);
    // The condition is never met, so the loop runs for its full time and a wrongly followed choice
    // would have had the chance to arrive.
    runMessageLoopUntil ([]
                         { return false; },
                         followWithinMs);
    EXPECT_FALSE (b->isAutoAdvanceSelected());

    // The names match and the time is a second newer than the file's, which leaves section 5 of a
    // three-section song as the only reason to ignore this text.
    auto child = vexla::test::startChild ("writeProcessorAutoAdvanceFile", {stateText (false, fileChangedAtMs() + 1000, {"Intro", "Verse", "Outro"}, 5)});
    ASSERT_NE (child, nullptr);
    ASSERT_TRUE (child->waitForProcessToFinish (10000));
    runMessageLoopUntil ([]
                         { return false; },
                         followWithinMs);
    EXPECT_EQ (b->pendingSectionIndex.load(), -1);
    EXPECT_EQ (b->sectionParameter->getValue(), 0.0f);
}

TEST (ProcessorSharedAutoAdvance, FollowsAFileWrittenByAnotherProcessUnlessItIsNotNewer)
{
    auto processor = makeProcessor();
    setSectionNames (*processor, {"Intro", "Verse", "Outro"});
    const juce::StringArray names{"Intro", "Verse", "Outro"};
    const auto now = juce::Time::currentTimeMillis();

    const auto writeByHand = [] (const juce::String& text)
    {
        auto child = vexla::test::startChild ("writeProcessorAutoAdvanceFile", {text});
        // A failed assertion here leaves only the lambda; the test itself carries on with its next
        // statement.
        ASSERT_NE (child, nullptr);
        ASSERT_TRUE (child->waitForProcessToFinish (10000));
        ASSERT_EQ (child->getExitCode(), 0u);
    };

    writeByHand (stateText (false, now, names, 2));
    ASSERT_TRUE (runMessageLoopUntil ([&]
                                      { return processor->pendingSectionIndex.load() == 2; },
                                      followWithinMs));

    // The same time again, then an older one: both are ignored although the text differs.
    processor->pendingSectionIndex.store (-1);
    // Auto-advance is on in this text, so taking it by mistake would show in the checks below.
    writeByHand (stateText (true, now, names, -1));
    runMessageLoopUntil ([]
                         { return false; },
                         followWithinMs);
    writeByHand (stateText (true, now - 1, names, -1));
    runMessageLoopUntil ([]
                         { return false; },
                         followWithinMs);
    EXPECT_FALSE (processor->isAutoAdvanceSelected());
    EXPECT_EQ (playbackModeOf (*processor), 0);

    // A single millisecond more than the last accepted time is enough.
    writeByHand (stateText (true, now + 1, names, -1));
    ASSERT_TRUE (runMessageLoopUntil ([&]
                                      { return processor->isAutoAdvanceSelected(); },
                                      followWithinMs));
    EXPECT_EQ (playbackModeOf (*processor), 1);
}
