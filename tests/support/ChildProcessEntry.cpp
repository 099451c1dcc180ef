/*
 * Keeps a table of named functions that the test binary can run in a second copy of itself.
 * startChild launches the command line built by childCommand, and runChildEntry looks up the name
 * and runs its function.
 */
#include "support/ChildProcessEntry.h"

#include <map>

namespace vexla::test
{
namespace
{
std::map<juce::String, ChildEntry>& entries()
{
    // Built on first use, so registrations made during static initialisation work whatever order
    // the source files are initialised in.
    static std::map<juce::String, ChildEntry> registry;
    return registry;
}
} // namespace

bool registerChildEntry (const juce::String& name, ChildEntry entry)
{
    entries()[name] = std::move (entry);
    return true;
}

int runChildEntry (const char* name, int argc, char** argv)
{
    auto found = entries().find (juce::String (name));
    if (found == entries().end())
        return 99;

    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Keeps JUCE's message manager alive until the entry has returned.
    juce::ScopedJuceInitialiser_GUI juce;
    return found->second (args);
}

juce::StringArray childCommand (const juce::String& name, const juce::StringArray& args)
{
    juce::StringArray command;
    command.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    command.add (childProcessFlag);
    command.add (name);
    command.addArray (args);
    return command;
}

std::unique_ptr<juce::ChildProcess> startChild (const juce::String& name, const juce::StringArray& args)
{
    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start (childCommand (name, args), juce::ChildProcess::wantStdOut))
        return nullptr;
    return child;
}
} // namespace vexla::test
