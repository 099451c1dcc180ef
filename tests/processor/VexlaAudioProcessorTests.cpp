/*
 * Drives the complete audio processor through what a host and the bridge see of it: the parameter
 * list, a section parameter whose steps follow the song, the selected kit, the presence file and
 * the exchange of projects. Tests about sections call setSectionNames first, because the number of
 * sections decides which value stands for which section. Kit tests write into the user profiles
 * folder before they build a processor and clean up afterwards, so that later tests start from the
 * default kit. The telemetry tests need no processor; they clean host names and ask a fake VST3
 * host for one.
 */
#include "processor/ProcessorFixture.h"
#include "processor/SectionParameter.h"
#include "processor/TelemetryHostContext.h"
#include "profiles/DeviceProfile.h"
#include "support/CraftedJson.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using vexla::test::makeProcessor;
using vexla::test::setSectionNames;

namespace
{
// Linux lists each thread of the running process as a directory under /proc/self/task, so counting
// the directories counts the threads.
int countThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

// The folder is asked from the bridge, so this works only while the processor lives. A test that
// looks at the folder after shutdown has to copy its path beforehand.
juce::File presenceFileOf (VexlaAudioProcessor& processor)
{
    return processor.mcpBridge->getInstanceFolder().getChildFile ("presence.json");
}
} // namespace

// Hosts refer to parameters in automation and saved sessions by ID or by position, so a changed ID
// or a new order here would break existing projects.
TEST (Processor, HostSeesTwelveParametersInOrder)
{
    auto processor = makeProcessor();
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), 12);

    struct Expected
    {
        const char* id;
        const char* name;
        // start and end are in the parameter's own units, but the default is on the scale from 0
        // to 1. For speed, 0.5 of the range 0 to 4 is 2, which the check of speedValue below
        // confirms.
        float start, end, defaultNormalised;
    };
    const Expected expected[] = {
        {"humanize", "Humanize", 0, 1, 0},
        {"drift", "Drift", 0, 1, 0},
        {"chaos", "Chaos", 0, 1, 0},
        {"speed", "Speed", 0, 4, 0.5f},
        {"fillMode", "Chaotic Fill", 0, 1, 0},
        {"muteBD", "Mute Kick", 0, 1, 0},
        {"muteSN", "Mute Snare", 0, 1, 0},
        {"muteD1", "Mute Drum 1", 0, 1, 0},
        {"muteD2", "Mute Drum 2", 0, 1, 0},
        {"muteCH", "Mute Cl. Hat", 0, 1, 0},
        {"muteOH", "Mute Op. Hat", 0, 1, 0},
        {"activeChainSlot", "Section", 0, 1, 0},
    };

    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        // getParameters returns base class pointers, which offer neither the ID nor the range,
        // hence the cast.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected[i].id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().start, expected[i].start);
        EXPECT_FLOAT_EQ (parameter->getNormalisableRange().end, expected[i].end);
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), expected[i].defaultNormalised);
        EXPECT_FLOAT_EQ (parameter->getValue(), expected[i].defaultNormalised);
    }

    // The section parameter has to be the very object the host sees at index 11. In the same way
    // muteValues[5] has to be the parameter tree's own value for muteOH and not a copy, or it
    // would miss later changes.
    EXPECT_EQ (params[11], processor->sectionParameter);
    EXPECT_EQ (processor->parameters.state.getType().toString(), "VexlaAPVTS");
    EXPECT_FLOAT_EQ (processor->speedValue->load(), 2.0f);
    EXPECT_EQ (processor->muteValues[5], processor->parameters.getRawParameterValue ("muteOH"));
}

TEST (Processor, FreshInstanceStartsOnOneSectionWithTheStartPattern)
{
    auto processor = makeProcessor();
    auto& engine = processor->editEngine;

    EXPECT_EQ (engine.catalog.selectedId, "gm_standard");
    EXPECT_EQ (processor->audioEngine.catalog.selectedId, "gm_standard");
    {
        // The song is read under the engine's lock. The inner block gives the lock back before the
        // section parameter is used: juce::SpinLock is not re-entrant, so a call that took it
        // again on this thread would wait forever.
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        ASSERT_EQ (engine.song->sections.size(), 1u);
        EXPECT_EQ (engine.song->sections[0].sequence.size(), 1u);
        EXPECT_EQ (engine.song->sections[0].sequence[0].name, engine.patternName);
    }
    // One section makes two steps, because the last step stands for auto-advance.
    EXPECT_EQ (processor->sectionParameter->getNumSteps(), 2);
    EXPECT_EQ (processor->sectionParameter->getValue(), 0.0f);
    EXPECT_EQ (processor->sectionParameter->getCurrentValueAsText(), "Section 1");
    EXPECT_EQ (processor->selectedSection, "Section 1");
    // -1 stands for no selected pattern, while the song slot starts on the first entry.
    EXPECT_EQ (processor->selectedPatternIndex, -1);
    EXPECT_EQ (processor->selectedSongSlotIndex, 0);
}

