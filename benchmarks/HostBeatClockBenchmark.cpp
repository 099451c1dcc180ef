#include "processor/HostBeatClock.h"
#include "processor/HostTicks.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** A second at 120 BPM, then Ardour's ramp to 240 BPM (the same tempo step for every beat) over
    2.77 s reported by its starting tempo, then a second at 240: the host's beat, rounded to a
    tick, at a sample. */
double hostBeatAt (double sample)
{
    const double rampStart = sampleRate, rampSeconds = 2.77, growth = std::log (2.0) / rampSeconds;
    const double t = std::clamp ((sample - rampStart) / sampleRate, 0.0, rampSeconds);
    const double after = std::max (0.0, (sample - rampStart) / sampleRate - rampSeconds);
    const double beat = std::min (sample, rampStart) / sampleRate * 2.0 + 2.0 * std::expm1 (growth * t) / growth + after * 4.0;
    return std::round (beat * hostTicksPerBeat) / hostTicksPerBeat;
}

/** What the clock costs a block while the host plays through that ramp, over and over: each
    block timed on its own, the reported time per block; "p50_ns", "p99_ns" and "max_ns" over
    all blocks, "ramp_start_max_ns" the slowest of the first eight blocks after the ramp begins,
    where the clock looks for where it began. */
void hostBeatClockThroughARamp (benchmark::State& state)
{
    const int blockSize = (int)state.range (0);
    const auto blocksPerPass = (std::int64_t) (4.77 * sampleRate / blockSize);
    const auto rampStartBlock = (std::int64_t) (sampleRate / blockSize);
    HostBeatClock clock;
    std::vector<double> times, rampStartTimes;
    times.reserve (1 << 20);
    std::int64_t block = 0;

    for (auto _ : state)
    {
        const auto inPass = block++ % blocksPerPass;
        const auto frame = inPass * blockSize;
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (frame);
        info.setBpm (frame < (std::int64_t) (3.77 * sampleRate) ? 120.0 : 240.0);
        info.setPpqPosition (hostBeatAt ((double)frame));

        const auto started = std::chrono::steady_clock::now();
        const auto position = clock.positionForBlock (info);
        benchmark::DoNotOptimize (clock.beatsForBlock (*position, *info.getBpm(), sampleRate, blockSize));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        const double ns = elapsed.count() * 1.0e9;
        state.SetIterationTime (elapsed.count());
        if (times.size() < times.capacity())
            times.push_back (ns);
        if (inPass > rampStartBlock && inPass <= rampStartBlock + 8)
            rampStartTimes.push_back (ns);
    }

    auto sorted = times;
    std::sort (sorted.begin(), sorted.end());
    if (!sorted.empty())
    {
        state.counters["p50_ns"] = sorted[sorted.size() / 2];
        state.counters["p99_ns"] = sorted[std::min (sorted.size() - 1, sorted.size() * 99 / 100)];
        state.counters["max_ns"] = sorted.back();
    }
    if (!rampStartTimes.empty())
        state.counters["ramp_start_max_ns"] = *std::max_element (rampStartTimes.begin(), rampStartTimes.end());
}
} // namespace

BENCHMARK (hostBeatClockThroughARamp)->ArgName ("block")->Arg (64)->Arg (1024)->Arg (8192)->UseManualTime()->Unit (benchmark::kNanosecond);
