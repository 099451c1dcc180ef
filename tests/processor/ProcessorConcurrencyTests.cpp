#include "bridge/ApplyPortableProject.h"
#include "processor/ProcessorFixture.h"
#include "processor/SectionSteps.h"
#include "support/BlockDriver.h"
#include "support/LargestSong.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

// Races between the audio thread, the host's save thread and the message thread, played with the
// real processor, bridge operations and processBlock.

using namespace vexla::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double samplesPerBeat = sampleRate / 2.0; // 120 BPM

int samplesOf (double beats) { return (int)std::lround (beats * samplesPerBeat); }

/** A project whose sections each loop a chain of `chainLength` patterns that play the same row
    on every step. */
juce::var everyStepProject (const juce::String& name, const char* rowCode, const juce::StringArray& sectionNames,
                            int active, const juce::String& mode, int chainLength = 1)
{
    juce::Array<juce::var> sections;
    for (const auto& sectionName : sectionNames)
    {
        juce::Array<juce::var> sequence;
        for (int i = 0; i < chainLength; ++i)
        {
            auto* instruments = new juce::DynamicObject();
            instruments->setProperty (rowCode, "xxxxxxxxxxxxxxxx");
            auto* pattern = new juce::DynamicObject();
            pattern->setProperty ("name", name);
            pattern->setProperty ("instruments", instruments);
            sequence.add (pattern);
        }
        sections.add (plainSection (sectionName, sequence));
    }
    return projectOf (sections, active, mode);
}

void apply (VexlaAudioProcessor& processor, const juce::var& project)
{
    const auto result = applyPortableProject (processor, project);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
}

std::vector<int> notesOn (const juce::MidiBuffer& midi)
{
    std::vector<int> notes;
    for (const auto metadata : midi)
        if (metadata.getMessage().isNoteOn())
            notes.push_back (metadata.getMessage().getNoteNumber());
    return notes;
}

/** Runs `work` on another thread until `stop` returns, and counts the rounds. */
class Loop
{
public:
    explicit Loop (std::function<void()> work)
        : thread ([this, w = std::move (work)]
                  {
                      while (!done.load())
                      {
                          w();
                          ++rounds;
                      } })
    {
    }

    ~Loop() { stop(); }

    int stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
        return rounds.load();
    }

    int roundsSoFar() const { return rounds.load(); }

private:
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread thread;
};

std::unique_ptr<juce::XmlElement> savedState (VexlaAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
}

juce::String payloadOf (const juce::XmlElement& root, const char* tag)
{
    const auto* element = root.getChildByName (tag);
    return element != nullptr ? element->getStringAttribute ("jsonPayload") : juce::String();
}
} // namespace

TEST (ProcessorConcurrency, AProjectInstalledWhileTheAudioThreadCopiesAPatternIsPlayedAtTheNextBlock)
{
    auto processor = makeProcessor();
    apply (*processor, everyStepProject ("Kicks", "BD", {"Loop"}, 0, "loopSection", 2));
    BlockDriver driver (*processor, sampleRate, samplesOf (4.0));
    driver.play (0.0, samplesOf (4.0), samplesOf (4.0)); // the chain's first pattern, to its end

    // The next block starts the chain's second pattern, so it copies that pattern from the song.
    // Holding the audio engine's lock stops it after the copy and before it records what it
    // loaded; the project is installed in that gap.
    std::thread audio;
    {
        const juce::SpinLock::ScopedLockType hold (processor->audioEngine.lock);
        audio = std::thread ([&]
                             { driver.runBlock (true, 4.0, 64); });
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        apply (*processor, everyStepProject ("Snares", "SN", {"Loop"}, 0, "loopSection", 2));
    }
    audio.join();

    driver.runBlock (true, 4.0 + 64.0 / samplesPerBeat, samplesOf (0.5));
    const auto notes = notesOn (driver.midi);
    ASSERT_FALSE (notes.empty());
    for (const auto note : notes)
        EXPECT_EQ (note, 38) << "the installed project's snare plays, not the replaced kick";
}

TEST (ProcessorConcurrency, HostSavesWhileTheAssistantAppliesStoreOneSong)
{
    auto processor = makeProcessor();
    const std::array<juce::var, 2> songs{everyStepProject ("Alpha", "BD", {"Alpha"}, 0, "loopSection"),
                                         everyStepProject ("Beta", "SN", {"Beta", "Beta 2"}, 0, "loopSection")};

    std::atomic<int> torn{0};
    const auto saveAndCheck = [&]
    {
        const auto state = savedState (*processor);
        const bool alphaSong = payloadOf (*state, "SectionedProject").contains ("Alpha");
        const bool alphaPattern = payloadOf (*state, "LivePattern").contains ("Alpha");
        if (alphaSong != alphaPattern)
            ++torn;
    };
    // The window between installing the song and loading its first pattern is short: many rounds,
    // and several hosts saving at once.
    std::vector<std::unique_ptr<Loop>> hosts;
    for (int i = 0; i < 3; ++i)
        hosts.push_back (std::make_unique<Loop> (saveAndCheck));
    for (int i = 0; i < 4000; ++i)
        apply (*processor, songs[(size_t)i % 2]);
    int saves = 0;
    for (auto& host : hosts)
        saves += host->stop();

    EXPECT_GT (saves, 20);
    EXPECT_EQ (torn.load(), 0) << "of " << saves << " saves paired one song with the other's pattern";
}

