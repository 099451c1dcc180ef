#pragma once

#include "editing/DrumGridComponent.h"
#include "engine/PatternEngine.h"
#include "processor/VexlaAudioProcessor.h"
#include "trovik/ui/ThemeState.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace vexla::test
{
inline constexpr int gridWidth = 733;
inline constexpr int gridHeight = 241;

/** Replaces a live row (and the base row, as given or the same) from step text. */
inline void setRow (PatternEngine& engine, int row, const std::string& live, const std::optional<std::string>& base = std::nullopt)
{
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    const auto key = static_cast<Vexla::Instrument> (row);
    engine.liveRows[key] = Vexla::parseRow (live);
    engine.baseRows[key] = Vexla::parseRow (base.value_or (live));
    engine.recomputeEditedSteps();
}

inline void setLiveChance (PatternEngine& engine, int row, int step, int chance)
{
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    engine.liveRows[static_cast<Vexla::Instrument> (row)].chance[(size_t)step] = chance;
}

/** Removes every live and base row and every edit mark. */
inline void clearRows (PatternEngine& engine)
{
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    engine.liveRows.clear();
    engine.baseRows.clear();
    engine.editedSteps.clear();
    engine.fillSteps.clear();
    engine.fillActive = false;
}

inline bool isEdited (PatternEngine& engine, int row, int step)
{
    const juce::SpinLock::ScopedLockType hold (engine.lock);
    const auto found = engine.editedSteps.find (static_cast<Vexla::Instrument> (row));
    return found != engine.editedSteps.end() && found->second.count (step) != 0;
}

/** A processor and its grid, 733 x 241 at (20, 20) inside a window-sized parent, with the calls
    of onEdit and the last hover text counted. */
struct GridFixture
{
    std::unique_ptr<VexlaAudioProcessor> processor = std::make_unique<VexlaAudioProcessor>();
    juce::Component window;
    DrumGridComponent grid{*processor};
    int edits = 0;
    juce::String hoverText;
    int hoverCalls = 0;

    GridFixture()
    {
        trovik::theme::applySelection ({0, 0}, true);
        window.setSize (960, 518);
        grid.setBounds (20, 20, gridWidth, gridHeight);
        window.addAndMakeVisible (grid);
        grid.onEdit = [this]
        { ++edits; };
        grid.onHoverText = [this] (const juce::String& text)
        {
            hoverText = text;
            ++hoverCalls;
        };
        clearRows (engine());
    }

    PatternEngine& engine() { return processor->editEngine; }

    /** The centre of a cell of a grid with the given column count. */
    juce::Point<float> cellCentre (int row, int step, int columns = 16) const
    {
        return {((float)step + 0.5f) * (float)gridWidth / (float)columns, ((float)row + 0.5f) * (float)gridHeight / 6.0f};
    }

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods, juce::Point<float> downAt = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &grid, &grid, now, downAt, now, 1, false);
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressedAt = at;
        pressedWith = mods;
        grid.mouseDown (event (at, mods, at));
    }

    void dragTo (juce::Point<float> at) { grid.mouseDrag (event (at, pressedWith, pressedAt)); }

    void release (juce::Point<float> at) { grid.mouseUp (event (at, juce::ModifierKeys(), pressedAt)); }

    void click (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press (at, mods);
        release (at);
    }

    juce::Image snapshot() { return grid.createComponentSnapshot (grid.getLocalBounds(), true, 1.0f); }

private:
    juce::Point<float> pressedAt;
    juce::ModifierKeys pressedWith;
};

/** A busy pattern: every velocity class, chances, ratchets, a removed base hit, a user edit, a
    20-step row, a velocity stored past a row's end and the playhead. */
inline void loadBusyPattern (GridFixture& f)
{
    auto& engine = f.engine();
    setRow (engine, 0, "a...x...[xxx]...x...x...", "a...x...x.......x...");
    setRow (engine, 1, "....x.......x.....g.", "....x.......x.....x.");
    setRow (engine, 2, "..g...g...g...g.");
    setRow (engine, 3, "x..x..x..x..x..x");
    setRow (engine, 4, "xgxgxgxg[xxxxx]gxgxgxg");
    setRow (engine, 5, "..a...a...a...a.");
    setLiveChance (engine, 2, 2, 50);
    setLiveChance (engine, 2, 6, 25);
    setLiveChance (engine, 2, 10, 0);
    setLiveChance (engine, 5, 6, 75);
    engine.setStepVelocity (3, 15, 0);  // removed base hit
    engine.setStepVelocity (5, 14, 70); // user edit of an accent
    engine.setStepVelocity (5, 1, 110); // user-added hit
    {
        const juce::SpinLock::ScopedLockType hold (engine.lock);
        engine.liveRows[Vexla::D1].velocity[18] = 110; // stored past the 16-step row's end
    }

    f.processor->loadedSectionIndex = 0;
    f.processor->loadedPatternIndex = 0;
    f.processor->hostPlaying = true;
    TransportSnapshot snapshot;
    snapshot.playing = true;
    snapshot.scaledPpq = 2.3;
    snapshot.hostTimeMs = juce::Time::getMillisecondCounterHiRes();
    f.processor->transportSnapshot.publish (snapshot);
    f.grid.refreshPlayhead();
}

/** Each channel within tolerance. */
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto near = [tolerance] (int a, int b)
    { return std::abs (a - b) <= tolerance; };
    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (false) << " is not near " << expected.toDisplayString (false);
}

/** Writes the image as a PNG into the folder named by VEXLA_GRID_PNG_DIR, when that is set, so the
    renders can be looked at; does nothing otherwise. */
inline void saveRender (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("VEXLA_GRID_PNG_DIR", {});
    if (folder.isEmpty())
        return;
    const juce::File file (juce::File (folder).getChildFile (name + ".png"));
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace vexla::test
