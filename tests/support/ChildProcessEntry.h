#pragma once

#include <JuceHeader.h>

#include <functional>

namespace vexla::test
{
/** Lets a test run code in a second process: the test binary re-runs itself with this flag and
    the name of an entry registered with VEXLA_CHILD_ENTRY. */
inline constexpr const char* childProcessFlag = "--vexla-child";

using ChildEntry = std::function<int (const juce::StringArray& args)>;

bool registerChildEntry (const juce::String& name, ChildEntry entry);
int runChildEntry (const char* name, int argc, char** argv);

/** The command line that runs the named entry in a child of this test binary. */
juce::StringArray childCommand (const juce::String& name, const juce::StringArray& args = {});

/** Starts this test binary as a child running the named entry; the child inherits HOME. */
std::unique_ptr<juce::ChildProcess> startChild (const juce::String& name, const juce::StringArray& args = {});
} // namespace vexla::test

#define VEXLA_CHILD_ENTRY(name, body) \
    static const bool vexlaChildEntry_##name = vexla::test::registerChildEntry (#name, body)