TEST (Processor, StartupKitIsSelectedOnBothEngines)
{
    const auto folder = DeviceProfiles::userProfilesFolder();
    ASSERT_TRUE (folder.createDirectory());
    // The file has to exist before the processor is built, since the choice is made during
    // construction. The line break at its end must not become part of the kit's ID.
    ASSERT_TRUE (folder.getChildFile ("startup-kit.txt").replaceWithText ("multi_channel\n"));

    auto processor = makeProcessor();
    EXPECT_EQ (processor->editEngine.catalog.selectedId, "multi_channel");
    EXPECT_EQ (processor->audioEngine.catalog.selectedId, "multi_channel");
    // Selecting the kit at startup leaves the row previews of both engines at 0.
    for (auto* engine : {&processor->editEngine, &processor->audioEngine})
        for (const auto& preview : engine->rowPreview)
            EXPECT_EQ (preview.load(), 0);
    folder.getChildFile ("startup-kit.txt").deleteFile();
}

TEST (Processor, LoadsBesideCraftedKitFilesAndSkipsThem)
{
    const auto folder = DeviceProfiles::userProfilesFolder();
    ASSERT_TRUE (folder.createDirectory());
    // The replacement puts an ID into the crafted JSON, so that startup-kit.txt can ask for this
    // very kit. Without the ID, the check that "crafted" is not selected would prove nothing.
    ASSERT_TRUE (folder.getChildFile ("crafted.json").replaceWithText (vexla::test::deepAfterSingleQuotedQuote().replace ("{\"a\"", "{\"id\": \"crafted\", \"a\"")));
    ASSERT_TRUE (folder.getChildFile ("signed.json").replaceWithText (vexla::test::deepAfterSignedQuote()));
    ASSERT_TRUE (folder.getChildFile ("startup-kit.txt").replaceWithText ("crafted\n"));

    auto processor = makeProcessor();
    // A second processor built beside the same files has to end up on the same kit, so the
    // fallback is repeatable.
    EXPECT_EQ (processor->editEngine.catalog.selectedId, makeProcessor()->editEngine.catalog.selectedId);
    EXPECT_NE (processor->editEngine.catalog.selectedId, "crafted");
    folder.deleteRecursively();
}

TEST (Processor, SectionTextsFollowTheSong)
{
    auto processor = makeProcessor();
    auto& section = *processor->sectionParameter;

    // A value is multiplied by the number of steps less one and rounded to a step. One section
    // gives two steps, so 0.49 and 0.5 both land on step 0.
    setSectionNames (*processor, {"Intro"});
    EXPECT_EQ (section.getNumSteps(), 2);
    EXPECT_EQ (section.getText (0.0f, 100), "Intro");
    EXPECT_EQ (section.getText (0.49f, 100), "Intro");
    EXPECT_EQ (section.getText (0.5f, 100), "Intro"); // ties to even
    EXPECT_EQ (section.getText (1.0f, 100), "Auto-Advance");
    EXPECT_EQ (section.getAllValueStrings(), juce::StringArray ({"Intro", "Auto-Advance"}));

    // Three sections give four steps and a factor of 3: 0.34 becomes 1.02 and rounds to step 1,
    // Verse, while 0.5 becomes 1.5 and the tie goes to the even step 2, Chorus. Auto-Advance stays
    // at 1.0 whatever the number of sections, so the value of a section shifts when the list
    // grows.
    setSectionNames (*processor, {"Intro", "Verse", "Chorus"});
    EXPECT_EQ (section.getNumSteps(), 4);
    EXPECT_EQ (section.getText (0.5f, 100), "Chorus");
    EXPECT_EQ (section.getText (1.0f, 100), "Auto-Advance");
    EXPECT_EQ (section.getText (0.34f, 100), "Verse");
    EXPECT_EQ (section.getAllValueStrings(), juce::StringArray ({"Intro", "Verse", "Chorus", "Auto-Advance"}));
}

