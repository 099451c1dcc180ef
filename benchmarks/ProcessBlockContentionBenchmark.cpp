#include "PlayingTransport.h"
#include "bridge/ApplyPortableProject.h"
#include "processor/VexlaAudioProcessor.h"
#include "support/LargestSong.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <utility>
#include <vector>

namespace
{
/** Runs `work` on a thread of its own until destroyed, as a host's save thread or the bridge's
    timer would. */
class BackgroundLoop
{
public:
    template <typename Work>
    explicit BackgroundLoop (Work work)
        : thread ([this, work]
                  {
                      while (!done.load())
                      {
                          work();
                          ++rounds;
                      } })
    {
    }

    ~BackgroundLoop()
    {
        done = true;
        thread.join();
    }

    std::atomic<bool> done{false};
    std::atomic<std::int64_t> rounds{0};
    std::thread thread;
};

/** Gives the calling thread the real-time priority hosts give their audio threads, while it
    lives, where the system allows it. */
class AudioThreadPriority
{
public:
    AudioThreadPriority()
    {
        pthread_getschedparam (pthread_self(), &previousPolicy, &previousParameters);
        sched_param parameters{};
        parameters.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
        raised = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
    }

    ~AudioThreadPriority()
    {
        if (raised)
            pthread_setschedparam (pthread_self(), previousPolicy, &previousParameters);
    }

    bool raised = false;

private:
    int previousPolicy = SCHED_OTHER;
    sched_param previousParameters{};
};

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int blockCount = 100000;

/** How long each block took, in microseconds: all of them and those that load no pattern. */
struct BlockTimes
{
    std::vector<double> all, steady;
};

/** Plays blockCount blocks from the given block on, timing each, with a pause of 50 us after
    each: a host calls the audio thread once per buffer period and the other threads run in
    between; without the pause the blocks would finish before a save of the largest song does. */
BlockTimes playBlocks (VexlaAudioProcessor& processor, PlayingTransport& transport, int firstBlock)
{
    juce::AudioBuffer<float> audio (0, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);

    // Blocks that start a pattern copy its prepared rows from the song (the one copy the audio
    // thread makes); the others are kept apart, as only a wait for another thread could make
    // them slow.
    BlockTimes times;
    times.all.reserve (blockCount);
    times.steady.reserve (blockCount);
    const double beatsPerBlock = blockSize / sampleRate * 2.0;
    std::pair<int, int> lastLoaded{-1, -1};
    for (int i = firstBlock; i < firstBlock + blockCount; ++i)
    {
        transport.info.setPpqPosition (i * beatsPerBlock);
        midi.clear();
        const auto started = std::chrono::steady_clock::now();
        processor.processBlock (audio, midi);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - started;
        times.all.push_back (took.count());
        const auto loaded = std::make_pair (processor.loadedSectionIndex.load(), processor.loadedPatternIndex.load());
        if (loaded == lastLoaded)
            times.steady.push_back (took.count());
        lastLoaded = loaded;
        std::this_thread::sleep_for (std::chrono::microseconds (50));
    }
    return times;
}

void reportBlockTimes (benchmark::State& state, const std::string& prefix, BlockTimes times)
{
    const auto over100 = [] (const std::vector<double>& sorted)
    { return (double)(sorted.end() - std::upper_bound (sorted.begin(), sorted.end(), 100.0)); };
    std::sort (times.all.begin(), times.all.end());
    std::sort (times.steady.begin(), times.steady.end());
    state.counters[prefix + "max_us"] = times.all.back();
    state.counters[prefix + "p99_us"] = times.all[times.all.size() * 99 / 100];
    state.counters[prefix + "median_us"] = times.all[times.all.size() / 2];
    state.counters[prefix + "over_100us"] = over100 (times.all);
    state.counters[prefix + "pattern_loads"] = (double)(times.all.size() - times.steady.size());
    state.counters[prefix + "steady_max_us"] = times.steady.back();
    state.counters[prefix + "steady_over_100us"] = over100 (times.steady);
}

/** 10^5 blocks of 64 samples at 48 kHz, 120 BPM, of the largest song the bridge accepts (32
    sections of 16 patterns, auto-advance), while one thread saves the host state and another
    exports the song for the bridge in loops; then 10^5 more with neither running ("quiet_"),
    which shows what the machine itself adds to the slowest blocks. Reports the slowest block,
    the 99th percentile and the median in microseconds and the number of blocks over 100 us, also
    for the blocks that load no pattern ("steady_"); a 64-sample block's real-time budget is
    1333 us. The blocks run at real-time priority where the system allows it ("realtime" is 1),
    as a host's audio thread does, so that the figures show waits for the other threads rather
    than the scheduler's choices on a busy machine. */
void processBlockWhileSavingAndExporting (benchmark::State& state)
{
    VexlaAudioProcessor processor;
    if (const auto applied = applyPortableProject (processor, vexla::test::largestSong()); applied.failed())
    {
        state.SkipWithError (applied.getErrorMessage().toRawUTF8());
        return;
    }

    PlayingTransport transport (processor, sampleRate, blockSize);
    BlockTimes contended, quiet;
    std::int64_t saves = 0, exports = 0;
    bool realtime = false;

    for (auto _ : state)
    {
        {
            BackgroundLoop host ([&processor]
                                 {
                                     juce::MemoryBlock block;
                                     processor.getStateInformation (block); });
            BackgroundLoop bridge ([&processor]
                                   { benchmark::DoNotOptimize (processor.exportProjectForBridge()); });

            // A host's save thread and the bridge's timer are long-lived threads: let each
            // finish a round first, so that the blocks do not meet the one-time costs of a new
            // thread.
            while (host.rounds.load() == 0 || bridge.rounds.load() == 0)
                std::this_thread::yield();
            const AudioThreadPriority priority;
            realtime = priority.raised;
            contended = playBlocks (processor, transport, 0);
            saves = host.rounds.load();
            exports = bridge.rounds.load();
        }

        const AudioThreadPriority priority;
        quiet = playBlocks (processor, transport, blockCount);
    }

    reportBlockTimes (state, "", std::move (contended));
    reportBlockTimes (state, "quiet_", std::move (quiet));
    state.counters["realtime"] = realtime ? 1.0 : 0.0;
    state.counters["saves"] = (double)saves;
    state.counters["exports"] = (double)exports;
}
} // namespace

BENCHMARK (processBlockWhileSavingAndExporting)->Iterations (1)->Unit (benchmark::kMillisecond);
