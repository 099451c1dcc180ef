#include "PlayingTransport.h"
#include "bridge/ApplyPortableProject.h"
#include "editing/DrumGridComponent.h"
#include "editor/VexlaAudioProcessorEditor.h"
#include "processor/VexlaAudioProcessor.h"
#include "support/PlaybackScenario.h"
#include "support/RepaintRecorder.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

// The editor at zoom 1.0 in the default theme, painted into images (no window): its construction,
// and its 30 Hz period at rest and while an audio thread plays the busy song.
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

/** The first component of the given type in the window, depth first; nullptr when there is none. */
template <typename ComponentType>
ComponentType* findChild (juce::Component& component)
{
    if (auto* found = dynamic_cast<ComponentType*> (&component))
        return found;
    for (auto* child : component.getChildren())
        if (auto* found = findChild<ComponentType> (*child))
            return found;
    return nullptr;
}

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

/** One 30 Hz period of the window with the busy song loaded, playing on an audio thread or
    stopped: every component timer of the editor ticks once ("tick"), then the areas those ticks
    asked to repaint, collected as a window collects them, are painted ("repaint"); for comparison
    the whole window is painted ("window_paint"). The times are medians in milliseconds; the areas
    are the mean share of the window asked per tick, all of it ("repaint_area") and the drum grid's
    part ("grid_area"). */
void tickEditorTimers (benchmark::State& state, bool playing)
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
    std::optional<AudioThread> audio;
    if (playing)
        audio.emplace (processor);

    const auto* grid = findChild<DrumGridComponent> (editor);
    const auto gridBounds = grid != nullptr ? editor.getLocalArea (grid, grid->getLocalBounds()) : juce::Rectangle<int>();
    const auto windowArea = (double)editor.getWidth() * editor.getHeight();

    // The first ticks draw what the window shows for the first time.
    for (int i = 0; i < 3; ++i)
        vexla::test::tickEveryTimer (editor);

    std::vector<double> ticks, repaints, windowPaints;
    double repaintedShare = 0.0, gridShare = 0.0;
    for (auto _ : state)
    {
        std::chrono::steady_clock::time_point tickStarted;
        auto asked = vexla::test::repaintsDuring (editor, [&]
                                                  {
                                                      tickStarted = std::chrono::steady_clock::now();
                                                      vexla::test::tickEveryTimer (editor); });
        ticks.push_back (secondsSince (tickStarted) * 1000.0);

        const auto repaintStarted = std::chrono::steady_clock::now();
        if (!asked.isEmpty())
        {
            juce::Graphics g (canvas);
            g.reduceClipRegion (asked);
            editor.paintEntireComponent (g, true);
        }
        repaints.push_back (secondsSince (repaintStarted) * 1000.0);
        repaintedShare += vexla::test::coveredArea (asked) / windowArea;
        asked.clipTo (gridBounds);
        gridShare += vexla::test::coveredArea (asked) / windowArea;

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
    const auto count = (double)std::max<std::size_t> (1, ticks.size());
    state.counters["tick_ms"] = median (ticks);
    state.counters["repaint_ms"] = median (repaints);
    state.counters["repaint_area"] = repaintedShare / count;
    state.counters["grid_area"] = gridShare / count;
    state.counters["window_paint_ms"] = median (windowPaints);
}

void tickWhileIdle (benchmark::State& state) { tickEditorTimers (state, false); }
void tickWhileBusySongPlays (benchmark::State& state) { tickEditorTimers (state, true); }
} // namespace

BENCHMARK (constructAndPaintEditor)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (tickWhileIdle)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (100);
BENCHMARK (tickWhileBusySongPlays)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (100);