TEST (ProcessorConcurrency, HostSavesWhileTheKitSwitchesStoreOneKitsFlagsAndNotes)
{
    auto processor = makeProcessor();
    std::atomic<int> torn{0};
    Loop host ([&]
               {
                   const auto state = savedState (*processor);
                   const auto* layers = state->getChildByName ("NoteLayers");
                   for (const auto* row : layers->getChildIterator())
                   {
                       const auto flags = juce::StringArray::fromTokens (row->getStringAttribute ("flags"), ",", "");
                       const auto notes = juce::StringArray::fromTokens (row->getStringAttribute ("candidateNotes"), ",", "");
                       if (flags.size() != notes.size())
                       {
                           ++torn;
                           return;
                       }
                   } });
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (processor->setActiveOutputProfile (i % 2 == 0 ? "bitwig_legend_606_normal" : "gm_standard", false, false));
    const int saves = host.stop();

    EXPECT_GT (saves, 20);
    EXPECT_EQ (torn.load(), 0) << "of " << saves << " saves stored one kit's sound flags with another kit's notes";
}

TEST (ProcessorConcurrency, SectionParameterAfterAnApplyNamesTheActiveSectionOrAutoAdvance)
{
    struct Case
    {
        int fromCount;
        int toCount;
        const char* mode;
        int active;
        int expectedStep;
        const char* expectedText;
    };
    const Case cases[] = {
        {1, 3, "loopSection", 2, 2, "S3"},
        {1, 3, "advanceSections", 2, 3, "Auto-Advance"},
        {2, 5, "loopSection", 4, 4, "S5"},
        {2, 5, "advanceSections", 1, 5, "Auto-Advance"},
        {5, 3, "loopSection", 1, 1, "S2"},
        {5, 3, "advanceSections", 0, 3, "Auto-Advance"},
        {3, 1, "loopSection", 0, 0, "S1"},
        {3, 1, "advanceSections", 0, 1, "Auto-Advance"},
    };

    const auto names = [] (int count)
    {
        juce::StringArray list;
        for (int i = 1; i <= count; ++i)
            list.add ("S" + juce::String (i));
        return list;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fromCount) + " -> " + juce::String (c.toCount) + " sections, " + c.mode);
        auto processor = makeProcessor();
        apply (*processor, everyStepProject ("From", "BD", names (c.fromCount), c.fromCount - 1, c.mode));
        apply (*processor, everyStepProject ("To", "BD", names (c.toCount), c.active, c.mode));

        auto& parameter = *processor->sectionParameter;
        EXPECT_EQ (sectionStepForValue (parameter.getValue(), parameter.getNumSteps() - 1), c.expectedStep);
        EXPECT_EQ (parameter.getCurrentValueAsText(), c.expectedText);

        // And the sequencer plays what the parameter names.
        BlockDriver driver (*processor, sampleRate, 512);
        driver.play (0.0, 512, 512);
        const bool advance = juce::String (c.mode) == "advanceSections";
        EXPECT_EQ (processor->autoAdvanceActive.load(), advance);
        EXPECT_EQ (processor->playingSectionIndex.load(), advance ? 0 : c.active);
    }
}

TEST (ProcessorConcurrency, SavesExportsAndModeSwitchesOfTheLargestSongHoldTheEngineLockBriefly)
{
    auto processor = makeProcessor();
    apply (*processor, largestSong());
    BlockDriver driver (*processor, sampleRate, 64);

    Loop host ([&]
               { juce::ignoreUnused (savedState (*processor)); });
    Loop bridge ([&]
                 { juce::ignoreUnused (processor->exportProjectForBridge()); });

    // Plays blocks as the host's audio thread, and measures how long each entry into the edit
    // engine's lock waits: the audio thread enters it several times in every block.
    std::atomic<bool> stop{false};
    int entries = 0, longWaits = 0;
    std::size_t blockingLocks = 0;
    std::thread audio ([&]
                       {
                           double ppq = 0.0;
                           while (!stop.load())
                           {
                               {
                                   const LockCounter locks;
                                   driver.runBlock (true, ppq, 64);
                                   blockingLocks += locks.locks();
                               }
                               ppq += 64.0 / samplesPerBeat;

                               ++entries;
                               if (processor->editEngine.lock.tryEnter())
                               {
                                   processor->editEngine.lock.exit();
                                   continue;
                               }
                               // Held by another thread: how long until it is free.
                               const auto before = std::chrono::steady_clock::now();
                               {
                                   const juce::SpinLock::ScopedLockType hold (processor->editEngine.lock);
                               }
                               if (std::chrono::steady_clock::now() - before > std::chrono::microseconds (500))
                                   ++longWaits;
                           } });

    // A second at least, and until a few of the slow saves and exports have run meanwhile.
    for (int i = 0; i < 100 || ((host.roundsSoFar() < 3 || bridge.roundsSoFar() < 3) && i < 2000); ++i)
    {
        setSectionPlaybackMode (*processor, i % 2 == 0 ? SongMode::loopSectionMode : SongMode::advanceSectionsMode);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    stop = true;
    audio.join();
    const int saves = host.stop();
    const int exports = bridge.stop();

    EXPECT_GE (saves, 3);
    EXPECT_GE (exports, 3);
    ASSERT_GT (entries, 100);
    // A copy of this song made under the lock holds it for about a millisecond, so most saves and
    // exports would cost the audio thread a long wait; a thread switched out while it holds the
    // lock for a pointer swap is rare.
    EXPECT_LT (longWaits * 4, saves + exports) << longWaits << " of " << entries << " entries waited over 0.5 ms for another thread, during "
                             << saves << " saves and " << exports << " exports";
    EXPECT_EQ (blockingLocks, 0u) << "the audio thread took a blocking lock";
}
