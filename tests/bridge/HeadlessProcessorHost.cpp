#include "processor/VexlaAudioProcessor.h"
#include "support/ChildProcessEntry.h"

#include <atomic>
#include <iostream>
#include <string>
#include <thread>

namespace
{
constexpr const char* advanceClockCommand = "advance-clock ";

/** How far the bridge's clock runs ahead of the wall clock. */
std::atomic<juce::int64> clockOffsetMs{0};

/** Reads the control lines of the process that started the host until its standard input closes,
    then ends the message loop. */
void readControlLines()
{
    std::string line;
    while (std::getline (std::cin, line))
    {
        const juce::String text (line);
        if (!text.startsWith (advanceClockCommand))
            continue;

        // Applied on the message thread, between two ticks of the bridge, and only then
        // acknowledged: every request the client writes after the answer sees the new time.
        const auto step = text.fromFirstOccurrenceOf (advanceClockCommand, false, false).getLargeIntValue();
        juce::MessageManager::callAsync ([step]
                                         {
                                             clockOffsetMs += step;
                                             std::cout << "clock-offset " << clockOffsetMs.load() << std::endl; });
    }
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
} // namespace

// A plug-in instance without a host or a window, for outside clients that reach it only through
// its assistant bridge folder under the HOME it inherits. It runs until its standard input
// closes. The line "advance-clock <ms>" moves the bridge's clock forward, so a client can run
// out a transaction lease without waiting for it.
VEXLA_CHILD_ENTRY (headlessProcessor, [] (const juce::StringArray&)
                   {
                       VexlaAudioProcessor processor;
                       processor.mcpBridge->setClock ([]
                                                      { return juce::Time::currentTimeMillis() + clockOffsetMs.load(); });

                       std::thread control (readControlLines);
                       juce::MessageManager::getInstance()->runDispatchLoop();
                       control.join();
                       return 0; });
