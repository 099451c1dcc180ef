#include "Vst3PluginHost.h"
#include "support/BlockDriver.h"
#include "support/PlaybackScenario.h"

#include <gtest/gtest.h>

using namespace vexla::test;

namespace
{
/** The built plug-in in JUCE's VST3 host, its song set through the assistant bridge. */
struct HostedVexla : ::testing::TestWithParam<RateAndBlock>
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    void SetUp() override
    {
        juce::String error;
        plugin = loadVst3Plugin (builtVexlaVst3(), error);
        ASSERT_NE (plugin, nullptr) << error;

        BridgeClient bridge;
        ASSERT_TRUE (bridge.connect()) << "no bridge presence under " << juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
        const auto applied = bridge.setProject (scenarioProject (chanceGroove()));
        ASSERT_TRUE (applied.wasOk()) << applied.getErrorMessage();
    }
};
} // namespace

TEST_P (HostedVexla, PlaysExactNotesThroughStopsJumpsAndSpeedChanges)
{
    const auto [sampleRate, blockSize] = GetParam();
    BlockDriver driver (*plugin, sampleRate, blockSize);
    ExpectedPlayback expected (chanceGroove(), sampleRate);

    const auto play = [&] (double startPpq, double beats, double factor)
    {
        const auto n = (std::int64_t)std::llround (beats * sampleRate / 2.0);
        expected.play (driver.sampleClock, startPpq, n, factor);
        driver.play (startPpq, (int)n, blockSize);
    };

    // Two bars: chance hats by the chance hash, the GM kit's notes on channel 10.
    play (0.0, 8.0, 1.0);

    // Stop for a beat: note-offs for what sounds, then silence; playing resumes where it stood.
    expected.releaseAll (driver.sampleClock);
    driver.stop (8.0, (int)(sampleRate / 2.0), blockSize);
    play (8.0, 2.5, 1.0);

    // Back to beat 2: note-offs, then the pattern from there.
    expected.releaseAll (driver.sampleClock);
    play (2.0, 3.0, 1.0);

    // Speed "1/32": the steps come twice as fast from here on.
    ASSERT_TRUE (setHostedParameter (*plugin, "Speed", 1.0f));
    play (5.0, 4.0, 2.0);

    EXPECT_EQ (driver.events, expected.events);

    int noteOns = 0;
    for (const auto& e : driver.events)
    {
        EXPECT_EQ (e.status & 0x0F, gmChannel - 1) << e;
        noteOns += (e.status & 0xF0) == 0x90 ? 1 : 0;
    }
    EXPECT_GT (noteOns, 40);
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, HostedVexla,
                          ::testing::Values (RateAndBlock{48000.0, 512}, RateAndBlock{44100.0, 441}, RateAndBlock{96000.0, 1000}));

TEST (HostedVexlaState, ASongSetThroughThePluginsStatePlaysItsExactNotes)
{
    // One instance gets the song from the assistant bridge; its saved state then gives it to a
    // fresh instance, which plays it.
    juce::MemoryBlock state;
    {
        juce::String error;
        auto source = loadVst3Plugin (builtVexlaVst3(), error);
        ASSERT_NE (source, nullptr) << error;
        BridgeClient bridge;
        ASSERT_TRUE (bridge.connect());
        const auto applied = bridge.setProject (scenarioProject (chanceGroove()));
        ASSERT_TRUE (applied.wasOk()) << applied.getErrorMessage();
        source->getStateInformation (state);
    }
    ASSERT_GT (state.getSize(), 0u);

    juce::String error;
    auto plugin = loadVst3Plugin (builtVexlaVst3(), error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->setStateInformation (state.getData(), (int)state.getSize());

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    BlockDriver driver (*plugin, sampleRate, blockSize);
    ExpectedPlayback expected (chanceGroove(), sampleRate);
    const int n = (int)(8.0 * sampleRate / 2.0);
    expected.play (0, 0.0, n);
    driver.play (0.0, n, blockSize);

    EXPECT_EQ (driver.events, expected.events);
    EXPECT_GT (driver.events.size(), 30u);
}
