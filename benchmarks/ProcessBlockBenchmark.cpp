#include "PlayingTransport.h"
#include "bridge/ApplyPortableProject.h"
#include "processor/ParameterLayout.h"
#include "processor/VexlaAudioProcessor.h"
#include "support/PlaybackScenario.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
void setParameter (VexlaAudioProcessor& processor, const char* id, float raw)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (raw));
}

/** One playing block of processBlock at 48 kHz and 120 BPM, the position advancing. The
    "budget" counter is the wall-clock time a block takes as a fraction of the block's own
    duration (its real-time budget). */
void processBlockAt48k (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const int blockSize = (int)state.range (0);
    const double blockSeconds = blockSize / sampleRate;

    VexlaAudioProcessor processor;
    if (const auto applied = applyPortableProject (processor, vexla::test::busySong()); applied.failed())
    {
        state.SkipWithError (applied.getErrorMessage().toRawUTF8());
        return;
    }
    setParameter (processor, ParameterIds::humanize, 0.6f);
    setParameter (processor, ParameterIds::drift, 0.4f);
    setParameter (processor, ParameterIds::chaos, 0.5f);

    PlayingTransport transport (processor, sampleRate, blockSize);

    juce::AudioBuffer<float> audio (0, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);

    const double beatsPerBlock = blockSeconds * 2.0;
    std::int64_t blocks = 0;
    std::int64_t events = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // A four-minute song, then from the top again (a jump, as a looping host makes).
        transport.info.setPpqPosition ((double)(blocks++ % (std::int64_t) (480.0 / beatsPerBlock)) * beatsPerBlock);
        midi.clear();
        processor.processBlock (audio, midi);
        events += midi.getNumEvents();
        benchmark::DoNotOptimize (midi);
    }

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;

    state.counters["budget"] = elapsed.count() / ((double)std::max<std::int64_t> (blocks, 1) * blockSeconds);
    state.counters["events_per_block"] = benchmark::Counter ((double)events / (double)std::max<std::int64_t> (blocks, 1));
}
} // namespace

BENCHMARK (processBlockAt48k)->Arg (64)->Arg (512);
