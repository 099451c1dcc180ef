#pragma once

#include <JuceHeader.h>

namespace vexla::test
{
/** Collects the areas a component and its children ask to have repainted, in that component's
    coordinates, as a window collects them before it paints. Install it with
    setCachedComponentImage; while installed the component paints nothing through it, so take it
    away before painting. */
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

/** The areas a component asks to have repainted while action runs, clipped to its bounds. */
template <typename Action>
juce::RectangleList<int> repaintsDuring (juce::Component& component, Action&& action)
{
    juce::RectangleList<int> asked;
    component.setCachedComponentImage (new RepaintRecorder (asked, component.getLocalBounds()));
    asked.clear(); // installing the recorder repaints the whole component
    action();
    component.setCachedComponentImage (nullptr);
    asked.clipTo (component.getLocalBounds());
    return asked;
}

/** Calls the timer of every component of the tree that runs one, parents before children, as the
    message loop would in one period of the timers. */
inline void tickEveryTimer (juce::Component& component)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&component); timer != nullptr && timer->isTimerRunning())
        timer->timerCallback();
    // A copy: a tick may add or remove children.
    const auto children = component.getChildren();
    for (auto* child : children)
        tickEveryTimer (*child);
}

/** The pixel area of a list of rectangles, each point counted once. */
inline double coveredArea (juce::RectangleList<int> areas)
{
    areas.consolidate();
    double total = 0.0;
    for (const auto& area : areas)
        total += (double)area.getWidth() * area.getHeight();
    return total;
}
} // namespace vexla::test
