#pragma once

#include <JuceHeader.h>

#include <cstdio>
#include <unistd.h>

namespace vexla::test
{
/** Sends this process's standard error into a file while it lives; text() reads what came so far. */
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        std::freopen (file.getFullPathName().toRawUTF8(), "w", stderr);
    }

    ~StandardErrorCapture()
    {
        std::fflush (stderr);
        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
    }

    juce::StringArray lines() const
    {
        std::fflush (stderr);
        return juce::StringArray::fromLines (file.loadFileAsString().trimEnd());
    }

private:
    juce::TemporaryFile temporary{".txt"};
    juce::File file = temporary.getFile();
    int saved = -1;
};
} // namespace vexla::test
