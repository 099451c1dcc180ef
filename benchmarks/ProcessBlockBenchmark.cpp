#include "PlayingTransport.h"
#include "bridge/ApplyPortableProject.h"
#include "processor/ParameterLayout.h"
#include "processor/SectionParameter.h"
#include "processor/VexlaAudioProcessor.h"
#include "support/PlaybackScenario.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double tempo = 120.0;

/** What the host plays. */
enum class Scenario
{
    busy,     ///< every row with hits, ratchets and chances; humanize, drift and chaos on
    empty,    ///< a pattern without hits, playing
    stopped,  ///< the busy song with the transport stopped
    sections, ///< sixteen one-bar sections on the "Auto-Advance" step
};

void setParameter (VexlaAudioProcessor& processor, const char* id, float raw)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (raw));
}

/** Sixteen sections of one bar each, a different groove in each, with their own humanize,
    drift and chaos. */
juce::var sixteenSections()
{
    static const char* const grooves[] = {"x...x...x...x...", "x.x.x.x.x.x.x.x.", "x..x..x..x..x..x", "3...x...[xg]...x..."};
    juce::Array<juce::var> sections;
    for (int i = 0; i < 16; ++i)
    {
        auto* instruments = new juce::DynamicObject();
        instruments->setProperty ("BD", grooves[i % 4]);
        instruments->setProperty ("SN", "....x.......x...");
        instruments->setProperty ("CH", grooves[(i + 1) % 4]);

        auto* pattern = new juce::DynamicObject();
        pattern->setProperty ("name", "Bar " + juce::String (i + 1));
        pattern->setProperty ("instruments", instruments);

        auto* section = new juce::DynamicObject();
        section->setProperty ("name", "S" + juce::String (i + 1));
        section->setProperty ("speed", 2);
        section->setProperty ("humanize", 30);
        section->setProperty ("drift", 20);
        section->setProperty ("chaos", 10);
        section->setProperty ("sequence", juce::Array<juce::var>{juce::var (pattern)});
        sections.add (juce::var (section));
    }

    auto* project = new juce::DynamicObject();
    project->setProperty ("activeSectionIndex", 0);
    project->setProperty ("sectionPlaybackMode", "advanceSections");
    project->setProperty ("sections", sections);
    return project;
}

juce::var songFor (Scenario scenario)
{
    switch (scenario)
    {
        case Scenario::empty:
            return vexla::test::scenarioProject ({{"BD", 0, 36, "................", {}}});
        case Scenario::sections:
            return sixteenSections();
        case Scenario::busy:
        case Scenario::stopped:
            break;
    }
    return vexla::test::busySong();
}

/** The median time an empty timed region reads (two clock reads), subtracted from every block
    time: on a virtual machine the clock alone takes tens of nanoseconds. */
double timerOverheadNs()
{
    static const double overhead = []
    {
        std::vector<double> times (200000);
        for (auto& t : times)
        {
            const auto started = std::chrono::steady_clock::now();
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
            t = elapsed.count() * 1.0e9;
        }
        std::nth_element (times.begin(), times.begin() + (std::ptrdiff_t)times.size() / 2, times.end());
        return times[times.size() / 2];
    }();
    return overhead;
}

double percentile (std::vector<double>& values, double fraction)
{
    if (values.empty())
        return 0.0;
    const auto index = (size_t)std::min ((double)values.size() - 1.0, fraction * (double)values.size());
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t)index, values.end());
    return values[index];
}

/** processBlock at 48 kHz and 120 BPM, the position advancing through a four-minute song and
    then from the top again (a jump, as a looping host makes). Each block is timed on its own,
    less the timer's own cost ("timer_ns"): the reported time is per block; "p50_ns" and
    "p99_ns" are the median and 99th percentile of the block times, "budget" the median as a
    share of the block's own duration (its real-time budget). */
void processBlockAt48k (benchmark::State& state, Scenario scenario)
{
    const int blockSize = (int)state.range (0);
    const double blockSeconds = blockSize / sampleRate;

    VexlaAudioProcessor processor;
    if (const auto applied = applyPortableProject (processor, songFor (scenario)); applied.failed())
    {
        state.SkipWithError (applied.getErrorMessage().toRawUTF8());
        return;
    }
    if (scenario == Scenario::sections)
    {
        processor.sectionParameter->setValueNotifyingHost (1.0f); // "Auto-Advance"
    }
    else
    {
        setParameter (processor, ParameterIds::humanize, 0.6f);
        setParameter (processor, ParameterIds::drift, 0.4f);
        setParameter (processor, ParameterIds::chaos, 0.5f);
    }

    PlayingTransport transport (processor, sampleRate, blockSize);
    transport.info.setIsPlaying (scenario != Scenario::stopped);

    juce::AudioBuffer<float> audio (0, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);

    const double beatsPerBlock = blockSeconds * tempo / 60.0;
    const auto blocksPerSong = std::max<std::int64_t> (1, (std::int64_t) (480.0 / beatsPerBlock));
    const auto overheadNs = timerOverheadNs();
    std::vector<double> times;
    times.reserve (1 << 22);
    std::int64_t blocks = 0;
    std::int64_t events = 0;

    for (auto _ : state)
    {
        transport.info.setPpqPosition ((double)(blocks++ % blocksPerSong) * beatsPerBlock);
        midi.clear();
        const auto started = std::chrono::steady_clock::now();
        processor.processBlock (audio, midi);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        const auto ns = std::max (0.0, elapsed.count() * 1.0e9 - overheadNs);
        state.SetIterationTime (ns * 1.0e-9);
        if (times.size() < times.capacity())
            times.push_back (ns);
        events += midi.getNumEvents();
        benchmark::DoNotOptimize (midi);
    }

    const auto median = percentile (times, 0.5);
    state.counters["p50_ns"] = median;
    state.counters["p99_ns"] = percentile (times, 0.99);
    state.counters["budget"] = median * 1.0e-9 / blockSeconds;
    state.counters["events_per_block"] = (double)events / (double)std::max<std::int64_t> (blocks, 1);
    state.counters["timer_ns"] = overheadNs;
}

void blockSizes (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName ("block");
    for (int size : {1, 16, 64, 512, 2048})
        benchmark->Arg (size);
    benchmark->UseManualTime()->Unit (benchmark::kNanosecond);
}
} // namespace

BENCHMARK_CAPTURE (processBlockAt48k, busy, Scenario::busy)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockAt48k, empty, Scenario::empty)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockAt48k, stopped, Scenario::stopped)->Apply (blockSizes);
BENCHMARK_CAPTURE (processBlockAt48k, sixteen_sections, Scenario::sections)->Apply (blockSizes);