TEST (Processor, SectionValueForText)
{
    auto processor = makeProcessor();
    auto& section = *processor->sectionParameter;
    setSectionNames (*processor, {"Intro", "Verse"});

    struct Case
    {
        const char* text;
        float value;
    };
    // Two sections give three steps, 0.5 apart. Names match without regard to case or outer
    // spaces. A number counts from 1, so "2" is step 1, or 0.5. Numbers below 1 and text that is
    // neither name nor number give the first section, and numbers past the end, however long, give
    // the last step.
    const Case cases[] = {
        {"verse", 0.5f},
        {"  Intro ", 0.0f},
        {"2", 0.5f},
        {"1", 0.0f},
        {"0", 0.0f},
        {"-3", 0.0f},
        {"abc", 0.0f},
        {"9", 1.0f},
        {"auto-advance", 1.0f},
        {"99999999999999999999", 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (section.getValueForText (c.text), c.value) << c.text;

    // An unnamed section is shown as "Section 2", but that text is made up for display and is not
    // a stored name. Entered as text it therefore gives the first section, and only the number
    // reaches the second.
    setSectionNames (*processor, {"Intro", ""});
    EXPECT_EQ (section.getText (0.5f, 100), "Section 2");
    EXPECT_FLOAT_EQ (section.getValueForText ("Section 2"), 0.0f);
    EXPECT_FLOAT_EQ (section.getValueForText ("2"), 0.5f);
}

TEST (Processor, SectionParameterTreatsNotANumberAsZero)
{
    auto processor = makeProcessor();
    // NaN compares false with everything, so an ordinary range check could let it through. It has
    // to be stored as 0, which selects the first section and not auto-advance.
    processor->sectionParameter->setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (processor->sectionParameter->getValue(), 0.0f);
    EXPECT_FALSE (processor->isAutoAdvanceSelected());
}

TEST (Processor, PresenceFileAppearsAndShutDownRemovesTheInstanceAndItsThreads)
{
    // The first processor starts the framework's shared threads (timer thread and the like).
    makeProcessor().reset();
    const int threadsBefore = countThreads();

    auto processor = makeProcessor();
    // The path is copied now because the bridge that knows it is gone after the reset.
    const auto instanceFolder = processor->mcpBridge->getInstanceFolder();
    // The file need not be there as soon as the constructor returns, so the message loop runs
    // until it appears or the wait ends.
    EXPECT_TRUE (vexla::test::runMessageLoopUntil ([&]
                                                   { return presenceFileOf (*processor).existsAsFile(); },
                                                   1000));

    // The counter is an unsigned 32-bit number of milliseconds, so the difference below stays
    // right even if the counter wraps in between. The limit of 10000 catches a shutdown that hangs
    // on one of its threads.
    const auto started = juce::Time::getMillisecondCounter();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 10000u);
    EXPECT_FALSE (instanceFolder.exists());
    EXPECT_EQ (countThreads(), threadsBefore);
}

TEST (Processor, UnknownOutputProfileLeavesBothEnginesAlone)
{
    auto processor = makeProcessor();
    // The 300 is a marker. A refused profile has to leave it in place, whereas an accepted one
    // clears the previews, even when the kit is the one already selected.
    processor->editEngine.rowPreview[2].store (300);

    EXPECT_FALSE (processor->setActiveOutputProfile ("no_such_kit", false, false));
    EXPECT_EQ (processor->editEngine.catalog.selectedId, "gm_standard");
    EXPECT_EQ (processor->audioEngine.catalog.selectedId, "gm_standard");
    EXPECT_EQ (processor->editEngine.rowPreview[2].load(), 300);

    EXPECT_TRUE (processor->setActiveOutputProfile ("gm_standard", false, false));
    EXPECT_EQ (processor->editEngine.rowPreview[2].load(), 0);
}

TEST (Processor, DescriptionForTheBridge)
{
    auto processor = makeProcessor();
    setSectionNames (*processor, {"Intro", "Verse", "Outro"});
    processor->editEngine.updateSong ([] (SongMode::SectionedProject& song)
                                      {
                                          // Index 7 does not exist among three sections. The
                                          // description has to fall back to the last one, "Outro",
                                          // instead of reading past the end.
                                          song.activeSectionIndex = 7;
                                          return true; });
    // Taken after the song was changed, so only describeForBridge could still move it. Describing
    // the project must not count as a change to it.
    const auto counter = processor->externalChangeCounter.load();

    const auto description = processor->describeForBridge();
    EXPECT_EQ (description.product, "Vexla");
    EXPECT_EQ (description.sectionCount, 3);
    EXPECT_EQ (description.activeSectionName, "Outro");
    EXPECT_TRUE (description.writable);
    EXPECT_TRUE (description.readOnlyReason.isEmpty());
    EXPECT_EQ (processor->externalChangeCounter.load(), counter);
}

TEST (Processor, PlaybackModeMovesTheSectionParameter)
{
    auto processor = makeProcessor();
    setSectionNames (*processor, {"A", "B", "C"});

    // Mode 1 is auto-advance, which is the last step of the section parameter and so the value
    // 1.0.
    setSectionPlaybackMode (*processor, 1);
    EXPECT_EQ (vexla::test::playbackModeOf (*processor), 1);
    EXPECT_FLOAT_EQ (processor->sectionParameter->getValue(), 1.0f);
    EXPECT_TRUE (processor->isAutoAdvanceSelected());
    EXPECT_EQ (processor->pendingPlaybackMode.load(), 1);

    // Leaving auto-advance returns to the section that is loaded, so the index has to be set
    // before the switch. With three sections there are four steps, and index 1 becomes 1/3.
    processor->loadedSectionIndex.store (1);
    setSectionPlaybackMode (*processor, 0);
    EXPECT_EQ (vexla::test::playbackModeOf (*processor), 0);
    EXPECT_FLOAT_EQ (processor->sectionParameter->getValue(), 1.0f / 3.0f);
    EXPECT_FALSE (processor->isAutoAdvanceSelected());
}

TEST (Processor, SectionListChangesAreAnnouncedToTheHost)
{
    // Counts only changes flagged as parameter information, the flag that tells a host to read
    // texts and step counts again. Setting two names has to give one announcement, not one for
    // each section.
    struct Listener : juce::AudioProcessorListener
    {
        int parameterInfoChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            parameterInfoChanges += details.parameterInfoChanged ? 1 : 0;
        }
    } listener;

    auto processor = makeProcessor();
    processor->addListener (&listener);
    setSectionNames (*processor, {"Intro", "Verse"});
    EXPECT_EQ (listener.parameterInfoChanges, 1);
    processor->removeListener (&listener);
}

