#include "bridge/ApplyPortableProject.h"
#include "processor/VexlaAudioProcessor.h"
#include "support/LargestSong.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

namespace
{
/** What every song change costs its writer beyond the copy: preparing each pattern of the
    largest song the bridge accepts (32 sections of 16 patterns) in the form the audio thread
    plays. */
void prepareLargestSong (benchmark::State& state)
{
    VexlaAudioProcessor processor;
    if (const auto applied = applyPortableProject (processor, vexla::test::largestSong()); applied.failed())
    {
        state.SkipWithError (applied.getErrorMessage().toRawUTF8());
        return;
    }

    const auto song = processor.editEngine.getSong();
    for (auto _ : state)
        benchmark::DoNotOptimize (Vexla::PreparedSong (*song));
}
} // namespace

BENCHMARK (prepareLargestSong)->Unit (benchmark::kMillisecond);
