#pragma once

#include "trovik/ui/WaitingWindowEvents.h"

#include <JuceHeader.h>

#include <functional>

namespace vexla::test
{
/** Runs the message loop (timers, async calls) in short slices until the condition holds or the
    timeout passes; returns whether it held. Call on the message thread. Window events read ahead
    into the client's queue are handed over each slice, as the plug-in window does at each refresh,
    so that a test's bare window is not left waiting for them. */
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        trovik::WaitingWindowEvents::dispatch();
    }
    return true;
}

/** Runs the message loop for the given time. */
inline void runMessageLoopFor (int milliseconds)
{
    runMessageLoopUntil ([]
                         { return false; },
                         milliseconds);
}
} // namespace vexla::test
