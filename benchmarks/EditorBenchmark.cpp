#include "PlayingTransport.h"
#include "bridge/ApplyPortableProject.h"
#include "editor/VexlaAudioProcessorEditor.h"
#include "processor/VexlaAudioProcessor.h"
#include "support/PlaybackScenario.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The editor at zoom 1.0 in the default theme, painted into images (no window): its construction,
// and its 30 Hz tick while an audio thread plays the busy song.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double secondsSince (std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
}

double median (std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t)values.size() / 2, values.end());
    return values[values.size() / 2];
}

/** Plays the busy song on a thread of its own, block after block at the real-time pace, as a
    host's audio thread does while the window is open. */
struct AudioThread
{
    explicit AudioThread (VexlaAudioProcessor& processorToPlay)
        : processor (processorToPlay), transport (processorToPlay, sampleRate, blockSize)
    {
        thread = std::thread ([this]
                              { run(); });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> audio (0, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (65536);
        const auto beatsPerBlock = blockSize / sampleRate * 2.0;
        const auto blockDuration = std::chrono::duration<double> (blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();
        for (std::int64_t block = 0; running; ++block)
        {
            transport.info.setPpqPosition ((double)(block % 1024) * beatsPerBlock);
            midi.clear();
            processor.processBlock (audio, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration);
            std::this_thread::sleep_until (next);
        }
    }

    VexlaAudioProcessor& processor;
    PlayingTransport transport;
    std::atomic<bool> running{true};
    std::thread thread;
};

/** Collects the areas the editor's children ask to have repainted, as a window would, so that the
    benchmark paints what the window would paint. */
struct RepaintRecorder : juce::CachedComponentImage
{
    RepaintRecorder (juce::RectangleList<int>& areasToCollect, juce::Rectangle<int> wholeArea)
        : areas (areasToCollect), whole (wholeArea)
    {
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (whole);
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}

    juce::RectangleList<int>& areas;
    juce::Rectangle<int> whole;
};

/** A new editor on an existing processor, sized and painted once into an image. */
void constructAndPaintEditor (benchmark::State& state)
{
    VexlaAudioProcessor processor;
    for (auto _ : state)
    {
        const auto started = std::chrono::steady_clock::now();
        auto editor = std::make_unique<VexlaAudioProcessorEditor> (processor);
        editor->setSize (EditorLayout::logicalWidth, EditorLayout::logicalHeight);
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        benchmark::DoNotOptimize (image);
        state.SetIterationTime (secondsSince (started));
        editor.reset();
    }
}

/** One tick of the editor's timer while the busy song plays ("tick": the timer callback alone),
    then the paint of the areas that tick asked to repaint ("repaint"), and for comparison the
    paint of the whole window ("window_paint"). The reported times are medians in milliseconds. */
void tickWhileBusySongPlays (benchmark::State& state)
{
    VexlaAudioProcessor processor;
    if (const auto applied = applyPortableProject (processor, vexla::test::busySong()); applied.failed())
    {
        state.SkipWithError (applied.getErrorMessage().toRawUTF8());
        return;
    }
    VexlaAudioProcessorEditor editor (processor);
    editor.setSize (EditorLayout::logicalWidth, EditorLayout::logicalHeight);
    editor.setVisible (true);
    juce::Image canvas (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    AudioThread audio (processor);

    std::vector<double> ticks, repaints, windowPaints;
    double repaintedShare = 0.0;
    for (auto _ : state)
    {
        juce::RectangleList<int> asked;
        editor.setCachedComponentImage (new RepaintRecorder (asked, editor.getLocalBounds()));
        asked.clear(); // installing the recorder repaints the whole editor
        const auto tickStarted = std::chrono::steady_clock::now();
        editor.timerCallback();
        ticks.push_back (secondsSince (tickStarted) * 1000.0);
        editor.setCachedComponentImage (nullptr);

        asked.clipTo (editor.getLocalBounds());
        const auto repaintStarted = std::chrono::steady_clock::now();
        if (!asked.isEmpty())
        {
            juce::Graphics g (canvas);
            g.reduceClipRegion (asked);
            editor.paintEntireComponent (g, true);
        }
        repaints.push_back (secondsSince (repaintStarted) * 1000.0);
        asked.consolidate();
        double askedArea = 0.0;
        for (const auto& area : asked)
            askedArea += (double)area.getWidth() * area.getHeight();
        repaintedShare += askedArea / ((double)editor.getWidth() * editor.getHeight());

        const auto windowStarted = std::chrono::steady_clock::now();
        {
            juce::Graphics g (canvas);
            editor.paintEntireComponent (g, true);
        }
        windowPaints.push_back (secondsSince (windowStarted) * 1000.0);
        state.SetIterationTime (ticks.back() / 1000.0);

        // At the timer's own pace, so the audio thread moves on between ticks.
        std::this_thread::sleep_for (std::chrono::milliseconds (33));
    }
    state.counters["tick_ms"] = median (ticks);
    state.counters["repaint_ms"] = median (repaints);
    state.counters["repaint_area"] = repaintedShare / (double)std::max<std::size_t> (1, ticks.size());
    state.counters["window_paint_ms"] = median (windowPaints);
}
} // namespace

BENCHMARK (constructAndPaintEditor)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (tickWhileBusySongPlays)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (100);