TEST (TelemetryHostName, Sanitising)
{
    struct Case
    {
        juce::String given, stored;
    };
    // Characters before the first usable one are dropped, but a closing bracket at the end stays.
    // A slash or a tab discards the whole name, as does "unknown" in any case. The dash in the
    // last row is cut out and its neighbours remain, which leaves two spaces. Long names are cut
    // to 64 characters.
    const Case cases[] = {
        {"Ardour 8", "Ardour 8"},
        {"  (Bitwig Studio)  ", "Bitwig Studio)"},
        {"My/Host", ""},
        {"Tab\tHost", ""},
        {"uNkNoWn", ""},
        {juce::String::repeatedString ("a", 100), juce::String::repeatedString ("a", 64)},
        {juce::CharPointer_UTF8 ("Host \xe2\x80\x93 Live"), "Host  Live"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (trovik::sanitiseHostName (c.given), c.stored) << c.given;
}

TEST (TelemetryHostName, DescriptionDependsOnTheClient)
{
    trovik::TelemetryHostContext context;
    // JUCE's own guess depends on the program running the tests, so it is computed here instead of
    // being written down as text.
    const auto detected = juce::String (juce::PluginHostType().getHostDescription());

    // Without a stored name the guess is used. Once a name is set, VST3 reports it, while LV2
    // still reports the guess and a standalone run gives a fixed word.
    EXPECT_EQ (trovik::hostDescriptionForTelemetry (context, juce::AudioProcessor::wrapperType_VST3), detected);
    context.setHostName ("Some Host");
    EXPECT_EQ (trovik::hostDescriptionForTelemetry (context, juce::AudioProcessor::wrapperType_VST3), "Some Host");
    EXPECT_EQ (trovik::hostDescriptionForTelemetry (context, juce::AudioProcessor::wrapperType_Standalone), "Standalone");
    EXPECT_EQ (trovik::hostDescriptionForTelemetry (context, juce::AudioProcessor::wrapperType_LV2), detected);

    EXPECT_EQ (trovik::pluginFormatName (juce::AudioProcessor::wrapperType_LV2), "lv2");
    EXPECT_EQ (trovik::pluginFormatName (juce::AudioProcessor::wrapperType_Undefined), "unknown");

    // A null application has to clear the name stored above, or the next description would still
    // carry the old host.
    context.setIHostApplication (nullptr);
    EXPECT_TRUE (context.getHostName().isEmpty());
}

namespace
{
// A VST3 host's application object laid out as hosts build it: the unknown's three functions,
// then getName and createInstance, and no destructor in the function table.
struct FakeHostApplication
{
    // The functions are called by their position in the table, so their order is part of the
    // interface and a new virtual function may only go at the end. A return of 0 means success,
    // and 1 a refusal. Success adds a reference that the caller has to give back.
    virtual std::int32_t queryInterface (const char* iid, void** object)
    {
        static const unsigned char applicationId[16] = {0x58, 0xE5, 0x95, 0xCC, 0xDB, 0x2D, 0x49, 0x69,
                                                        0x8B, 0x6A, 0xAF, 0x8C, 0x36, 0xA6, 0x64, 0xE5};
        if (!answers || std::memcmp (iid, applicationId, sizeof (applicationId)) != 0)
            return 1;
        ++references;
        *object = this;
        return 0;
    }
    // Both functions only count. The object lives on the test's stack and so must not delete
    // itself at zero.
    virtual std::uint32_t addRef() { return (std::uint32_t)++references; }
    virtual std::uint32_t release() { return (std::uint32_t)--references; }
    // Writes UTF-16 text with a terminating zero, 14 units in all, into the caller's buffer. The
    // two leading spaces check that the name is trimmed before it is stored.
    virtual std::int32_t getName (char16_t* name)
    {
        const std::u16string text = u"  Fake Host 2";
        std::copy (text.begin(), text.end(), name);
        name[text.size()] = 0;
        return 0;
    }
    virtual std::int32_t createInstance (char*, char*, void**) { return 1; }

    // The two types are not related by inheritance, so the cast relies entirely on both function
    // tables having the same layout.
    Steinberg::FUnknown* asHostInterface() { return reinterpret_cast<Steinberg::FUnknown*> (this); }

    bool answers = true;
    int references = 0;
};
} // namespace

TEST (TelemetryHostName, AskedFromTheHostsApplicationInterface)
{
    FakeHostApplication host;
    trovik::TelemetryHostContext context;

    // A host that declines the query leaves the name empty. The same object is then asked again
    // with answers switched on.
    host.answers = false;
    context.setIHostApplication (host.asHostInterface());
    EXPECT_TRUE (context.getHostName().isEmpty());

    host.answers = true;
    context.setIHostApplication (host.asHostInterface());
    EXPECT_EQ (context.getHostName(), "Fake Host 2");
    // The count began at 0, so 0 here means that the reference handed out by the query was given
    // back.
    EXPECT_EQ (host.references, 0);
}

TEST (Processor, BridgeAppliesAPortableProjectKeepingTheRouting)
{
    auto processor = makeProcessor();
    setSectionNames (*processor, {"Intro", "Verse"});
    // Kit and octave are moved off their defaults first. Otherwise the checks after the import
    // could not tell kept routing from routing that was reset.
    ASSERT_TRUE (processor->setActiveOutputProfile ("multi_channel", false, false));
    processor->editEngine.octaveOffset.store (2);

    auto project = processor->exportProjectForBridge();
    ASSERT_TRUE (project.isObject());
    project.getDynamicObject()->setProperty ("sectionPlaybackMode", "advanceSections");
    // A var that holds an object only refers to it, so the new name set through this variable also
    // appears inside project.
    auto sections = project["sections"];
    ASSERT_EQ (sections.size(), 2);
    sections[1].getDynamicObject()->setProperty ("name", "Chorus");

    ASSERT_TRUE (processor->validateProjectForBridge (project).wasOk());
    const auto result = processor->applyProjectFromBridge (project);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    EXPECT_EQ (processor->editEngine.getSectionDisplayName (1), "Chorus");
    EXPECT_EQ (vexla::test::playbackModeOf (*processor), 1);
    EXPECT_TRUE (processor->isAutoAdvanceSelected());
    EXPECT_EQ (processor->editEngine.catalog.selectedId, "multi_channel");
    EXPECT_EQ (processor->editEngine.octaveOffset.load(), 2);
    // Validation and import together raise the counter by one, so validating alone restores
    // nothing.
    EXPECT_EQ (processor->stateRestoreCounter.load(), 1u);
    EXPECT_EQ (processor->loadedPatternIndex.load(), -1);
    EXPECT_EQ (processor->selectedSection, "Intro");

    // Routing in a project is refused and changes nothing.
    auto routed = processor->exportProjectForBridge();
    // One routing property is enough to refuse the whole project. The counter still at 1 shows
    // that no restore took place.
    routed.getDynamicObject()->setProperty ("octaveOffset", 1);
    EXPECT_TRUE (processor->applyProjectFromBridge (routed).failed());
    EXPECT_EQ (processor->stateRestoreCounter.load(), 1u);
}
